#include "app/CKorvaApp.h"

#include "model/FileEntry.h"
#include "panes/OwnerDrawList.h"
#include "platform/Bitmap.h"
#include "platform/DosFs.h"
#include "platform/ModalAnswerer.h"
#include "platform/ModuleFolders.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "resources/Resources.h"
#include "support/ListInput.h"
#include "support/TempKorvaHome.h"

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace {

using platform::LogFont;
using platform::Rgb;

std::string ReadBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// "ＭＳ ゴシック" in cp932, byte by byte.
const std::string kGothic = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

std::string FontDefaults(int n, int height, int weight)
{
    return "[Font" + std::to_string(n) + "]\r\n" + "Height=" + std::to_string(height)
        + "\r\nWidth=0\r\nEscapement=0\r\nOrientatio=0\r\nWeight=" + std::to_string(weight)
        + "\r\nItalic=0\r\nStrikeOut=0\r\nCharSet=128\r\nOutPrecision=3\r\nClipPrecision=2\r\n"
          "Quality=1\r\nPitchAndFamily=49\r\nFaceName="
        + kGothic + "\r\nUnderline=0\r\n";
}

const std::string kFirstRunFile = FontDefaults(1, -16, 400) + FontDefaults(2, -13, 700)
    + FontDefaults(3, -9, 400)
    + "[Color]\r\n"
      "BackGround=012632256\r\n"
      "Text=004194304\r\n"
      "WFText=016744448\r\n"
      "RFText=016744448\r\n"
      "SFText=016776960\r\n"
      "HFText=000000000\r\n"
      "DirText=008388608\r\n"
      "BORDER=012632256\r\n"
      "[TessmereMode]\r\n"
      "MenuDispMode=3\r\n";

// A temporary KORVA home whose program folder is C:\KORVA.
class KorvaStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("KORVA_PROGRAM_DIR"))
            savedProgramDir = old;
        programFolder = home.AddFolder("C:/KORVA");
        setenv("KORVA_PROGRAM_DIR", programFolder.c_str(), 1);
        settings = home.Native("C:/WINDOWS/KORVA.INI");
        platform::ForgetProfileCache();
    }

    void TearDown() override
    {
        if (savedProgramDir)
            setenv("KORVA_PROGRAM_DIR", savedProgramDir->c_str(), 1);
        else
            unsetenv("KORVA_PROGRAM_DIR");
    }

    void PutSettings(const std::string& bytes)
    {
        home.AddFolder("C:/WINDOWS");
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << bytes;
        // Rewritten in place within one clock tick, a file of the same size would look unchanged.
        platform::ForgetProfileCache();
    }

    static bool IsFolder(const std::string& dosPath)
    {
        int attributes = platform::GetFileAttributes(dosPath);
        return attributes >= 0 && (attributes & 0x10) != 0;
    }

    TempKorvaHome home;
    std::optional<std::string> savedProgramDir;
    std::string programFolder;
    std::string settings;
};

