#include "maker/VideoHeader.h"

#include "support/VideoFixture.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string U32(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// A chunk: id, stated size (the data's own unless given), data, a pad byte for an odd size.
std::string Chunk(const std::string& id, const std::string& data, std::int64_t statedSize = -1)
{
    const auto size = statedSize < 0 ? data.size() : static_cast<std::uint32_t>(statedSize);
    return id + U32(static_cast<std::uint32_t>(size)) + data + std::string(data.size() % 2, '\0');
}

std::string List(const std::string& id, const std::string& type, const std::string& data,
    std::int64_t statedSize = -1)
{
    return Chunk(id, type + data, statedSize);
}

// An avih of `size` bytes whose fields count 1, 2, 3, ...; total frames (the fifth) is 5.
std::string Avih(std::size_t size = 56)
{
    std::string fields;
    for (std::uint32_t i = 1; i <= 14; ++i)
        fields += U32(i);
    return fields.substr(0, size);
}

class VideoHeaderTest : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes)
    {
        const std::string path = folder_.filePath(QString::number(++files_) + ".AVI").toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    QTemporaryDir folder_;
    int files_ = 0;
};

TEST_F(VideoHeaderTest, ReadsTheFieldsOfWellFormedAndCutOffHeaders)
{
    const std::string hdrl = List("LIST", "hdrl", Chunk("avih", Avih()) + Chunk("strl", "xx"));
    const std::string riff = "RIFF";
    struct Case {
        const char* what;
        std::string bytes;
        std::uint32_t totalFrames;
        std::uint32_t height; // the tenth field
        std::uint32_t lastReserved;
    } cases[] = {
        { "plain", List(riff, "AVI ", hdrl + List("LIST", "movi", "")), 5, 10, 14 },
        { "chunks before the list, one of odd size",
            List(riff, "AVI ", Chunk("JUNK", "abc") + List("LIST", "INFO", "x") + hdrl), 5, 10,
            14 },
        { "a chunk before avih",
            List(
                riff, "AVI ", List("LIST", "hdrl", Chunk("JUNK", "12345") + Chunk("avih", Avih()))),
            5, 10, 14 },
        { "a larger avih: 56 bytes are read",
            List(riff, "AVI ", List("LIST", "hdrl", Chunk("avih", Avih() + U32(99) + U32(98)))), 5,
            10, 14 },
        { "a 20-byte avih", List(riff, "AVI ", List("LIST", "hdrl", Chunk("avih", Avih(20)))), 5, 0,
            0 },
        { "an avih that ends before the frame count",
            List(riff, "AVI ", List("LIST", "hdrl", Chunk("avih", Avih(16)))), 0, 0, 0 },
        { "the RIFF size says more than the file holds (a file cut off while written)",
            List(riff, "AVI ", hdrl, 1'000'000), 5, 10, 14 },
    };
    for (const Case& c : cases) {
        VideoHeader header;
        header.totalFrames = 777; // cleared by the read
        EXPECT_EQ(ReadVideoHeader(Write(c.bytes), header), VideoHeaderRead::Read) << c.what;
        EXPECT_EQ(header.microSecPerFrame, 1u) << c.what;
        EXPECT_EQ(header.totalFrames, c.totalFrames) << c.what;
        EXPECT_EQ(header.height, c.height) << c.what;
        EXPECT_EQ(header.reserved[3], c.lastReserved) << c.what;
    }
}

TEST_F(VideoHeaderTest, BrokenAndLyingHeadersGiveACleanRecordWithoutLeavingTheFile)
{
    const std::string avih = Chunk("avih", Avih());
    struct Case {
        const char* what;
        std::string bytes;
        VideoHeaderRead read;
    } cases[] = {
        { "no such file", "", VideoHeaderRead::Broken },
        { "an empty file", "", VideoHeaderRead::NoRiff },
        { "another container",
            std::string("\0\0\0\x18"
                        "ftypisom",
                12),
            VideoHeaderRead::NoRiff },
        { "text", "not a video\n", VideoHeaderRead::NoRiff },
        { "a RIFF of another form", List("RIFF", "WAVE", List("LIST", "hdrl", avih)),
            VideoHeaderRead::Broken },
        { "no hdrl list", List("RIFF", "AVI ", List("LIST", "movi", avih)),
            VideoHeaderRead::Broken },
        { "no avih", List("RIFF", "AVI ", List("LIST", "hdrl", Chunk("strl", "abcd"))),
            VideoHeaderRead::Broken },
        { "a chunk before the list whose size runs far past the end",
            List("RIFF", "AVI ", Chunk("JUNK", "ab", 0xFFFFFFF0) + List("LIST", "hdrl", avih)),
            VideoHeaderRead::Broken },
        { "an avih whose size passes the end of the file",
            List("RIFF", "AVI ", List("LIST", "hdrl", Chunk("avih", Avih(30), 56))),
            VideoHeaderRead::Broken },
        { "an hdrl list that claims less than its avih",
            List("RIFF", "AVI ", List("LIST", "hdrl", avih, 12)), VideoHeaderRead::Broken },
        { "the header cut off inside avih",
            List("RIFF", "AVI ", List("LIST", "hdrl", avih)).substr(0, 40),
            VideoHeaderRead::Broken },
        { "only the RIFF header", std::string("RIFF\x10\0\0\0AVI ", 12), VideoHeaderRead::Broken },
        { "RIFF and four bytes", "RIFF", VideoHeaderRead::Broken },
        { "the RIFF size says less than the header needs",
            List("RIFF", "AVI ", List("LIST", "hdrl", avih), 4), VideoHeaderRead::Broken },
    };
    for (const Case& c : cases) {
        const std::string what = c.what;
        const std::string path
            = what == "no such file" ? folder_.filePath("NONE.AVI").toStdString() : Write(c.bytes);
        VideoHeader header;
        header.totalFrames = 777;
        header.width = 777;
        EXPECT_EQ(ReadVideoHeader(path, header), c.read) << c.what;
        EXPECT_EQ(header.totalFrames, 0u) << c.what;
        EXPECT_EQ(header.width, 0u) << c.what;
    }
}

TEST_F(VideoHeaderTest, AnEncodedFileStatesItsFrameCount)
{
    VideoSpec spec;
    spec.frames = 37;
    spec.width = 64;
    spec.height = 48;
    spec.draw = SolidFrames([](int) { return QColor(Qt::red); });
    const std::string path = folder_.filePath("CLIP.AVI").toStdString();
    ASSERT_TRUE(WriteVideo(path, spec));
    VideoHeader header;
    ASSERT_EQ(ReadVideoHeader(path, header), VideoHeaderRead::Read);
    EXPECT_EQ(header.totalFrames, 37u);
    EXPECT_EQ(header.width, 64u);
    EXPECT_EQ(header.height, 48u);
    EXPECT_EQ(header.microSecPerFrame, 40000u);

    // Cut off in its frames, the file still tells its count.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 300);
    ASSERT_EQ(ReadVideoHeader(path, header), VideoHeaderRead::Read);
    EXPECT_EQ(header.totalFrames, 37u);

    const std::string mp4 = folder_.filePath("CLIP.MP4").toStdString();
    ASSERT_TRUE(WriteVideo(mp4, spec));
    EXPECT_EQ(ReadVideoHeader(mp4, header), VideoHeaderRead::NoRiff);
}

} // namespace
