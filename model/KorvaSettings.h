#pragma once

// KorvaSettings: the application sections of the settings file ("Font1" to "Font3", "Color",
// "TessmereMode", "Directry"): their key names, the first-run defaults, and how the font records
// and colours are read and written. The file itself is reached through platform/Profile.

#include "platform/Dc.h"
#include "platform/Font.h"

#include <array>
#include <string>
#include <string_view>

// The three fonts by role, in the order of their sections "Font1", "Font2", "Font3".
enum class FontRole { File = 0, LargeMenu = 1, SmallMenu = 2 };
inline constexpr int kFontCount = 3;

// The eight colours by role, in the order of their keys in section "Color".
enum class ColourRole {
    Background = 0,
    Text = 1,
    File = 2,
    ReadOnly = 3,
    System = 4,
    Hidden = 5,
    Folder = 6,
    Border = 7,
};
inline constexpr int kColourCount = 8;
using Colours = std::array<platform::ColorRef, kColourCount>;

// Key names, exactly as the file holds them ("Orientatio" has ten letters; the section of the
// sample folder is "Directry").
inline constexpr std::array<const char*, 14> kFontKeys
    = { "Height", "Width", "Escapement", "Orientatio", "Weight", "Italic", "Underline", "StrikeOut",
          "CharSet", "OutPrecision", "ClipPrecision", "Quality", "PitchAndFamily", "FaceName" };
inline constexpr std::array<const char*, kColourCount> kColourKeys
    = { "BackGround", "Text", "WFText", "RFText", "SFText", "HFText", "DirText", "BORDER" };
inline constexpr const char* kColourSection = "Color";
inline constexpr const char* kModeSection = "TessmereMode";
inline constexpr const char* kMenuDispModeKey = "MenuDispMode";
inline constexpr const char* kFolderSection = "Directry";
inline constexpr const char* kSampleFolderKey = "CDSVPass";
inline constexpr int kDefaultMenuDispMode = 3;

// "Font%01d" for the role: "Font1", "Font2", "Font3".
std::string FontSection(FontRole role);

// The first-run record of a font: 16-pixel regular, 13-pixel bold and 9-pixel regular
// "ＭＳ ゴシック".
platform::LogFont DefaultFontRecord(FontRole role);

// The first-run colours.
Colours DefaultColours();

// Writes the first-run defaults into the settings file in the order the program has always
// written them: per font section every key but "FaceName" and "Underline", then "FaceName", then
// "Underline"; the eight colours; "MenuDispMode". Returns false when the file cannot be written.
bool WriteFirstRunDefaults(const std::string& profile);

// Reads a font record: every number with default 0 (bytes keep the low 8 bits), the face name
// with default empty, cut to 31 bytes.
platform::LogFont ReadFontRecord(const std::string& profile, FontRole role);

// Writes all fourteen keys of the font's section in table order (numbers as "%d", bytes as their
// unsigned value), as the font dialog does.
bool WriteFontRecord(const std::string& profile, FontRole role, const platform::LogFont& record);

// A colour from its text: the leading decimal digits; empty or other text gives 0 (black).
platform::ColorRef ColourFromText(std::string_view text);

// A colour as the file holds it: nine digits with leading zeros ("%09lu").
std::string ColourText(platform::ColorRef colour);

// Reads the eight colours (each a string with default empty, converted by ColourFromText).
Colours ReadColours(const std::string& profile);

// Writes all eight colours in table order, as the colour dialog does.
bool WriteColours(const std::string& profile, const Colours& colours);

// Tells the user in a message box that a setting could not be written to the settings file
// `profile` (native path), naming it by its DOS path and its native one.
void TellSettingsUnsaved(const std::string& profile);
// The same message naming the file by `shownName` (cp932), for a settings file that may have no
// native path yet (no C: at all).
void TellSettingsUnsavedNamed(const std::string& shownName);
