#include "options/SystemCommands.h"

#include "dialogs/NameDialog.h"
#include "model/KorvaSettings.h"
#include "panes/FilePane.h"
#include "platform/DosFs.h"
#include "platform/Profile.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"
#include "support/PaneFixture.h"

#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using platform::IDCANCEL;
using platform::IDOK;

class SampleFolderCommandTest : public ::testing::Test {
protected:
    std::string StoredFolder()
    {
        return platform::ReadProfileString(
            f.environment.ProfilePath(), kFolderSection, kSampleFolderKey, "<missing>");
    }

    PaneFixture f;
};

TEST_F(SampleFolderCommandTest, AsksWithTheSettingDialogOnTheCurrentFolder)
{
    FilePane& pane = f.MakePane(1);
    bool openMeanwhile = false;
    platform::ScopedModalAnswerer answerer([&](const platform::ModalQuestion&) {
        openMeanwhile = f.environment.DialogOpen();
        return IDCANCEL;
    });
    SystemCommand(SystemCode::SampleFolder, pane);

    ASSERT_EQ(answerer.Questions().size(), 1u);
    const platform::ModalQuestion& asked = answerer.Questions()[0];
    EXPECT_EQ(platform::Utf8FromCp932(asked.caption), "設定ダイアログ");
    EXPECT_EQ(platform::Utf8FromCp932(asked.text), "ＣＤサンプルデータ格納デイレクトリ");
    EXPECT_EQ(asked.edits.at(kNameEditId), "C:\\KORVA\\TAVREN");
    EXPECT_TRUE(openMeanwhile);
    EXPECT_FALSE(f.environment.DialogOpen());
    // Cancel changes nothing.
    EXPECT_EQ(f.environment.SampleFolder(), "C:\\KORVA\\TAVREN");
    EXPECT_EQ(StoredFolder(), "<missing>");
    EXPECT_EQ(f.recorder.sampleFolderChanges, 0);
}

TEST_F(SampleFolderCommandTest, AFolderThatIsMadeOrThereBecomesTheSampleFolder)
{
    f.home.AddFolder("C:/CDS");
    f.home.AddFile("C:/AFILE");
    struct Case {
        const char* typed;
        const char* expected; // nullptr: nothing changes
        const char* made; // the native folder that exists afterwards
    };
    const Case cases[] = {
        { "C:\\KORVA\\TAVREN", "C:\\KORVA\\TAVREN", "C:/KORVA/TAVREN" }, // the same again
        { "C:\\CDS", "C:\\CDS", "C:/CDS" }, // there already
        { "C:\\NEWCD", "C:\\NEWCD", "C:/NEWCD" }, // made
        { "c:\\cds2\\", "C:\\cds2", "C:/cds2" }, // held as a full path without "\"
        { "", nullptr, nullptr }, // an empty text
        { "C:\\NO\\SUCH\\FOLDER", nullptr, nullptr }, // cannot be made
        { "Q:\\CDS", nullptr, nullptr }, // no such drive
        { "C:\\AFILE", nullptr, nullptr }, // a file is no folder
    };
    FilePane& pane = f.MakePane(1);
    std::string current = f.environment.SampleFolder();
    int changes = 0;
    for (const Case& c : cases) {
        const std::string before = StoredFolder();
        platform::ScopedModalAnswerer answerer({ { IDOK, { { kNameEditId, c.typed } } } });
        EXPECT_EQ(ChooseSampleFolder(pane), c.expected != nullptr) << c.typed;
        if (c.expected) {
            current = c.expected;
            ++changes;
            EXPECT_EQ(StoredFolder(), current) << c.typed;
            EXPECT_TRUE(std::filesystem::is_directory(f.home.Native(c.made))) << c.typed;
        } else {
            EXPECT_EQ(StoredFolder(), before) << c.typed;
        }
        EXPECT_EQ(f.environment.SampleFolder(), current) << c.typed;
        EXPECT_EQ(f.recorder.sampleFolderChanges, changes) << c.typed;
    }
    EXPECT_FALSE(std::filesystem::exists(f.home.Native("C:/NO")));
}

} // namespace

namespace {

std::string AddExecutable(TempKorvaHome& home, const std::string& fixturePath)
{
    const std::string native = home.AddFile(fixturePath);
    ::chmod(native.c_str(), 0755);
    return native;
}

class SystemCommandTest : public ::testing::Test {
protected:
    PaneFixture f;
};

TEST_F(SystemCommandTest, TheDosPromptIsTheUsersTerminalInTheCurrentFolder)
{
    const std::string terminal = AddExecutable(f.home, "C:/BIN/x-terminal-emulator");
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", f.home.Native("C:/BIN").c_str(), 1);
    f.home.AddFolder("C:/WORK");
    ASSERT_EQ(platform::SetCurrentFolder("C:\\WORK"), 0);
    ASSERT_EQ(platform::SetCurrentDrive(3), 0);
    FilePane& pane = f.MakePane(1);
    platform::ScopedProgramStartRecorder recorder;
    SystemCommand(SystemCode::DosPrompt, pane);
    ::setenv("PATH", path.c_str(), 1);

    EXPECT_EQ(recorder.Lines(), std::vector<std::string> { "COMMAND.COM" });
    ASSERT_EQ(recorder.Commands().size(), 1u);
    EXPECT_EQ(recorder.Commands()[0].program, terminal);
    EXPECT_EQ(recorder.Commands()[0].folder, f.home.Native("C:/WORK"));
}

TEST_F(SystemCommandTest, ARestartStartsKorvaFromTheProgramFolderAndClosesTheWindows)
{
    const std::string korva = AddExecutable(f.home, "C:/KORVA/korva");
    FilePane& pane = f.MakePane(1);
    QWidget* window = pane.window();
    ASSERT_TRUE(window->isVisible());
    platform::ScopedProgramStartRecorder recorder;
    SystemCommand(SystemCode::Restart, pane);

    EXPECT_EQ(recorder.Lines(), std::vector<std::string> { "KORVA.EXE" });
    ASSERT_EQ(recorder.Commands().size(), 1u);
    EXPECT_EQ(recorder.Commands()[0].program, korva);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SystemCommandTest, AFailedRestartShowsTheWindowsAgain)
{
    // No korva in the program folder and none on PATH.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", f.home.Native("C:/KORVA").c_str(), 1);
    FilePane& pane = f.MakePane(1);
    platform::ScopedProgramStartRecorder recorder;
    SystemCommand(SystemCode::Restart, pane);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(recorder.Commands().empty());
    EXPECT_TRUE(pane.window()->isVisible());
}

} // namespace
