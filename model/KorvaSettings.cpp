#include "model/KorvaSettings.h"

#include "platform/DosFs.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <cstdio>
#include <deque>
#include <vector>

namespace {

// The numeric fields of a record in the order of kFontKeys (all but the face name).
std::array<int, 13> Fields(const platform::LogFont& r)
{
    return { r.height, r.width, r.escapement, r.orientation, r.weight, r.italic, r.underline,
        r.strikeOut, r.charSet, r.outPrecision, r.clipPrecision, r.quality, r.pitchAndFamily };
}

constexpr std::size_t kUnderline = 6;
constexpr std::size_t kFaceName = 13;

} // namespace

std::string FontSection(FontRole role)
{
    char name[16];
    std::snprintf(name, sizeof name, "Font%01d", static_cast<int>(role) + 1);
    return name;
}

platform::LogFont DefaultFontRecord(FontRole role)
{
    static constexpr std::int16_t kHeights[kFontCount] = { -16, -13, -9 };
    static constexpr std::int16_t kWeights[kFontCount] = { 400, 700, 400 };
    platform::LogFont record;
    record.height = kHeights[static_cast<int>(role)];
    record.weight = kWeights[static_cast<int>(role)];
    record.charSet = 128;
    record.outPrecision = 3;
    record.clipPrecision = 2;
    record.quality = 1;
    record.pitchAndFamily = 49;
    // Two full-width letters, a half-width blank and four full-width katakana.
    record.SetFaceName(platform::Cp932FromUtf8("ＭＳ ゴシック"));
    return record;
}

Colours DefaultColours()
{
    return { 12632256, 4194304, 16744448, 16744448, 16776960, 0, 8388608, 12632256 };
}

bool WriteFirstRunDefaults(const std::string& profile)
{
    // The texts live here while the entries point into them (a deque never moves them).
    std::deque<std::string> texts;
    std::vector<platform::ProfileEntry> entries;
    auto add = [&](std::string_view section, std::string_view key, std::string value) {
        texts.push_back(std::move(value));
        entries.push_back({ section, key, texts.back() });
    };
    std::array<std::string, kFontCount> sections;
    for (int n = 0; n < kFontCount; ++n) {
        auto role = static_cast<FontRole>(n);
        sections[n] = FontSection(role);
        platform::LogFont record = DefaultFontRecord(role);
        std::array<int, 13> fields = Fields(record);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i != kUnderline)
                add(sections[n], kFontKeys[i], std::to_string(fields[i]));
        }
        add(sections[n], kFontKeys[kFaceName], record.FaceName());
        add(sections[n], kFontKeys[kUnderline], std::to_string(fields[kUnderline]));
    }
    Colours colours = DefaultColours();
    for (int i = 0; i < kColourCount; ++i)
        add(kColourSection, kColourKeys[i], ColourText(colours[i]));
    add(kModeSection, kMenuDispModeKey, std::to_string(kDefaultMenuDispMode));
    return platform::WriteProfileStrings(profile, entries);
}

platform::LogFont ReadFontRecord(const std::string& profile, FontRole role)
{
    const std::string section = FontSection(role);
    auto number = [&](std::size_t key) {
        return platform::ReadProfileNumber(profile, section, kFontKeys[key], 0);
    };
    auto byte = [&](std::size_t key) { return static_cast<std::uint8_t>(number(key)); };
    platform::LogFont record;
    record.height = number(0);
    record.width = number(1);
    record.escapement = number(2);
    record.orientation = number(3);
    record.weight = number(4);
    record.italic = byte(5);
    record.underline = byte(6);
    record.strikeOut = byte(7);
    record.charSet = byte(8);
    record.outPrecision = byte(9);
    record.clipPrecision = byte(10);
    record.quality = byte(11);
    record.pitchAndFamily = byte(12);
    record.SetFaceName(platform::ReadProfileString(profile, section, kFontKeys[kFaceName], ""));
    return record;
}

bool WriteFontRecord(const std::string& profile, FontRole role, const platform::LogFont& record)
{
    const std::string section = FontSection(role);
    std::array<int, 13> fields = Fields(record);
    std::array<std::string, 14> texts;
    std::vector<platform::ProfileEntry> entries;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        texts[i] = std::to_string(fields[i]);
        entries.push_back({ section, kFontKeys[i], texts[i] });
    }
    texts[kFaceName] = record.FaceName();
    entries.push_back({ section, kFontKeys[kFaceName], texts[kFaceName] });
    return platform::WriteProfileStrings(profile, entries);
}

platform::ColorRef ColourFromText(std::string_view text)
{
    return static_cast<platform::ColorRef>(platform::LeadingNumber(text));
}

std::string ColourText(platform::ColorRef colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "%09lu", static_cast<unsigned long>(colour));
    return text;
}

Colours ReadColours(const std::string& profile)
{
    Colours colours {};
    for (int i = 0; i < kColourCount; ++i)
        colours[i] = ColourFromText(
            platform::ReadProfileString(profile, kColourSection, kColourKeys[i], ""));
    return colours;
}

bool WriteColours(const std::string& profile, const Colours& colours)
{
    std::array<std::string, kColourCount> texts;
    std::vector<platform::ProfileEntry> entries;
    for (int i = 0; i < kColourCount; ++i) {
        texts[i] = ColourText(colours[i]);
        entries.push_back({ kColourSection, kColourKeys[i], texts[i] });
    }
    return platform::WriteProfileStrings(profile, entries);
}

void TellSettingsUnsaved(const std::string& profile)
{
    const std::string native = platform::Cp932FromUtf8(profile);
    const std::optional<std::string> dos
        = profile.empty() ? std::nullopt : platform::DosFromNative(profile);
    TellSettingsUnsavedNamed(dos ? *dos + " (" + native + ")" : native);
}

void TellSettingsUnsavedNamed(const std::string& shownName)
{
    platform::MessageBox(platform::Cp932FromUtf8("設定ファイルに書き込めません。\n") + shownName,
        {}, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}
