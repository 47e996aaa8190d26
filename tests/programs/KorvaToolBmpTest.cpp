// korva-tool bmp and dither, run as the developer runs them.
#include "images/CDib.h"
#include "support/BmpFixture.h"
#include "support/FileSizeLimit.h"
#include "support/KorvaToolRun.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class KorvaToolBmp : public ::testing::Test {
protected:
    QString Write(const QString& name, const std::vector<std::uint8_t>& bytes)
    {
        const QString path = dir_.filePath(name);
        WriteBytes(path.toStdString(), bytes);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(KorvaToolBmp, PrintsTheFieldsOfAGoodFile)
{
    BmpRecipe recipe;
    recipe.width = 150;
    recipe.height = 90;
    recipe.bitCount = 8;
    recipe.colours = CubeColourTable();
    const ToolRun run = RunTool({ "bmp", Write("s.bmp", recipe.Bytes()) });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "width 150\nheight 90\nbitcount 8\nlength 14758\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(KorvaToolBmp, PrintsTheMessageALoadWouldShow)
{
    BmpRecipe lying;
    lying.offBits = 0x7FFFFFF0;
    std::vector<std::uint8_t> cut = BmpRecipe {}.Bytes();
    cut.resize(30);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    const Case cases[] = {
        { "lying offset", lying.Bytes(), "Invalid bitmap file\n" },
        { "cut short", cut, "Read error\n" },
        { "empty", {}, "Unable to allocate DIB memory Or File Length=0 \n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = RunTool({ "bmp", Write("bad.bmp", c.bytes) });
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(RunTool({ "bmp", dir_.filePath("missing.bmp") }).exitCode, 2);
    EXPECT_EQ(RunTool({ "bmp", dir_.path() }).exitCode, 2);
    EXPECT_EQ(RunTool({ "bmp" }).exitCode, 2);
}

TEST_F(KorvaToolBmp, DitherWritesACubeSampleThatOrdinaryProgramsRead)
{
    BmpRecipe recipe;
    recipe.width = 4;
    recipe.height = 2;
    recipe.pixels = Uniform24(4, 2, 120, 120, 120);
    const QString out = dir_.filePath("out.bmp");
    const ToolRun run = RunTool({ "dither", Write("in.bmp", recipe.Bytes()), out });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    QImage image(out, "BMP");
    ASSERT_FALSE(image.isNull());
    // The bottom-left block of grey 120: (x, y) one level up (index 129), the others 86; QImage
    // counts rows from the top.
    EXPECT_EQ(image.pixelIndex(0, 1), 129);
    EXPECT_EQ(image.pixelIndex(1, 1), 86);
    EXPECT_EQ(image.pixelIndex(0, 0), 86);
    EXPECT_EQ(image.pixel(0, 1), qRgb(153, 153, 153));
    EXPECT_EQ(RunTool({ "bmp", out }).out, "width 4\nheight 2\nbitcount 8\nlength 1086\n");
}

TEST_F(KorvaToolBmp, DitherRefusesWithAMessage)
{
    // A bit-field picture whose masks are missing: its rows begin where the masks should be.
    BmpRecipe noMasks;
    noMasks.bitCount = 16;
    noMasks.compression = platform::kCompressionBitFields;
    noMasks.offBits = 14 + 40;
    noMasks.pixels.assign(8, 0);
    const QString out = dir_.filePath("out.bmp");
    ToolRun run = RunTool({ "dither", Write("masks.bmp", noMasks.Bytes()), out });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("16 bits per pixel"), std::string::npos) << run.err;
    EXPECT_FALSE(QFile::exists(out));

    // A 1-bit picture is reduced like any other.
    BmpRecipe mono;
    mono.bitCount = 1;
    run = RunTool({ "dither", Write("mono.bmp", mono.Bytes()), out });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(QFile::remove(out));

    // Run-length rows cannot be stored top row first.
    BmpRecipe topDown;
    topDown.height = -2;
    topDown.bitCount = 8;
    topDown.compression = platform::kCompressionRle8;
    topDown.pixels = { 2, 7, 0, 0, 2, 7, 0, 1 };
    run = RunTool({ "dither", Write("td.bmp", topDown.Bytes()), out });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Invalid bitmap file\n");

    // The tool inherits a disk that is full past 64 bytes; the file that was there stays.
    const QString kept = Write("kept.bmp", { 'O', 'L', 'D' });
    const QString in = Write("ok.bmp", BmpRecipe {}.Bytes());
    {
        ScopedFileSizeLimit full(64);
        run = RunTool({ "dither", in, kept });
    }
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Write error--possible disk full condition\n");
    QFile keptFile(kept);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), QByteArray("OLD"));
}

} // namespace
