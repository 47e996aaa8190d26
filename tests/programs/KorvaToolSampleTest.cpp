// korva-tool sample and store, run as the developer runs them, on a drive of their own with the
// plug-ins of the program folder.
#include "support/BmpFixture.h"
#include "support/KorvaToolRun.h"
#include "support/PictureFixture.h"
#include "support/RetroEncoders.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class KorvaToolSample : public ::testing::Test {
protected:
    KorvaToolSample()
    {
        QDir(home_.path()).mkpath("pics");
        std::ofstream(home_.filePath("drives.ini").toStdString())
            << "[Drives]\nP=3," << Pics().toStdString() << "\n";
        // A 100 x 60 green bitmap and a 100 x 60 red JPEG.
        WriteBytes((Pics() + "/a.bmp").toStdString(), [] {
            BmpRecipe recipe;
            recipe.width = 100;
            recipe.height = 60;
            recipe.pixels = Uniform24(100, 60, 0, 255, 0);
            return recipe.Bytes();
        }());
        QImage red(100, 60, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        red.save(Pics() + "/b.jpg", "JPG", 95);
        std::ofstream((Pics() + "/c.txt").toStdString()) << "text";
    }

    QString Pics() const { return home_.filePath("pics"); }

    ToolRun Run(const QStringList& args)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", home_.path());
        environment.insert("KORVA_HOME", home_.path());
        environment.insert("HOME", home_.path());
        return RunTool(args, environment);
    }

    QTemporaryDir home_;
};

