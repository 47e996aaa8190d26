// The icon reader on NE and PE files made by the tests, whole and damaged in every way the
// reader must survive, and the file icons that the lists draw.
#include "platform/ExeIcon.h"
#include "platform/FileIcon.h"
#include "support/ExeFixture.h"
#include "support/TempKorvaHome.h"

#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::ReadExeIcon;

QImage Decode(const std::optional<Bytes>& ico)
{
    if (!ico)
        return {};
    return QImage::fromData(
        QByteArray(reinterpret_cast<const char*>(ico->data()), static_cast<qsizetype>(ico->size())),
        "ICO");
}

ExeFixture Make(bool pe, const std::vector<IconImageSpec>& images)
{
    return pe ? MakePe(images) : MakeNe(images);
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

TEST(ExeIconTest, TheGroupsThirtyTwoPixelImageIsPreferredElseTheFirst)
{
    const struct {
        std::vector<IconImageSpec> images;
        int size;
        QRgb colour;
    } cases[] = {
        { { { 16, 0xFFFF0000 }, { 32, 0xFF0000FF } }, 32, 0xFF0000FF },
        { { { 32, 0xFF00FF00 } }, 32, 0xFF00FF00 },
        { { { 16, 0xFFFF0000 }, { 48, 0xFF0000FF } }, 16, 0xFFFF0000 },
    };
    for (const bool pe : { true, false }) {
        for (const auto& c : cases) {
            const QImage icon = Decode(ReadExeIcon(Make(pe, c.images).bytes));
            ASSERT_FALSE(icon.isNull()) << (pe ? "PE " : "NE ") << c.size;
            EXPECT_EQ(icon.size(), QSize(c.size, c.size)) << (pe ? "PE" : "NE");
            EXPECT_EQ(icon.pixel(c.size / 2, c.size / 2), c.colour) << (pe ? "PE" : "NE");
        }
    }
}

TEST(ExeIconTest, FilesThatAreNoProgramsOrHoldNoIconGiveNothing)
{
    EXPECT_FALSE(ReadExeIcon({}));
    const Bytes text { 'h', 'e', 'l', 'l', 'o' };
    EXPECT_FALSE(ReadExeIcon(text));
    Bytes mzOnly(64);
    mzOnly[0] = 'M';
    mzOnly[1] = 'Z';
    EXPECT_FALSE(ReadExeIcon(mzOnly));
    EXPECT_FALSE(ReadExeIcon(MakePe({}).bytes));
    EXPECT_FALSE(ReadExeIcon(MakeNe({}).bytes));
}

TEST(ExeIconTest, DamagedFilesAreRefusedWithoutReadingPastTheirEnd)
{
    const std::vector<IconImageSpec> images { { 32, 0xFF0000FF } };
    // Some lies leave what the reader needs within the file: it then reads that, and only that.
    enum Outcome { Refused, ReadsWhatIsThere };
    struct Damage {
        const char* what;
        bool pe;
        std::function<void(ExeFixture&)> apply;
        Outcome outcome = Refused;
    };
    const Damage damages[] = {
        { "header offset past the end", true,
            [](ExeFixture& e) { Put32(e.bytes, 0x3C, 0xFFFFFFF0); } },
        { "header offset at the end", false,
            [](ExeFixture& e) {
                Put32(e.bytes, 0x3C, static_cast<std::uint32_t>(e.bytes.size() - 1));
            } },
        { "section data past the end", true,
            [](ExeFixture& e) { Put32(e.bytes, e.header + 24 + 224 + 20, 0x7FFFFFF0); } },
        { "section size past the end", true,
            [](ExeFixture& e) { Put32(e.bytes, e.header + 24 + 224 + 16, 0xFFFFFFFF); },
            ReadsWhatIsThere },
        { "too many sections", true, [](ExeFixture& e) { Put16(e.bytes, e.header + 6, 0xFFFF); } },
        { "optional header too small", true,
            [](ExeFixture& e) { Put16(e.bytes, e.header + 20, 8); } },
        { "root entry count past the end", true,
            [](ExeFixture& e) { Put16(e.bytes, e.resources + 14, 0xFFFF); }, ReadsWhatIsThere },
        { "root pointing at itself", true,
            [](ExeFixture& e) {
                Put32(e.bytes, e.resources + 20, 0x80000000u);
                Put32(e.bytes, e.resources + 28, 0x80000000u);
            } },
        { "a directory where data belongs", true,
            [](ExeFixture& e) {
                // Every language entry points back at the root.
                for (std::size_t at = e.resources; at + 8 <= e.group; at += 4)
                    if (e.bytes[at] == 0x09 && e.bytes[at + 1] == 0x04 && e.bytes[at + 2] == 0
                        && e.bytes[at + 3] == 0)
                        Put32(e.bytes, at + 4, 0x80000000u);
            } },
        { "group entry count larger than the group", true,
            [](ExeFixture& e) { Put16(e.bytes, e.group + 4, 60000); }, ReadsWhatIsThere },
        { "group naming a missing image", true,
            [](ExeFixture& e) { Put16(e.bytes, e.group + 6 + 12, 77); } },
        { "resource table past the end", false,
            [](ExeFixture& e) { Put16(e.bytes, e.header + 0x24, 0xFFF0); } },
        { "alignment shift too large", false,
            [](ExeFixture& e) { Put16(e.bytes, e.resources, 30); } },
        { "resource count past the end", false,
            [](ExeFixture& e) { Put16(e.bytes, e.resources + 4, 0xFFFF); } },
        { "resource data past the end", false,
            [](ExeFixture& e) { Put16(e.bytes, e.resources + 2 + 8, 0xFFFF); } },
        { "group entry count larger than the group (NE)", false,
            [](ExeFixture& e) { Put16(e.bytes, e.group + 4, 60000); }, ReadsWhatIsThere },
    };
    for (const Damage& d : damages) {
        ExeFixture exe = Make(d.pe, images);
        ASSERT_TRUE(ReadExeIcon(exe.bytes)) << d.what << ": the whole file reads";
        d.apply(exe);
        const std::optional<Bytes> ico = ReadExeIcon(exe.bytes);
        if (d.outcome == Refused)
            EXPECT_FALSE(ico) << d.what;
        else
            EXPECT_EQ(Decode(ico).pixel(16, 16), 0xFF0000FF) << d.what;
    }
}

TEST(ExeIconTest, EveryCutOfAProgramIsReadSafely)
{
    for (const bool pe : { true, false }) {
        const Bytes whole = Make(pe, { { 16, 0xFFFF0000 }, { 32, 0xFF0000FF } }).bytes;
        for (std::size_t length = 0; length < whole.size(); ++length) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
            (void)ReadExeIcon(cut);
        }
    }
}

