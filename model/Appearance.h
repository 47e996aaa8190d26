#pragma once

// Appearance: the three fonts with the records they are made from, and the eight colours with the
// brush of the background colour. Whoever holds the program's state (the application object, the
// tests' plain environment) keeps one, so that a font always matches its record and the brush its
// colour. A new one has zero records and black colours; until a font is set, GetFont gives the
// platform's default font.

#include "model/KorvaSettings.h"
#include "platform/Dc.h"
#include "platform/Font.h"

#include <array>
#include <memory>

class Appearance {
public:
    Appearance();
    ~Appearance();
    Appearance(const Appearance&) = delete;
    Appearance& operator=(const Appearance&) = delete;

    const platform::Font& GetFont(FontRole role) const;
    const platform::LogFont& FontRecord(FontRole role) const;
    // A new record and a new font from it; the old font is deleted.
    void SetFont(FontRole role, const platform::LogFont& record);

    // Colours (0x00BBGGRR). Setting the background colour also replaces the brush.
    platform::ColorRef Colour(ColourRole role) const { return colours_[static_cast<int>(role)]; }
    const Colours& AllColours() const { return colours_; }
    void SetColour(ColourRole role, platform::ColorRef colour);
    void SetColours(const Colours& colours);
    const platform::Brush& BackgroundBrush() const { return backgroundBrush_; }

    // The first-run fonts and colours, as a new settings file holds them.
    void UseFirstRun();

private:
    std::array<platform::LogFont, kFontCount> fontRecords_ {};
    std::array<std::unique_ptr<platform::Font>, kFontCount> fonts_;
    Colours colours_ {};
    platform::Brush backgroundBrush_ { colours_[static_cast<int>(ColourRole::Background)] };
};
