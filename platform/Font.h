#pragma once

// Fonts made from logical-font records, as the old platform's fonts were. The record is kept
// exactly as stored in the settings file; the font object turns it once into a Qt font and its
// metrics, so that drawing text never looks fonts up again.

#include <cstdint>
#include <memory>
#include <string>

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <unordered_map>

namespace platform {

// The logical-font record: field widths and order as the old platform's record.
struct LogFont {
    std::int16_t height = 0; // < 0: character height without internal leading; > 0: cell height
    std::int16_t width = 0; // average character width, 0 = chosen from the height
    std::int16_t escapement = 0; // tenths of a degree (kept, not drawn)
    std::int16_t orientation = 0; // tenths of a degree (kept, not drawn)
    std::int16_t weight = 0; // 0 = regular, 400 regular, 700 bold
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0; // 128 = Shift-JIS
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    char faceName[32] = {}; // cp932, zero-terminated

    // The face name as a string (up to the first zero, at most 31 bytes).
    std::string FaceName() const;
    // Copies `cp932` into faceName, cut to 31 bytes (never inside a double-byte character),
    // always terminated.
    void SetFaceName(const std::string& cp932);

    friend bool operator==(const LogFont&, const LogFont&) = default;
};

// The metrics of a font as the old platform reported them, in pixels.
struct TextMetrics {
    int height = 0; // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0; // height minus the character height
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = 0;
};

// A font object made from a record. Immutable; cheap to select into a context (the context
// shares its data, so destroying the font while selected is harmless).
class Font {
public:
    explicit Font(const LogFont& record);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The record the font was made from.
    const LogFont& Record() const;
    const TextMetrics& Metrics() const;
    const QFont& QtFont() const;
    const QFontMetrics& QtMetrics() const;

    // The default font of every new context: the fixed Japanese gothic at 16 pixels, the font
    // that a record of all zeros gives.
    static const Font& Default();

    // What a context keeps of a selected font.
    struct Data {
        LogFont record;
        QFont font;
        QFontMetrics metrics { QFont() };
        TextMetrics textMetrics;
        QRawFont raw;

        // Lays out a text with the glyphs and advances cached per character: text is drawn
        // and measured again and again, and shaping it each time would cost most of a row's
        // painting. False (nothing laid out) for a text with a character the face lacks or
        // outside the basic plane; such texts take QPainter's own path with font fallback.
        bool Layout(const QString& text, QGlyphRun& run, int& width) const;
        // The advance of the text in pixels.
        int Advance(const QString& text) const;

    private:
        struct Glyph {
            quint32 index = 0;
            qreal advance = 0;
        };
        bool Find(char16_t c, Glyph& glyph) const;
        mutable std::unordered_map<char16_t, Glyph> glyphs_;
    };
    const std::shared_ptr<const Data>& Shared() const { return data_; }

private:
    std::shared_ptr<const Data> data_;
};

// Registers once, before any font is made, the substitutions that give the old Japanese face
// names monospaced Japanese faces ("ＭＳ ゴシック" and "MS Gothic" to "IPAGothic", ...).
// Font's constructor calls it; it is public for code that makes Qt fonts by name. It waits for the
// font set-up that StartFontSetUp began.
void RegisterFontSubstitutions();

// Reads the font configuration and the font caches on a thread of its own, so that at the
// program's start that work overlaps the connection to the display instead of delaying the first
// font; the first font made waits for it. Called before the Qt application is made.
void StartFontSetUp();

} // namespace platform
