#include "options/Masks.h"
#include "options/QuickFolders.h"

#include "panes/ChangeFolder.h"
#include "panes/FilePane.h"
#include "platform/DosFs.h"
#include "platform/Profile.h"
#include "support/PaneFixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

class MasksAndQuickFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.home.AddFolder("C:/PICS/SUB");
        f.home.AddFile("C:/PICS/A.BMP");
        f.home.AddFile("C:/PICS/B.TXT");
        f.home.AddFile("C:/PICS/C.TXT");
    }

    // Appends sections to the settings file as a user would edit it.
    void AddSettings(const std::string& text)
    {
        std::ofstream(f.environment.ProfilePath(), std::ios::binary | std::ios::app) << text;
        platform::ForgetProfileCache();
    }

    PaneFixture f;
};

TEST_F(MasksAndQuickFoldersTest, AFreshSettingsFileHasFifteenStarMasksAndTenEmptyFolders)
{
    EXPECT_EQ(MaskValues(f.environment), Names(15, "*.*"));
    EXPECT_EQ(QuickFolderValues(f.environment), Names(10, ""));
    EXPECT_EQ(MaskKey(0), "MASK01");
    EXPECT_EQ(MaskKey(14), "MASK15");
    EXPECT_EQ(QuickFolderKey(9), "DIR10");
    EXPECT_EQ(MaskValue(f.environment, 15), "*.*");
    EXPECT_EQ(QuickFolderValue(f.environment, -1), "");
}

TEST_F(MasksAndQuickFoldersTest, ValuesAreReadAndWrittenAsTyped)
{
    AddSettings("[Mask]\r\nMASK03=*.TXT\r\n[QuickDir]\r\nDIR02=C:\\PICS\r\n");
    EXPECT_EQ(MaskValue(f.environment, 2), "*.TXT");
    EXPECT_EQ(MaskValue(f.environment, 3), "*.*");
    EXPECT_EQ(QuickFolderValue(f.environment, 1), "C:\\PICS");

    EXPECT_TRUE(WriteMask(f.environment, 4, ""));
    EXPECT_TRUE(WriteQuickFolder(f.environment, 9, "D:"));
    EXPECT_FALSE(WriteMask(f.environment, 15, "*.BMP"));
    EXPECT_FALSE(WriteQuickFolder(f.environment, 10, "C:"));
    // An empty value stays empty (it is not the default).
    EXPECT_EQ(MaskValue(f.environment, 4), "");
    EXPECT_EQ(QuickFolderValue(f.environment, 9), "D:");
    EXPECT_EQ(
        platform::ReadProfileString(f.environment.ProfilePath(), "QuickDir", "DIR10", "?"), "D:");
}

TEST_F(MasksAndQuickFoldersTest, AChosenMaskLimitsTheFilesOfThatPaneOnly)
{
    AddSettings("[Mask]\r\nMASK03=*.TXT\r\nMASK04=*.XYZ\r\n");
    FilePane& one = f.MakePane(1);
    FilePane& two = f.MakePane(2);
    ChangeFolder(one, "C:\\PICS");
    ChangeFolder(two, "C:\\PICS");

    UseMask(one, 2);
    EXPECT_EQ(one.Mask(), "*.TXT");
    EXPECT_EQ(one.Folder(), "C:\\PICS");
    EXPECT_EQ(PaneFixture::Names(one.FileList()), (Names { "..", "SUB", "B.TXT", "C.TXT" }));
    EXPECT_EQ(two.Mask(), "*.*");
    EXPECT_EQ(two.FileList().GetCount(), 5);

    // The mask stays across folder changes.
    ChangeFolder(one, "SUB");
    ChangeFolder(one, "..");
    EXPECT_EQ(PaneFixture::Names(one.FileList()), (Names { "..", "SUB", "B.TXT", "C.TXT" }));

    // A mask that matches nothing leaves the folders.
    UseMask(one, 3);
    EXPECT_EQ(PaneFixture::Names(one.FileList()), (Names { "..", "SUB" }));
    UseMask(one, 99);
    EXPECT_EQ(one.Mask(), "*.XYZ");
    UseMask(one, 0);
    EXPECT_EQ(one.FileList().GetCount(), 5);
}

TEST_F(MasksAndQuickFoldersTest, QuickFoldersOpenWhatChangeFolderAccepts)
{
    f.home.AddDrive('D');
    f.home.AddFile("D:/WORK/W.TXT");
    ASSERT_EQ(platform::SetCurrentFolder("D:\\WORK"), 0);
    AddSettings("[QuickDir]\r\nDIR01=C:\\PICS\r\nDIR02=D:\r\nDIR03=SUB\r\nDIR04=C:\\NOSUCH\r\n");
    FilePane& pane = f.MakePane(1);
    ChangeFolder(pane, "C:");

    UseQuickFolder(pane, 0);
    EXPECT_EQ(pane.Folder(), "C:\\PICS");
    UseQuickFolder(pane, 2); // a name inside the current folder
    EXPECT_EQ(pane.Folder(), "C:\\PICS\\SUB");
    UseQuickFolder(pane, 1); // a drive: its current folder
    EXPECT_EQ(pane.Folder(), "D:\\WORK");
    EXPECT_EQ(PaneFixture::Names(pane.FileList()), (Names { "..", "W.TXT" }));
    UseQuickFolder(pane, 3); // opened all the same, empty
    EXPECT_EQ(pane.Folder(), "C:\\NOSUCH");
    EXPECT_EQ(pane.FileList().GetCount(), 0);

    // An empty entry reads the current folder again.
    UseQuickFolder(pane, 0);
    f.home.AddFile("C:/PICS/NEW.TXT");
    UseQuickFolder(pane, 9);
    EXPECT_EQ(pane.Folder(), "C:\\PICS");
    EXPECT_EQ(pane.FileList().GetCount(), 6);
    UseQuickFolder(pane, 10);
    EXPECT_EQ(pane.Folder(), "C:\\PICS");
}

} // namespace