TEST_F(KorvaStart, FirstStartWritesExactlyTheDefaults)
{
    platform::ScopedModalAnswerer answers;
    CKorvaApp app;
    EXPECT_EQ(KorvaApp(), &app);
    ASSERT_TRUE(app.InitInstance());

    EXPECT_EQ(app.ProfileDosPath(), "C:\\WINDOWS\\KORVA.INI");
    EXPECT_EQ(ReadBytes(settings), kFirstRunFile);
    EXPECT_TRUE(answers.Questions().empty()) << "a file that could be written is no news";

    struct {
        FontRole role;
        int height;
        int weight;
    } fonts[] = { { FontRole::File, -16, 400 }, { FontRole::LargeMenu, -13, 700 },
        { FontRole::SmallMenu, -9, 400 } };
    for (const auto& f : fonts) {
        const LogFont& record = app.FontRecord(f.role);
        EXPECT_EQ(record.height, f.height);
        EXPECT_EQ(record.weight, f.weight);
        EXPECT_EQ(record.charSet, 128);
        EXPECT_EQ(record.pitchAndFamily, 49);
        EXPECT_EQ(record.FaceName(), kGothic);
        EXPECT_EQ(app.GetFont(f.role).Record(), record);
    }
    EXPECT_EQ(app.MenuRowHeight(), 23);

    EXPECT_EQ(app.Colour(ColourRole::Background), Rgb(192, 192, 192));
    EXPECT_EQ(app.Colour(ColourRole::Text), Rgb(0, 0, 64));
    EXPECT_EQ(app.Colour(ColourRole::File), Rgb(0, 128, 255));
    EXPECT_EQ(app.Colour(ColourRole::ReadOnly), Rgb(0, 128, 255));
    EXPECT_EQ(app.Colour(ColourRole::System), Rgb(0, 255, 255));
    EXPECT_EQ(app.Colour(ColourRole::Hidden), Rgb(0, 0, 0));
    EXPECT_EQ(app.Colour(ColourRole::Folder), Rgb(0, 0, 128));
    EXPECT_EQ(app.Colour(ColourRole::Border), Rgb(192, 192, 192));
    EXPECT_EQ(app.BackgroundBrush().Color(), Rgb(192, 192, 192));
    EXPECT_EQ(app.DialogBackground(), Rgb(192, 192, 192));
    EXPECT_EQ(app.DialogText(), Rgb(0, 0, 0));

    EXPECT_EQ(app.MenuDispMode(), 3);
    EXPECT_EQ(app.GetResizeState(), ResizeState::Sized)
        << "the main frame shown at the end has had its first sizing";
    EXPECT_FALSE(app.DialogOpen());
    EXPECT_EQ(app.DragSource(), DragSourceKind::None);

    EXPECT_EQ(app.ProgramFolder(), "C:\\KORVA");
    EXPECT_EQ(app.SampleFolder(), "C:\\KORVA\\TAVREN");
    EXPECT_TRUE(IsFolder("C:\\KORVA\\TAVREN"));

    ASSERT_NE(app.MainWindow(), nullptr);
    EXPECT_EQ(
        app.MainWindow()->windowTitle(), QString::fromUtf8("てっさめあ(Tessmere)Ver2.02 - 無題"));
}

