#include "support/TestEnvironment.h"

TestEnvironment::TestEnvironment()
{
    for (int n = 0; n < kFontCount; ++n)
        SetFont(static_cast<FontRole>(n), DefaultFontRecord(static_cast<FontRole>(n)));
}

TestEnvironment::~TestEnvironment() = default;

const platform::Font& TestEnvironment::GetFont(FontRole role) const
{
    return *fonts_[static_cast<int>(role)];
}

const platform::LogFont& TestEnvironment::FontRecord(FontRole role) const
{
    return fontRecords_[static_cast<int>(role)];
}

void TestEnvironment::SetFont(FontRole role, const platform::LogFont& record)
{
    const int n = static_cast<int>(role);
    fontRecords_[n] = record;
    fonts_[n] = std::make_unique<platform::Font>(record);
}

platform::ColorRef TestEnvironment::Colour(ColourRole role) const
{
    return colours_[static_cast<int>(role)];
}

void TestEnvironment::SetColour(ColourRole role, platform::ColorRef colour)
{
    colours_[static_cast<int>(role)] = colour;
    if (role == ColourRole::Background)
        backgroundBrush_ = platform::Brush(colour);
}