// A sample file as its bytes: a 150 x 90 8-bit BMP, rows of 152 bytes bottom-up from 1078.
struct SampleBytes {
    explicit SampleBytes(const QString& path)
        : bytes(ReadBytes(path.toStdString()))
    {
    }
    std::int32_t Field(std::size_t offset) const
    {
        std::int32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
    bool IsSample() const
    {
        return bytes.size() == 1078 + 152 * 90 && Field(18) == 150 && Field(22) == 90
            && bytes[28] == 8 && Field(10) == 1078;
    }
    int At(int x, int y) const { return bytes[1078 + (89 - y) * 152 + x]; }
    std::vector<std::uint8_t> bytes;
};

TEST_F(KorvaToolSample, StoreMakesTheFolderStoreAndPrintsIt)
{
    const ToolRun run = Run({ "store", "P:\\" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "strip P:\\TAVREN.BMS 2\nindex P:\\TAVREN.TXT 2\nband 0 A\nband 1 B\n");
    EXPECT_TRUE(QFile::exists(Pics() + "/TAVREN.BMS"));
    EXPECT_FALSE(QFile::exists(Pics() + "/A.SMP")) << "the sample files go";
    EXPECT_EQ(Run({ "store", "P:\\NONE" }).exitCode, 2);
    EXPECT_EQ(Run({ "store" }).exitCode, 2);
}

// A store that cannot be written (its index read-only) is said not to be, although the old store
// is still there to be read.
TEST_F(KorvaToolSample, AStoreThatCannotBeWrittenIsNotTakenForWritten)
{
    ASSERT_EQ(Run({ "store", "P:\\" }).exitCode, 0);
    ASSERT_TRUE(QFile::setPermissions(Pics() + "/TAVREN.TXT", QFile::ReadOwner | QFile::ReadUser));
    const ToolRun run = Run({ "store", "P:\\" });
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.err.find("no store was written"), std::string::npos) << run.err;
}

// A link that stands where a picture's sample file goes (put there by whoever may write the folder)
// is not written through: the file it names keeps its content.
TEST_F(KorvaToolSample, AStoreRunWritesNoSampleThroughALink)
{
    const std::string outside = home_.filePath("outside.txt").toStdString();
    std::ofstream(outside) << "precious";
    std::filesystem::create_symlink(outside, (Pics() + "/A.SMP").toStdString());
    Run({ "store", "P:\\" });
    std::ifstream in(outside, std::ios::binary);
    const std::string content(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(content == "precious") << "the file holds " << content.size() << " bytes";
}

// The tool hands no video to TAVREN: it says so, and a video keeps the band that the store had of
// it (here made of a bitmap of the same base name, the store then dated after the video came, as
// if it had been made with the video there: a band is kept only for a file older than its strip);
// the questions are printed as UTF-8.
TEST_F(KorvaToolSample, StoreSaysItMakesNoVideoAndKeepsTheirBands)
{
    QFile::copy(Pics() + "/a.bmp", Pics() + "/cat.bmp");
    ToolRun run = Run({ "store", "P:\\" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
        "strip P:\\TAVREN.BMS 3\nindex P:\\TAVREN.TXT 3\nband 0 A\nband 1 CAT\nband 2 B\n");
    EXPECT_NE(run.err.find("サンプルデータファイルを保存しますか？"), std::string::npos) << run.err;

    QFile::remove(Pics() + "/cat.bmp");
    std::ofstream((Pics() + "/cat.avi").toStdString()) << "RIFF";
    std::filesystem::last_write_time((Pics() + "/TAVREN.BMS").toStdString(),
        std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    run = Run({ "store", "P:\\" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("サンプルデータがすでに存在します。"), std::string::npos) << run.err;
    EXPECT_NE(
        run.err.find("korva-tool store: CAT.AVI is a video, not made here; it keeps its band"),
        std::string::npos)
        << run.err;
    // Videos sort before the bitmaps and pictures, by extension.
    EXPECT_EQ(run.out,
        "strip P:\\TAVREN.BMS 3\nindex P:\\TAVREN.TXT 3\nband 0 CAT\nband 1 A\nband 2 B\n");
    EXPECT_FALSE(QFile::exists(Pics() + "/CAT.SMP"));
}

// A remake killed at any of its steps (each flush, rename and removal, one after the other) leaves
// the old store, the new one, or a strip without an index, which is no store; never a strip beside
// an index of other bands. strace stops the tool at the step, as a kill would.
TEST_F(KorvaToolSample, AStoreRunKilledAtAnyStepLeavesNoStripBesideAnotherIndex)
{
    const QString strace = QStandardPaths::findExecutable("strace");
    if (strace.isEmpty() || QProcess::execute(strace, { "-o", "/dev/null", "true" }) != 0)
        GTEST_SKIP() << "strace is missing or may not trace here";
    ASSERT_EQ(Run({ "store", "P:\\" }).exitCode, 0);
    const std::string strip = (Pics() + "/TAVREN.BMS").toStdString();
    const std::string index = (Pics() + "/TAVREN.TXT").toStdString();
    const std::vector<std::uint8_t> oldStrip = ReadBytes(strip);
    const std::vector<std::uint8_t> oldIndex = ReadBytes(index);
    // A picture more, which the new store has a band and an index line of: the old store again,
    // and nothing that a killed run left.
    ASSERT_TRUE(QFile::copy(Pics() + "/a.bmp", Pics() + "/c.bmp"));
    auto oldStore = [&] {
        for (const QString& left :
            QDir(Pics()).entryList({ ".~*", "*.SMP" }, QDir::Files | QDir::Hidden))
            QFile::remove(Pics() + "/" + left);
        WriteBytes(strip, oldStrip);
        WriteBytes(index, oldIndex);
    };
    struct Left {
        std::vector<std::uint8_t> strip, index;
        bool hasIndex;
        std::string step;
    };
    std::vector<Left> stores;
    for (const char* call : { "fsync", "rename", "unlink" }) {
        for (int k = 1; k < 20; ++k) {
            oldStore();
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("XDG_RUNTIME_DIR", home_.path());
            environment.insert("KORVA_HOME", home_.path());
            environment.insert("HOME", home_.path());
            process.setProcessEnvironment(environment);
            process.start(strace,
                { "-f", "-qq", "-o", "/dev/null", "-e", QString("trace=") + call, "-e",
                    QString("inject=%1:signal=KILL:when=%2").arg(call).arg(k),
                    QString::fromUtf8(std::getenv("KORVA_PROGRAM_DIR")) + "/korva-tool", "store",
                    "P:\\" });
            ASSERT_TRUE(process.waitForFinished(60000));
            const bool ended = process.exitStatus() == QProcess::NormalExit;
            stores.push_back(
                { ReadBytes(strip), ReadBytes(index), QFile::exists(Pics() + "/TAVREN.TXT"),
                    std::string(call) + " " + std::to_string(k) });
            if (ended)
                break;
        }
    }
    // The store a run that is not killed leaves.
    const Left& whole = stores.back();
    ASSERT_TRUE(whole.hasIndex);
    ASSERT_NE(whole.index, oldIndex);
    int killedBeforeAndAfter[2] = { 0, 0 };
    for (const Left& left : stores) {
        SCOPED_TRACE(left.step);
        const bool old = left.strip == oldStrip;
        EXPECT_TRUE(old || left.strip == whole.strip);
        if (left.hasIndex)
            EXPECT_EQ(left.index, old ? oldIndex : whole.index);
        ++killedBeforeAndAfter[old ? 0 : 1];
    }
    EXPECT_GT(killedBeforeAndAfter[0], 0);
    EXPECT_GT(killedBeforeAndAfter[1], 1) << "killed after the strip stood too";
}

TEST_F(KorvaToolSample, SampleMakesOneSampleAsThePaneWould)
{
    const QString bmp = home_.filePath("a.smp");
    ToolRun run = Run({ "sample", Pics() + "/a.bmp", bmp });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const SampleBytes sample(bmp);
    ASSERT_TRUE(sample.IsSample());
    EXPECT_EQ(sample.At(0, 0), 30) << "the bitmap fills the sample";
    EXPECT_EQ(sample.At(149, 89), 30);

    const QString jpeg = home_.filePath("b.smp");
    run = Run({ "sample", "P:\\B.JPG", jpeg });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const SampleBytes picture(jpeg);
    ASSERT_TRUE(picture.IsSample());
    // The JPEG stands unscaled at the top-left on the background colour.
    EXPECT_EQ(picture.At(50, 30) / 36, 5) << "red";
    EXPECT_EQ(picture.At(120, 70), picture.At(149, 89));
    EXPECT_NE(picture.At(120, 70), picture.At(50, 30));

    EXPECT_EQ(Run({ "sample", Pics() + "/c.txt", home_.filePath("c.smp") }).exitCode, 1);
    EXPECT_EQ(Run({ "sample", Pics() + "/none.bmp", home_.filePath("d.smp") }).exitCode, 2);
}

// A Q4 picture, which its plug-in decodes to 16 colours, samples exactly as a PNG of the same
// pixels in 24 bits.
TEST_F(KorvaToolSample, AQ4PictureSamplesAsAPngOfItsPixels)
{
    const IndexedPicture picture = Q4TestPicture();
    const std::vector<std::uint8_t> q4 = EncodeQ4(picture);
    std::ofstream((Pics() + "/q.q4").toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(q4.data()), std::streamsize(q4.size()));
    QImage png(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const RetroColour& c = picture.colours[picture.pixels[y * picture.width + x]];
            png.setPixel(x, y, qRgb(c.red, c.green, c.blue));
        }
    }
    ASSERT_TRUE(png.save(Pics() + "/q.png", "PNG"));
    for (const char* name : { "P:\\Q.Q4", "P:\\Q.PNG" }) {
        const ToolRun run = Run({ "sample", name, home_.filePath(QString(name).mid(3) + ".smp") });
        ASSERT_EQ(run.exitCode, 0) << name << ": " << run.err;
    }
    const SampleBytes fromQ4(home_.filePath("Q.Q4.smp"));
    const SampleBytes fromPng(home_.filePath("Q.PNG.smp"));
    ASSERT_TRUE(fromQ4.IsSample());
    EXPECT_EQ(fromQ4.bytes, fromPng.bytes);
    EXPECT_NE(fromQ4.At(10, 5), fromQ4.At(10, 80)) << "the sample shows the picture";
}

} // namespace

namespace {

// A progressive JPEG that claims 16383 x 16383 pixels: its coefficients alone would take more
// memory than a decode may have.
void WriteJpegClaimingAHugePicture(const std::string& path)
{
    ASSERT_TRUE(WriteJpeg(path, FixturePicture::Solid(16, 16, { 9, 9, 9 }), JpegForm::Progressive));
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    for (std::size_t i = 0; i + 8 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC2) {
            bytes[i + 5] = bytes[i + 7] = 0x3F;
            bytes[i + 6] = bytes[i + 8] = 0xFF;
            break;
        }
    }
    WriteBytes(path, bytes);
}

} // namespace

TEST_F(KorvaToolSample, APictureTooLargeForASampleIsSaidToBe)
{
    WriteJpegClaimingAHugePicture((Pics() + "/huge.jpg").toStdString());
    const ToolRun run = Run({ "sample", Pics() + "/huge.jpg", home_.filePath("h.smp") });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("is too large for a sample"), std::string::npos) << run.err;
    EXPECT_FALSE(QFile::exists(home_.filePath("h.smp")));
}