TEST_F(KorvaStart, AnExistingFileIsReadAsItIsAndNeverRewritten)
{
    const std::string file = "[TessmereMode]\r\n"
                             "MenuDispMode=2\r\n"
                             "[Color]\r\n"
                             "BackGround=255\r\n" // by hand, without leading zeros: red
                             "Text=blue\r\n" // not a number: black
                             "WFText=\r\n" // empty: black
                             "RFText=65280\r\n"
                             "; no Font sections at all\r\n";
    PutSettings(file);
    struct stat before { };
    ASSERT_EQ(::stat(settings.c_str(), &before), 0);

    CKorvaApp app;
    ASSERT_TRUE(app.InitInstance());

    EXPECT_EQ(ReadBytes(settings), file);
    struct stat after { };
    ASSERT_EQ(::stat(settings.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    EXPECT_EQ(app.MenuDispMode(), 2);
    EXPECT_EQ(app.Colour(ColourRole::Background), Rgb(255, 0, 0));
    EXPECT_EQ(app.BackgroundBrush().Color(), Rgb(255, 0, 0));
    EXPECT_EQ(app.Colour(ColourRole::Text), Rgb(0, 0, 0));
    EXPECT_EQ(app.Colour(ColourRole::File), Rgb(0, 0, 0));
    EXPECT_EQ(app.Colour(ColourRole::ReadOnly), Rgb(0, 255, 0));
    EXPECT_EQ(app.Colour(ColourRole::Border), Rgb(0, 0, 0)) << "a missing key is black too";

    // Without a Font1 section the record is all zeros with an empty face name.
    for (FontRole role : { FontRole::File, FontRole::LargeMenu, FontRole::SmallMenu }) {
        EXPECT_EQ(app.FontRecord(role), LogFont {});
        EXPECT_EQ(app.GetFont(role).Record(), LogFont {});
    }
}

TEST_F(KorvaStart, ADeletedKeyReadsAsZeroAndIsNotPutBack)
{
    PutSettings(kFirstRunFile);
    ASSERT_TRUE(platform::DeleteProfileKey(settings, "Font2", "Weight"));
    ASSERT_TRUE(platform::DeleteProfileKey(settings, "TessmereMode", "MenuDispMode"));
    const std::string edited = ReadBytes(settings);

    CKorvaApp app;
    app.InitInstance();
    EXPECT_EQ(app.FontRecord(FontRole::LargeMenu).weight, 0);
    EXPECT_EQ(app.FontRecord(FontRole::LargeMenu).height, -13);
    EXPECT_EQ(app.FontRecord(FontRole::File).weight, 400);
    EXPECT_EQ(app.MenuDispMode(), 3) << "MenuDispMode is read with default 3";
    EXPECT_EQ(ReadBytes(settings), edited);
}

TEST_F(KorvaStart, ALongFaceNameIsCutTo31Characters)
{
    const std::string face = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"; // 40 characters
    PutSettings("[Font1]\r\nHeight=-12\r\nFaceName=" + face + "\r\n");
    CKorvaApp app;
    app.InitInstance();
    EXPECT_EQ(app.FontRecord(FontRole::File).FaceName(), face.substr(0, 31));
    EXPECT_EQ(app.FontRecord(FontRole::File).faceName[31], '\0');
    EXPECT_EQ(app.FontRecord(FontRole::File).height, -12);
}

TEST_F(KorvaStart, TheSampleFolderComesFromTheFileOrBesideTheProgram)
{
    struct {
        const char* what;
        std::string file;
        std::string expected;
        bool exists;
    } cases[] = {
        { "no key", "[Directry]\r\n", "C:\\KORVA\\TAVREN", true },
        { "empty key", "[Directry]\r\nCDSVPass=\r\n", "C:\\KORVA\\TAVREN", true },
        { "a folder of its own", "[directry]\r\ncdsvpass=C:\\SAMPLES\r\n", "C:\\SAMPLES", true },
        // A folder that cannot be made is used as configured, without a word.
        { "on a drive that is not there", "[Directry]\r\nCDSVPass=Q:\\NOWHERE\r\n", "Q:\\NOWHERE",
            false },
    };
    for (const auto& c : cases) {
        PutSettings(c.file);
        CKorvaApp app;
        app.InitInstance();
        EXPECT_EQ(app.SampleFolder(), c.expected) << c.what;
        EXPECT_EQ(IsFolder(c.expected), c.exists) << c.what;
    }
}

// An installed program folder (here the test program's own, which is not the build's) is never
// written: the default sample folder is TAVREN in C:\KORVA of the KORVA home. With a drive table
// of the user's own that holds no KORVA home, start-up makes nothing on the user's drives.
TEST_F(KorvaStart, AnInstalledProgramFolderKeepsTheSampleFolderInTheKorvaHome)
{
    ::unsetenv("KORVA_PROGRAM_DIR");
    home.MapDrive('P', platform::NativeProgramFolder());
    {
        CKorvaApp app;
        app.InitInstance();
        EXPECT_EQ(app.ProgramFolder(), "P:");
        EXPECT_EQ(app.UserProgramFolder(), "C:\\KORVA");
        EXPECT_EQ(app.SampleFolder(), "C:\\KORVA\\TAVREN");
        EXPECT_TRUE(IsFolder("C:\\KORVA\\TAVREN"));
    }

    TempKorvaHome own;
    const std::string pictures = own.Root() + "/pictures";
    std::filesystem::create_directories(pictures);
    own.WriteDriveTable("[Drives]\nDefaults=0\nD=3," + pictures + "\n");
    platform::ScopedModalAnswerer answers;
    CKorvaApp app;
    app.InitInstance();
    EXPECT_EQ(app.SampleFolder(), "");
    EXPECT_TRUE(std::filesystem::is_empty(pictures));
}

TEST_F(KorvaStart, AnExistingSampleFolderIsNoFailure)
{
    home.AddFolder("C:/KORVA/TAVREN");
    FixtureFile kept;
    kept.content = "kept";
    home.AddFile("C:/KORVA/TAVREN/A.SMP", kept);
    CKorvaApp app;
    app.InitInstance();
    EXPECT_EQ(app.SampleFolder(), "C:\\KORVA\\TAVREN");
    EXPECT_EQ(ReadBytes(home.Native("C:/KORVA/TAVREN/A.SMP")), "kept");
}

TEST_F(KorvaStart, ASettingsFileThatCannotBeMadeStartsOnTheDefaultsAndSaysSoOnce)
{
    struct {
        const char* what;
        std::function<void(TempKorvaHome&)> spoil;
    } cases[] = {
        // A folder where the file should be: nothing can be written there.
        { "a folder in the file's place",
            [](TempKorvaHome& h) { h.AddFolder("C:/WINDOWS/KORVA.INI"); } },
        { "no C: at all", [](TempKorvaHome& h) { h.UnmapDrive('C'); } },
    };
    for (const auto& c : cases) {
        TempKorvaHome spoilt;
        spoilt.AddFolder("C:/KORVA");
        c.spoil(spoilt);
        platform::ForgetProfileCache();
        platform::ScopedModalAnswerer answers;
        CKorvaApp app;
        ASSERT_TRUE(app.InitInstance()) << c.what;

        ASSERT_EQ(answers.Questions().size(), 1u) << c.what;
        // The message every other setting that cannot be written shows, naming the file.
        EXPECT_EQ(
            answers.Texts()[0].rfind(
                platform::Cp932FromUtf8("設定ファイルに書き込めません。\nC:\\WINDOWS\\KORVA.INI"),
                0),
            0u)
            << c.what << ": " << answers.Texts()[0];
        // The first-run values, from memory: the window is grey with readable fonts.
        for (FontRole role : { FontRole::File, FontRole::LargeMenu, FontRole::SmallMenu }) {
            EXPECT_EQ(app.FontRecord(role), DefaultFontRecord(role)) << c.what;
            EXPECT_EQ(app.GetFont(role).Record(), DefaultFontRecord(role)) << c.what;
        }
        EXPECT_EQ(app.AllColours(), DefaultColours()) << c.what;
        EXPECT_EQ(app.BackgroundBrush().Color(), Rgb(192, 192, 192)) << c.what;
        EXPECT_EQ(app.MenuRowHeight(), 23) << c.what;
        EXPECT_EQ(app.MenuDispMode(), 3) << c.what;
        EXPECT_NE(app.MainWindow(), nullptr) << c.what;
        EXPECT_FALSE(app.WriteProfileInt("TessmereMode", "MenuDispMode", 2)) << c.what;
        EXPECT_EQ(answers.Questions().size(), 1u) << c.what << ": a failed write says nothing more";
    }
}

TEST_F(KorvaStart, FontsAndColoursChangeAtRunTime)
{
    CKorvaApp app;
    app.InitInstance();
    const platform::Font* old = &app.LargeMenuFont();
    LogFont bigger = app.FontRecord(FontRole::LargeMenu);
    bigger.height = -20;
    app.SetFont(FontRole::LargeMenu, bigger);
    EXPECT_NE(&app.LargeMenuFont(), old);
    EXPECT_EQ(app.LargeMenuFont().Record().height, -20);
    EXPECT_EQ(app.MenuRowHeight(), 30);

    app.SetColour(ColourRole::Text, Rgb(1, 2, 3));
    EXPECT_EQ(app.BackgroundBrush().Color(), Rgb(192, 192, 192));
    app.SetColour(ColourRole::Background, Rgb(10, 20, 30));
    EXPECT_EQ(app.BackgroundBrush().Color(), Rgb(10, 20, 30));

    // The profile functions of the application reach the same file.
    EXPECT_TRUE(app.WriteProfileString("Mask", "MASK01", "*.BMP"));
    EXPECT_EQ(platform::ReadProfileString(settings, "MASK", "mask01", ""), "*.BMP");
    EXPECT_EQ(app.GetProfileInt("Font2", "Weight", -1), 700);
}

TEST_F(KorvaStart, TheApplicationObjectIsFoundWhileItLives)
{
    {
        CKorvaApp app;
        EXPECT_EQ(KorvaApp(), &app);
        // Before start-up the fonts are the default font, never missing.
        EXPECT_EQ(&app.FileFont(), &platform::Font::Default());
    }
    EXPECT_EQ(KorvaApp(), nullptr);
}

TEST_F(KorvaStart, ASettingsFileInALowerCaseWindowsFolderIsUsed)
{
    // A user made drive_c/windows/korva.ini by hand; start-up reads it and makes nothing beside.
    const std::string driveC = home.Root() + "/drive_c";
    ASSERT_EQ(::rmdir((driveC + "/WINDOWS").c_str()), 0);
    ASSERT_EQ(::mkdir((driveC + "/windows").c_str(), 0777), 0);
    std::string file = kFirstRunFile;
    file.replace(file.find("MenuDispMode=3"), 14, "MenuDispMode=2");
    std::ofstream(driveC + "/windows/korva.ini", std::ios::binary) << file;
    platform::ReloadDriveTable();

    CKorvaApp app;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.ProfilePath(), driveC + "/windows/korva.ini");
    EXPECT_EQ(app.MenuDispMode(), 2);
    struct stat st;
    EXPECT_NE(::stat((driveC + "/WINDOWS").c_str(), &st), 0) << "no second Windows folder";
    EXPECT_EQ(ReadBytes(driveC + "/windows/korva.ini"), file);
}

// The application object is the environment of the windows below it: a list made with it paints
// with its colours and picture strip, ignores presses while its dialog-open flag is set and
// records its drags in it.
TEST(CKorvaAppEnvironmentTest, ListsMadeWithTheApplicationUseItsStateAndPictures)
{
    TempKorvaHome home;
    CKorvaApp app;
    ASSERT_TRUE(app.InitInstance());
    app.SetColour(ColourRole::Background, platform::Rgb(10, 20, 30));

    RecordingWindow top;
    top.setGeometry(40, 40, 700, 300);
    auto* list = new OwnerDrawList(app,
        {
            .drawing = DrawingStyle::FileRow,
            .frame = FrameStyle::FileRow,
            .focus = FocusTracking::SelectionAndCaret,
            .drag = DragSourceKind::FileList,
            .cell = { 160, 25 },
        });
    list->Create(&top, 300, ListVariant::MultipleSelection);
    list->setGeometry(0, 0, 480, 100);
    list->SetGeometry(160, 25);
    list->SetHotRect(1, 0, 0, 20, 25);
    list->Data().folder = "C:\\WORK";
    for (const char* name : { "A.TXT", "B.TXT" }) {
        EntrySource source;
        source.name = name;
        source.attributes = 0x20;
        source.size = 1234;
        list->Add(MakeEntry(source));
    }
    list->show();
    auto* acceptor = new RecordingWindow(&top);
    acceptor->setGeometry(500, 0, 150, 100);
    acceptor->DragAcceptFiles(true);
    acceptor->show();
    top.show();
    QCoreApplication::processEvents();

    app.SetDialogOpen(true);
    Click(list, { 10, 10 });
    EXPECT_EQ(list->GetSelCount(), 0);
    app.SetDialogOpen(false);

    Press(list, { 80, 37 });
    const QPoint to = list->mapFromGlobal(top.mapToGlobal(QPoint(550, 50)));
    SendMouse(list, QEvent::MouseMove, to, Qt::LeftButton);
    Release(list, to);
    QCoreApplication::processEvents();
    EXPECT_EQ(app.DragSource(), DragSourceKind::FileList);
    ASSERT_EQ(acceptor->drops.size(), 1u);

    const QImage image = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(479, 99), qRgb(10, 20, 30));
    // The text-file icon (type 3) at 20 pixels, from the application's picture strip.
    const platform::Bitmap* strip = app.PictureStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(image.pixel(1 + 4, 25 + 3 + 4), strip->ConstImage().pixel(80 + 4, 4));
}

} // namespace
