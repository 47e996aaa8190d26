// MIRSA, the picture viewer, run as the program itself (offscreen) and handled through the
// window registry as the sample maker handles it.
#include "platform/WindowRegistry.h"
#include "support/GifFixture.h"
#include "support/PictureFixture.h"
#include "support/TempKorvaHome.h"
#include "support/TempRuntimeFolder.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace platform;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

QString ProgramFolder()
{
    const char* folder = std::getenv("KORVA_PROGRAM_DIR");
    return QString::fromUtf8(folder ? folder : ".");
}

// The viewer on one file, in the fixture's folder, killed with the object if it still runs.
class Mirsa {
public:
    Mirsa(const QString& folder, const QStringList& arguments,
        const QString& programFolder = ProgramFolder())
    {
        process_.setWorkingDirectory(folder);
        process_.start(programFolder + "/mirsa", arguments);
        process_.waitForStarted(10000);
    }
    ~Mirsa()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    pid_t Pid() const { return static_cast<pid_t>(process_.processId()); }
    QProcess& Process() { return process_; }

    // Waits until the window's caption is `caption`; the window then, or nothing.
    std::optional<PublishedWindow> WindowWithCaption(const std::string& caption)
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        std::optional<PublishedWindow> window;
        while (std::chrono::steady_clock::now() < deadline) {
            window = FindWindowOfProcess(Pid(), 10s);
            if (window && window->caption == caption)
                return window;
            QThread::msleep(20);
        }
        ADD_FAILURE() << "caption " << (window ? window->caption : "(no window)");
        return std::nullopt;
    }

    // Waits for standard error to hold `text`.
    std::string WaitForError(const std::string& text)
    {
        std::string errors;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (
            errors.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            process_.waitForReadyRead(100);
            errors += process_.readAllStandardError().toStdString();
        }
        return errors;
    }

private:
    QProcess process_;
};

class MirsaTest : public ::testing::Test {
protected:
    // The viewer finds its plug-ins and its picture by their DOS paths. The pictures lie on a
    // drive of their own and the program folder on another, so that those paths are short and
    // name no folder above them.
    void SetUp() override { home_.MapDrive('P', ProgramFolder().toStdString()); }

    // A picture file of one colour.
    QString Picture(const QString& name, QSize size, QColor colour, const char* format)
    {
        if (std::string(format) == "GIF") {
            std::ofstream(dir_.filePath(name).toStdString(), std::ios::binary) << SolidGif(
                size.width(), size.height(), colour.red(), colour.green(), colour.blue());
            return name;
        }
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(dir_.filePath(name), format, 95));
        return name;
    }

    TempRuntimeFolder runtime_;
    TempKorvaHome home_;
    QDir dir_ { QString::fromStdString(home_.AddDrive('D')) };
};

bool Near(QRgb pixel, QColor colour)
{
    return std::abs(qRed(pixel) - colour.red()) <= 8
        && std::abs(qGreen(pixel) - colour.green()) <= 8
        && std::abs(qBlue(pixel) - colour.blue()) <= 8;
}

// The picture fills the client area at its own size, the caption is the file name once the
// picture is decoded, and a close request ends the program.
TEST_F(MirsaTest, ShowsThePictureAndClosesOnRequest)
{
    struct Case {
        const char* name;
        const char* format;
        QColor colour;
    };
    const Case cases[] = {
        { "BLUE.JPG", "JPG", QColor(0, 0, 255) },
        { "GREEN.GIF", "GIF", QColor(0, 255, 0) },
        { "red.png", "PNG", QColor(255, 0, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture(c.name, QSize(64, 48), c.colour, c.format);
        Mirsa mirsa(dir_.path(), { c.name });
        std::optional<PublishedWindow> window = mirsa.WindowWithCaption(c.name);
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->visible);
        EXPECT_EQ(window->client.Width(), 64);
        EXPECT_EQ(window->client.Height(), 48);
        std::optional<QImage> pixels = WindowClientPixels(window->id);
        ASSERT_TRUE(pixels);
        ASSERT_EQ(pixels->size(), QSize(64, 48));
        EXPECT_TRUE(Near(pixels->pixel(0, 0), c.colour));
        EXPECT_TRUE(Near(pixels->pixel(63, 47), c.colour));

        EXPECT_TRUE(CloseWindow(window->id));
        ASSERT_TRUE(mirsa.Process().waitForFinished(10000));
        EXPECT_EQ(mirsa.Process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(mirsa.Process().exitCode(), 0);
    }
}

// The sample maker sets the progress caption "-(0%)" after it found the window; when the
// decode has ended by then, the viewer puts its own caption back, or the maker would wait for
// ever. A "%" in the file name is shown as a full-width one for the same reason.
TEST_F(MirsaTest, AProgressCaptionAfterTheDecodeIsPutBack)
{
    Picture("A%B.JPG", QSize(20, 10), Qt::white, "JPG");
    Mirsa mirsa(dir_.path(), { "A%B.JPG" });
    std::optional<PublishedWindow> window = mirsa.WindowWithCaption("A\x81\x93"
                                                                    "B.JPG");
    ASSERT_TRUE(window);
    EXPECT_TRUE(SetWindowCaption(window->id, "A%B.JPG-(0%)"));
    EXPECT_TRUE(mirsa.WindowWithCaption("A\x81\x93"
                                        "B.JPG"));
    EXPECT_TRUE(SetWindowCaption(window->id, "PLAIN"));
    EXPECT_TRUE(mirsa.WindowWithCaption("PLAIN"));
}

TEST_F(MirsaTest, MovesWhereTheMakerPutsIt)
{
    Picture("P.GIF", QSize(30, 20), Qt::black, "GIF");
    Mirsa mirsa(dir_.path(), { "P.GIF" });
    std::optional<PublishedWindow> window = mirsa.WindowWithCaption("P.GIF");
    ASSERT_TRUE(window);
    EXPECT_TRUE(MoveWindow(window->id, 240, 0));
    EXPECT_TRUE(ShowWindow(window->id, ShowCommand::Show));
    window = FindWindowOfProcess(mirsa.Pid());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->frame.left, 240);
    EXPECT_EQ(window->frame.top, 0);
    EXPECT_EQ(window->client.Width(), 30);
}

// A format that only a plug-in reads is decoded by the plug-in of the program folder, as KORVA
// decodes it; the test plug-in for ".XYZ" gives a 3 x 2 picture of (200, 10, 20) for any file.
TEST_F(MirsaTest, DecodesWithThePluginsOfItsProgramFolder)
{
    const fs::path tests = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path programs = fs::path(dir_.path().toStdString()) / "programs";
    fs::create_directories(programs);
    fs::create_symlink(fs::path(ProgramFolder().toStdString()) / "mirsa", programs / "mirsa");
    fs::copy_file(tests / "plugins" / "good-xyz.plg", programs / "good-xyz.plg");
    std::ofstream(dir_.filePath("P.XYZ").toStdString()) << "whatever the plug-in reads";
    const QByteArray previous = qgetenv("KORVA_PROGRAM_DIR");
    qputenv("KORVA_PROGRAM_DIR", QByteArray::fromStdString(programs.string()));
    Mirsa mirsa(dir_.path(), { "P.XYZ" }, QString::fromStdString(programs.string()));
    qputenv("KORVA_PROGRAM_DIR", previous);
    std::optional<PublishedWindow> window = mirsa.WindowWithCaption("P.XYZ");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->client.Width(), 3);
    EXPECT_EQ(window->client.Height(), 2);
    std::optional<QImage> pixels = WindowClientPixels(window->id);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->pixel(0, 0), qRgb(200, 10, 20));
    EXPECT_EQ(pixels->pixel(2, 1), qRgb(200, 10, 20));
}

