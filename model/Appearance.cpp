#include "model/Appearance.h"

Appearance::Appearance() = default;

Appearance::~Appearance() = default;

const platform::Font& Appearance::GetFont(FontRole role) const
{
    const auto& font = fonts_[static_cast<int>(role)];
    return font ? *font : platform::Font::Default();
}

const platform::LogFont& Appearance::FontRecord(FontRole role) const
{
    return fontRecords_[static_cast<int>(role)];
}

void Appearance::SetFont(FontRole role, const platform::LogFont& record)
{
    const int n = static_cast<int>(role);
    fontRecords_[n] = record;
    fonts_[n] = std::make_unique<platform::Font>(record);
}

void Appearance::SetColour(ColourRole role, platform::ColorRef colour)
{
    colours_[static_cast<int>(role)] = colour;
    if (role == ColourRole::Background)
        backgroundBrush_ = platform::Brush(colour);
}

void Appearance::SetColours(const Colours& colours)
{
    colours_ = colours;
    backgroundBrush_ = platform::Brush(Colour(ColourRole::Background));
}

void Appearance::UseFirstRun()
{
    for (int n = 0; n < kFontCount; ++n)
        SetFont(static_cast<FontRole>(n), DefaultFontRecord(static_cast<FontRole>(n)));
    SetColours(DefaultColours());
}
