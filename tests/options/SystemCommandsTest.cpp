#include "options/SystemCommands.h"

#include "dialogs/NameDialog.h"
#include "model/KorvaSettings.h"
#include "panes/FilePane.h"
#include "platform/DosFs.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "support/PaneFixture.h"

#include <filesystem>
#include <gtest/gtest.h>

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