class FileIconTest : public ::testing::Test {
protected:
    TempKorvaHome home;
};

TEST_F(FileIconTest, IconFilesProgramsAndDesktopFilesGiveTheirIcons)
{
    const std::string exe = home.Root() + "/VIEW.EXE";
    WriteBytes(exe, MakePe({ { 32, 0xFF0000FF } }).bytes);
    EXPECT_EQ(platform::FileIcon(exe).pixel(16, 16), 0xFF0000FF);

    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(0xFFFF0000);
    const std::string ico = home.Root() + "/RED.ICO";
    ASSERT_TRUE(red.save(QString::fromStdString(ico), "ICO"));
    EXPECT_EQ(platform::FileIcon(ico).pixel(16, 16), 0xFFFF0000);

    const std::string png = home.Root() + "/green.png";
    QImage green(48, 48, QImage::Format_ARGB32);
    green.fill(0xFF00FF00);
    ASSERT_TRUE(green.save(QString::fromStdString(png), "PNG"));
    const std::string desktop = home.Root() + "/tool.desktop";
    std::ofstream(desktop) << "[Desktop Entry]\nType=Application\nExec=sh\nIcon=" << png << "\n";
    const QImage fromDesktop = platform::FileIcon(desktop);
    EXPECT_EQ(fromDesktop.size(), QSize(32, 32));
    EXPECT_EQ(fromDesktop.pixel(16, 16), 0xFF00FF00);

    const std::string plain = home.Root() + "/notes.txt";
    std::ofstream(plain) << "text";
    EXPECT_TRUE(platform::FileIcon(plain).isNull());
    EXPECT_TRUE(platform::FileIcon(home.Root() + "/missing").isNull());
}

TEST_F(FileIconTest, ANativeProgramTakesTheThemesIconOfItsName)
{
    const std::string icons = home.Root() + "/icons";
    ::mkdir(icons.c_str(), 0755);
    ::mkdir((icons + "/hicolor").c_str(), 0755);
    ::mkdir((icons + "/hicolor/32x32").c_str(), 0755);
    ::mkdir((icons + "/hicolor/32x32/apps").c_str(), 0755);
    std::ofstream(icons + "/hicolor/index.theme")
        << "[Icon "
           "Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n";
    QImage blue(32, 32, QImage::Format_ARGB32);
    blue.fill(0xFF0000FF);
    ASSERT_TRUE(
        blue.save(QString::fromStdString(icons + "/hicolor/32x32/apps/korvatesttool.png"), "PNG"));
    QIcon::setThemeSearchPaths({ QString::fromStdString(icons) });
    QIcon::setThemeName("hicolor");
    const std::string tool = home.Root() + "/korvatesttool";
    std::ofstream(tool) << "#!/bin/sh\n";
    ::chmod(tool.c_str(), 0755);
    EXPECT_EQ(platform::FileIcon(tool).pixel(16, 16), 0xFF0000FF);
}

TEST_F(FileIconTest, TheCacheFollowsTheFile)
{
    const std::string exe = home.Root() + "/VIEW.EXE";
    WriteBytes(exe, MakePe({ { 32, 0xFF0000FF } }).bytes);
    EXPECT_EQ(platform::FileIcon(exe).pixel(16, 16), 0xFF0000FF);
    WriteBytes(exe, MakePe({ { 32, 0xFFFF0000 } }).bytes);
    utimbuf later { 2'000'000'000, 2'000'000'000 };
    ::utime(exe.c_str(), &later);
    EXPECT_EQ(platform::FileIcon(exe).pixel(16, 16), 0xFFFF0000);
}

TEST_F(FileIconTest, DrawsTheIconOnTheBackgroundStretched)
{
    const std::string exe = home.Root() + "/VIEW.EXE";
    WriteBytes(exe, MakePe({ { 32, 0x800000FF } }).bytes); // half transparent blue
    QImage surface(100, 100, QImage::Format_RGB32);
    surface.fill(Qt::black);
    {
        platform::Dc dc(&surface);
        EXPECT_TRUE(platform::DrawFileIcon(dc, 10, 10, 64, exe, platform::Rgb(255, 255, 255)));
        EXPECT_FALSE(platform::DrawFileIcon(
            dc, 0, 0, 64, home.Root() + "/missing", platform::Rgb(255, 255, 255)));
    }
    const QColor inside = surface.pixelColor(40, 40);
    EXPECT_NEAR(inside.red(), 127, 2);
    EXPECT_EQ(inside.blue(), 255);
    EXPECT_EQ(surface.pixel(9, 40), qRgb(0, 0, 0));
    EXPECT_NE(surface.pixel(73, 73), qRgb(0, 0, 0));
    EXPECT_EQ(surface.pixel(74, 74), qRgb(0, 0, 0));
}

} // namespace
