#include "platform/Text.h"

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <vector>

namespace platform {
namespace {

// One converter per direction, opened once. glibc's "CP932" keeps 0x5C as the backslash and
// 0x7E as the tilde; "SHIFT_JIS" would turn them into yen and overline.
class Converter {
public:
    Converter(const char* to, const char* from)
        : handle_(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (handle_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `input`; on an unconvertible input character, appends `replacement` and skips
    // the character, whose length `skip` tells from its first bytes.
    template <typename Skip>
    std::string Convert(std::string_view input, std::string_view replacement, Skip skip,
        std::size_t* replaced = nullptr)
    {
        std::string output;
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            return output;
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::vector<char> buffer(input.size() * 4 + 16);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        while (inLeft > 0) {
            char* out = buffer.data();
            std::size_t outLeft = buffer.size();
            std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            output.append(buffer.data(), out - buffer.data());
            if (result != static_cast<std::size_t>(-1))
                break;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a truncated sequence at the end): replace and go on.
            std::size_t length = std::min(skip(std::string_view(in, inLeft)), inLeft);
            output.append(replacement);
            if (replaced)
                ++*replaced;
            in += length;
            inLeft -= length;
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        return output;
    }

private:
    iconv_t handle_;
};

std::size_t Utf8SequenceLength(std::string_view text)
{
    unsigned char lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A broken sequence is skipped one byte at a time.
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

std::size_t Cp932SequenceLength(std::string_view text)
{
    return IsLeadByte(static_cast<unsigned char>(text[0])) && text.size() > 1 ? 2 : 1;
}

Converter& ToCp932Converter()
{
    static thread_local Converter converter("CP932", "UTF-8");
    return converter;
}

Converter& FromCp932Converter()
{
    static thread_local Converter converter("UTF-8", "CP932");
    return converter;
}

} // namespace

std::string Cp932FromUtf8(std::string_view utf8, char replacement)
{
    return ToCp932Converter().Convert(utf8, std::string_view(&replacement, 1), Utf8SequenceLength);
}

std::string Utf8FromCp932(std::string_view text)
{
    return FromCp932Converter().Convert(text, "\xEF\xBF\xBD", Cp932SequenceLength);
}

QString FromCp932(std::string_view text)
{
    std::string utf8 = Utf8FromCp932(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToCp932(const QString& text, char replacement)
{
    QByteArray utf8 = text.toUtf8();
    return Cp932FromUtf8(std::string_view(utf8.constData(), utf8.size()), replacement);
}

bool FitsCp932(std::string_view utf8)
{
    std::size_t replaced = 0;
    ToCp932Converter().Convert(utf8, "_", Utf8SequenceLength, &replaced);
    return replaced == 0;
}

std::size_t CharLength(std::string_view text, std::size_t offset)
{
    if (offset + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[offset])))
        return 2;
    return 1;
}

std::size_t FindChar(std::string_view text, char c, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); i += CharLength(text, i)) {
        if (text[i] == c)
            return i;
    }
    return std::string_view::npos;
}

std::size_t FindLastChar(std::string_view text, char c)
{
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
        if (text[i] == c)
            found = i;
    }
    return found;
}

std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from)
{
    for (std::size_t i = from; i + needle.size() <= text.size(); i += CharLength(text, i)) {
        if (text.compare(i, needle.size(), needle) == 0)
            return i;
    }
    return std::string_view::npos;
}

std::string UpperAscii(std::string_view text)
{
    std::string result(text);
    for (std::size_t i = 0; i < result.size(); i += CharLength(result, i)) {
        if (result[i] >= 'a' && result[i] <= 'z')
            result[i] = static_cast<char>(result[i] - 'a' + 'A');
    }
    return result;
}

QString DecodeText(std::string_view bytes)
{
    std::string_view body = bytes;
    if (body.starts_with("\xEF\xBB\xBF"))
        body.remove_prefix(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(body.data(), static_cast<qsizetype>(body.size())));
    if (!utf8.hasError())
        return text;
    return FromCp932(bytes);
}

} // namespace platform
