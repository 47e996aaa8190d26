#include "platform/Font.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <future>
#include <mutex>
#include <system_error>

#include "platform/Text.h"

namespace platform {

std::string LogFont::FaceName() const
{
    return std::string(faceName, strnlen(faceName, sizeof faceName - 1));
}

void LogFont::SetFaceName(const std::string& cp932)
{
    std::size_t length = 0;
    while (length < cp932.size() && cp932[length] != '\0') {
        const std::size_t next = length + CharLength(cp932, length);
        if (next > sizeof faceName - 1)
            break;
        length = next;
    }
    std::memset(faceName, 0, sizeof faceName);
    std::memcpy(faceName, cp932.data(), length);
}

namespace {

// The Japanese gothic that stands for the old platform's fixed Japanese faces. Its half-width
// glyphs are exactly half an em wide, so fixed columns line up at every size.
constexpr const char* kGothic = "IPAGothic";

QString FamilyFor(const LogFont& record)
{
    const std::string face = record.FaceName();
    if (face.empty())
        return QString::fromLatin1(kGothic);
    return FromCp932(face);
}

// The font set-up StartFontSetUp began; never freed, so that the program's end does not wait
// for a set-up that nothing waited for.
std::future<void>* g_fontSetUp = nullptr;

// What Qt's font database reads of every font when it is first asked for one: listing it here
// brings the caches' pages in.
void ReadFontConfiguration()
{
    FcInit();
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_SPACING,
        FC_FILE, FC_INDEX, FC_LANG, FC_CHARSET, FC_FOUNDRY, FC_SCALABLE, FC_PIXEL_SIZE, FC_WIDTH,
        FC_CAPABILITY, FC_FONTFORMAT, nullptr);
    FcFontSet* fonts = all && objects ? FcFontList(nullptr, all, objects) : nullptr;
    if (fonts)
        FcFontSetDestroy(fonts);
    if (objects)
        FcObjectSetDestroy(objects);
    if (all)
        FcPatternDestroy(all);
}

} // namespace

void StartFontSetUp()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Without a thread, Qt reads the configuration itself when the first font is made.
        try {
            g_fontSetUp
                = new std::future<void>(std::async(std::launch::async, ReadFontConfiguration));
        } catch (const std::system_error&) {
        }
    });
}

void RegisterFontSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (g_fontSetUp)
            g_fontSetUp->wait();
        const QString gothic = QString::fromLatin1(kGothic);
        const char* fixedFaces[] = { "ＭＳ ゴシック", "MS Gothic", "ＭＳ 明朝", "MS Mincho",
            "System", "Terminal", "FixedSys", "Courier" };
        for (const char* face : fixedFaces)
            QFont::insertSubstitution(QString::fromUtf8(face), gothic);
        QFont::insertSubstitution(
            QString::fromUtf8("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
        QFont::insertSubstitution(QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"));
    });
}

namespace {

QFont MakeQFont(const LogFont& record, int pixelSize)
{
    QFont font(FamilyFor(record));
    font.setPixelSize(std::max(1, pixelSize));
    const int weight = record.weight <= 0 ? 400 : std::clamp<int>(record.weight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(record.italic != 0);
    font.setUnderline(record.underline != 0);
    font.setStrikeOut(record.strikeOut != 0);
    font.setKerning(false);
    font.setStyleHint(QFont::TypeWriter, QFont::NoAntialias);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace

Font::Font(const LogFont& record)
{
    RegisterFontSubstitutions();
    auto data = std::make_shared<Data>();
    data->record = record;
    data->record.faceName[sizeof data->record.faceName - 1] = '\0';

    // A negative height is the character height (the em, Qt's pixel size); a positive one is
    // the whole cell, internal leading included; 0 is the default 16 pixels.
    int height = record.height;
    if (height == 0)
        height = -16;
    int pixelSize = height < 0 ? -height : height;
    pixelSize = std::min(pixelSize, 1000);
    QFont font = MakeQFont(record, pixelSize);
    if (height > 0) {
        // Shrink until ascent + descent fits the asked cell height.
        for (int tries = 0; tries < 8 && pixelSize > 1; ++tries) {
            QFontMetrics metrics(font);
            if (metrics.ascent() + metrics.descent() <= height)
                break;
            --pixelSize;
            font = MakeQFont(record, pixelSize);
        }
    }
    if (record.width > 0) {
        // Half-width glyphs are half the em, so the stretch that gives the asked average width.
        const int stretch = std::clamp(record.width * 200 / std::max(1, pixelSize), 1, 4000);
        font.setStretch(stretch);
    }
    data->font = font;
    data->metrics = QFontMetrics(font);
    TextMetrics& tm = data->textMetrics;
    tm.ascent = data->metrics.ascent();
    tm.descent = data->metrics.descent();
    tm.height = tm.ascent + tm.descent;
    tm.internalLeading = std::max(0, tm.height - pixelSize);
    tm.externalLeading = std::max(0, data->metrics.leading());
    tm.weight = record.weight <= 0 ? 400 : record.weight;
    data->raw = QRawFont::fromFont(font);
    // The width that text is laid out with, not the hinted one (a pixel wider in a synthesised
    // bold).
    tm.aveCharWidth = data->Advance(QStringLiteral("x"));
    tm.maxCharWidth = data->metrics.maxWidth();
    data_ = std::move(data);
}

Font::~Font() = default;

const LogFont& Font::Record() const
{
    return data_->record;
}
const TextMetrics& Font::Metrics() const
{
    return data_->textMetrics;
}
const QFont& Font::QtFont() const
{
    return data_->font;
}
const QFontMetrics& Font::QtMetrics() const
{
    return data_->metrics;
}

bool Font::Data::Find(char16_t c, Glyph& glyph) const
{
    const auto found = glyphs_.find(c);
    if (found != glyphs_.end()) {
        glyph = found->second;
        return glyph.index != 0;
    }
    const QString one { QChar(c) };
    const QList<quint32> indexes
        = raw.isValid() ? raw.glyphIndexesForString(one) : QList<quint32>();
    Glyph made;
    if (indexes.size() == 1 && !QChar(c).isSurrogate()) {
        made.index = indexes[0];
        // The face's own widths at the pixel size: a full-width character one em, a half-width
        // one half of it. The hinted advances of a synthesised bold are a pixel wider per
        // character, which cut the bold menu captions short in their buttons.
        const QList<QPointF> advances
            = raw.advancesForGlyphIndexes(indexes, QRawFont::UseDesignMetrics);
        made.advance = advances.isEmpty() ? 0 : advances[0].x();
    }
    glyphs_.emplace(c, made);
    glyph = made;
    return made.index != 0;
}

bool Font::Data::Layout(const QString& text, QGlyphRun& run, int& width) const
{
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    qreal x = 0;
    Glyph glyph;
    for (const QChar c : text) {
        if (!Find(c.unicode(), glyph))
            return false;
        indexes.append(glyph.index);
        positions.append(QPointF(x, 0));
        x += glyph.advance;
    }
    run.setRawFont(raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    run.setOverline(false);
    run.setUnderline(font.underline());
    run.setStrikeOut(font.strikeOut());
    width = qRound(x);
    return true;
}

int Font::Data::Advance(const QString& text) const
{
    qreal x = 0;
    Glyph glyph;
    for (const QChar c : text) {
        if (!Find(c.unicode(), glyph))
            return metrics.horizontalAdvance(text);
        x += glyph.advance;
    }
    return qRound(x);
}

const Font& Font::Default()
{
    static const Font font { LogFont {} };
    return font;
}

} // namespace platform