// A photo stored turned, as a camera held on its side stores it, is shown upright: a JPEG of
// 64 x 32 whose EXIF orientation says it is seen turned a quarter clockwise shows 32 x 64 with
// its bottom-left quarter (blue) at the top-left.
TEST_F(MirsaTest, ShowsAPhotoAsItsOrientationSays)
{
    FixturePicture stored = FixturePicture::Solid(64, 32, { 250, 0, 0 });
    for (int y = 16; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            std::copy_n(std::array<std::uint8_t, 3> { 0, 0, 250 }.data(), 3,
                &stored.rgb[(std::size_t(y) * 64 + x) * 3]);
    ASSERT_TRUE(
        WriteJpeg(dir_.filePath("TURNED.JPG").toStdString(), stored, JpegForm::Baseline, 95, 6));
    Mirsa mirsa(dir_.path(), { "TURNED.JPG" });
    std::optional<PublishedWindow> window = mirsa.WindowWithCaption("TURNED.JPG");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->client.Width(), 32);
    EXPECT_EQ(window->client.Height(), 64);
    std::optional<QImage> pixels = WindowClientPixels(window->id);
    ASSERT_TRUE(pixels);
    EXPECT_TRUE(Near(pixels->pixel(2, 2), QColor(0, 0, 250)));
    EXPECT_TRUE(Near(pixels->pixel(29, 2), QColor(250, 0, 0)));
}

// A file it cannot read gets a clear message and no window, so the maker takes no sample of it.
TEST_F(MirsaTest, AFileItCannotReadGetsAMessageAndNoWindow)
{
    {
        std::ofstream junk(dir_.filePath("BROKEN.JPG").toStdString(), std::ios::binary);
        junk << "this is no picture";
    }
    for (const char* name : { "BROKEN.JPG", "MISSING.GIF" }) {
        SCOPED_TRACE(name);
        Mirsa mirsa(dir_.path(), { name });
        const std::string errors = mirsa.WaitForError("cannot be read");
        EXPECT_NE(errors.find(std::string("mirsa: ") + name + " cannot be read"), std::string::npos)
            << errors;
        EXPECT_FALSE(FindWindowOfProcess(mirsa.Pid()));
    }
}

// korva-tool windows lists what the registry holds, the viewer's window among it.
TEST_F(MirsaTest, TheToolListsThePublishedWindow)
{
    Picture("T.GIF", QSize(30, 20), Qt::black, "GIF");
    Mirsa mirsa(dir_.path(), { "T.GIF" });
    std::optional<PublishedWindow> window = mirsa.WindowWithCaption("T.GIF");
    ASSERT_TRUE(window);
    QProcess tool;
    tool.start(ProgramFolder() + "/korva-tool", { "windows" });
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_EQ(tool.exitCode(), 0);
    const std::string expected = std::to_string(mirsa.Pid()) + " "
        + std::to_string(window->id.serial) + " shown " + std::to_string(window->client.left) + " "
        + std::to_string(window->client.top) + " 30 20 T.GIF\n";
    EXPECT_EQ(tool.readAllStandardOutput().toStdString(), expected);
}

TEST_F(MirsaTest, TakesExactlyOneArgument)
{
    for (const QStringList& arguments : { QStringList {}, QStringList { "A.JPG", "B.JPG" } }) {
        Mirsa mirsa(dir_.path(), arguments);
        ASSERT_TRUE(mirsa.Process().waitForFinished(10000));
        EXPECT_EQ(mirsa.Process().exitCode(), 2);
        EXPECT_NE(mirsa.Process().readAllStandardError().toStdString().find("usage: mirsa PICTURE"),
            std::string::npos);
    }
}

} // namespace
