// The program-group window through its real window, on group files in a temporary program
// folder: loading and showing groups, the buttons, renaming and editing through the dialog seam,
// drops of every kind (synthesised drags and drop blocks), reorders and deletions with their
// renumbering, a failing rename injected, and the layout beside the pane area.
#include "launcher/ProgramGroups.h"

#include "dialogs/NameDialog.h"
#include "launcher/EntryDialog.h"
#include "launcher/GroupFiles.h"
#include "launcher/ProgramEntry.h"
#include "platform/DosFs.h"
#include "platform/DropFiles.h"
#include "platform/ModalAnswerer.h"
#include "platform/Profile.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"
#include "support/AliasOf.h"
#include "support/FileContents.h"
#include "support/ListInput.h"
#include "support/OtherUser.h"
#include "support/PaneFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace {

using Lines = std::vector<std::string>;

const std::string kUnsaved = platform::Cp932FromUtf8("登録アプリを保存できません。\n");

class ProgramGroupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        groups = std::make_unique<ProgramGroups>(f.environment, nullptr);
        groups->FollowPaneArea(QRect(0, 0, 700, 700));
        m = f.environment.MenuRowHeight();
    }

    void WriteNames(const Lines& names)
    {
        for (std::size_t i = 0; i < names.size(); ++i)
            f.environment.WriteProfileString(
                kGroupSection, GroupKey(static_cast<int>(i) + 1), names[i]);
    }
    // Group n's file holds entries tagged with the group's name, so that a line that lands in
    // the wrong file shows.
    void WriteGroup(int n, const Lines& lines, const std::string& folder = "C:/KORVA")
    {
        std::string content;
        for (const std::string& line : lines)
            content += line + "\r\n";
        f.home.AddFile(
            folder + "/PG000" + std::to_string(n) + ".LST", FixtureFile().Content(content));
    }
    Lines FileLines(int n) { return ReadGroupLines(GroupFile("C:\\KORVA", n)); }
    bool FileExists(int n, GroupFileName name = GroupFileName::Normal)
    {
        return platform::GetFileAttributes(GroupFile("C:\\KORVA", n, name)) >= 0;
    }
    std::string Key(int n)
    {
        return f.environment.GetProfileString(kGroupSection, GroupKey(n), "(none)");
    }

    // Three groups A, B, C, each with one entry of its own.
    void MakeThreeGroups()
    {
        WriteNames({ "A", "B", "C" });
        WriteGroup(1, { "A1|C:\\A\\A1.EXE" });
        WriteGroup(2, { "B1|C:\\B\\B1.EXE" });
        WriteGroup(3, { "C1|C:\\C\\C1.EXE" });
    }

    void ShowWide()
    {
        groups->LoadGroups();
        if (!groups->IsWide())
            groups->ToggleLayout();
        groups->show();
        QCoreApplication::processEvents();
    }

    // Cells of the lists: one column each; the button row two columns of two.
    QPoint GroupAt(int i) const { return { 75, i * m + m / 2 }; }
    static QPoint EntryAt(int i) { return { 60, i * 45 + 22 }; }
    QPoint ButtonAt(GroupButton b) const
    {
        const int i = static_cast<int>(b);
        return { (i / 2) * 60 + 30, (i % 2) * m + m / 2 };
    }

    void DropPaths(OwnerDrawList& list, const Lines& paths, QPoint at, DragSourceKind kind)
    {
        f.environment.SetDragSource(kind);
        list.SendMessage(platform::kDropFilesMessage,
            platform::BuildDropBlock(paths,
                { static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()), false }));
    }

    // A real drag within one list, or from one list to another, released over `to` in the
    // target's client coordinates.
    void Drag(OwnerDrawList& from, QPoint at, OwnerDrawList& target, QPoint to)
    {
        Press(&from, at);
        const QPoint there = from.mapFromGlobal(target.mapToGlobal(to));
        SendMouse(&from, QEvent::MouseMove, there, Qt::LeftButton);
        Release(&from, there);
        QCoreApplication::processEvents();
    }

    PaneFixture f;
    std::unique_ptr<ProgramGroups> groups;
    int m = 0;
};

TEST_F(ProgramGroupsTest, LoadsTheNamesAndShowsTheCurrentGroup)
{
    MakeThreeGroups();
    groups->LoadGroups();
    EXPECT_EQ(PaneFixture::Items(groups->GroupList()), (Lines { "A", "B", "C" }));
    EXPECT_EQ(groups->CurrentGroup(), 1);
    EXPECT_EQ(PaneFixture::Items(groups->EntryList()), (Lines { "A1|C:\\A\\A1.EXE" }));
    EXPECT_EQ(groups->Label().Mode(), InfoLabel::kStacked);
    EXPECT_EQ(groups->Label().Text(1), "PG0001");
    EXPECT_EQ(groups->Label().Text(2), "A");
    groups->ShowGroup(4); // no such group: no name, no file
    EXPECT_EQ(groups->Label().Text(2), "___");
    EXPECT_EQ(groups->EntryList().GetCount(), 0);
}

TEST_F(ProgramGroupsTest, AnEmptySectionShowsOneUnnamedGroupThatIsNotWritten)
{
    groups->LoadGroups();
    EXPECT_EQ(PaneFixture::Items(groups->GroupList()), (Lines { "" }));
    EXPECT_EQ(Key(1), "(none)");
}

TEST_F(ProgramGroupsTest, TheButtonsStepWrapAddAndWiden)
{
    MakeThreeGroups();
    groups->LoadGroups();
    groups->show();
    OwnerDrawList& buttons = groups->Buttons();
    Click(&buttons, ButtonAt(GroupButton::Previous));
    EXPECT_EQ(groups->CurrentGroup(), 3);
    EXPECT_EQ(PaneFixture::Items(groups->EntryList()), (Lines { "C1|C:\\C\\C1.EXE" }));
    Click(&buttons, ButtonAt(GroupButton::Next));
    EXPECT_EQ(groups->CurrentGroup(), 1);
    Click(&buttons, ButtonAt(GroupButton::Next));
    EXPECT_EQ(groups->CurrentGroup(), 2);

    Click(&buttons, ButtonAt(GroupButton::Add));
    EXPECT_EQ(Key(4), "");
    EXPECT_FALSE(FileExists(4));
    EXPECT_EQ(groups->GroupList().GetCount(), 4);

    EXPECT_EQ(groups->width(), 150);
    Click(&buttons, ButtonAt(GroupButton::List));
    EXPECT_TRUE(groups->IsWide());
    EXPECT_EQ(groups->width(), 315);
    EXPECT_TRUE(groups->GroupList().isVisible());
}

TEST_F(ProgramGroupsTest, TheWindowFollowsThePaneAreaInBothLayouts)
{
    const int h = m - 10;
    groups->FollowPaneArea(QRect(100, 50, 800, 600));
    const int top = 50 + 2 * m + 5;
    const int H = 650 - m - 5 - top;
    EXPECT_EQ(groups->geometry(), QRect(900 - 150, top, 150, H));
    EXPECT_EQ(groups->GroupList().geometry().size(), QSize(0, 0));
    EXPECT_EQ(groups->Buttons().geometry(), QRect(10, 10, 120, 2 * m));
    EXPECT_EQ(groups->Label().geometry(), QRect(10, 2 * m + 10, 120, 2 * m));
    EXPECT_EQ(groups->EntryList().geometry(), QRect(10, 4 * h + 50, 120, H - 4 * h - 90));
    groups->ToggleLayout();
    EXPECT_EQ(groups->geometry(), QRect(900 - 315, top, 315, H));
    EXPECT_EQ(groups->GroupList().geometry(), QRect(10, 10, 160, H - 50));
    EXPECT_EQ(groups->Buttons().geometry(), QRect(170, 10, 120, 2 * m));
    EXPECT_EQ(groups->Label().geometry(), QRect(170, 2 * m + 10, 120, 2 * m));
    EXPECT_EQ(groups->EntryList().geometry(), QRect(170, 4 * h + 50, 120, H - 4 * h - 90));
}

TEST_F(ProgramGroupsTest, DraggingANameReordersTheGroupsAndTheirFiles)
{
    const struct {
        int from;
        int to;
        Lines names;
        Lines firstLines; // of PG0001..PG0003.LST
    } cases[] = {
        { 0, 2, { "B", "C", "A" }, { "B1|C:\\B\\B1.EXE", "C1|C:\\C\\C1.EXE", "A1|C:\\A\\A1.EXE" } },
        { 2, 0, { "C", "A", "B" }, { "C1|C:\\C\\C1.EXE", "A1|C:\\A\\A1.EXE", "B1|C:\\B\\B1.EXE" } },
        { 1, 1, { "A", "B", "C" }, { "A1|C:\\A\\A1.EXE", "B1|C:\\B\\B1.EXE", "C1|C:\\C\\C1.EXE" } },
    };
    for (const auto& c : cases) {
        MakeThreeGroups();
        ShowWide();
        Drag(groups->GroupList(), GroupAt(c.from), groups->GroupList(), GroupAt(c.to));
        EXPECT_EQ(PaneFixture::Items(groups->GroupList()), c.names) << c.from << c.to;
        EXPECT_EQ(ReadGroupNames(f.environment.profilePath), c.names) << c.from << c.to;
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(FileLines(n), (Lines { c.firstLines[n - 1] }))
                << c.from << c.to << " file " << n;
        EXPECT_FALSE(FileExists(c.to + 1, GroupFileName::Parked));
        // The dragged group was shown (the press chose it) and is shown again under its number.
        EXPECT_EQ(groups->CurrentGroup(), c.to + 1);
        EXPECT_EQ(PaneFixture::Items(groups->EntryList()), (Lines { c.firstLines[c.to] }));
        EXPECT_EQ(groups->Label().Text(2), c.names[c.to]);

        // A program dropped on the shown entries lands in the moved group's file alone.
        DropPaths(groups->EntryList(), { "C:\\T\\NEW.EXE" }, EntryAt(2), DragSourceKind::FileList);
        for (int n = 1; n <= 3; ++n) {
            Lines expected { c.firstLines[n - 1] };
            if (n == c.to + 1)
                expected.push_back("NEW|C:\\T\\NEW.EXE");
            EXPECT_EQ(FileLines(n), expected) << c.from << c.to << " file " << n;
        }
    }
}

TEST_F(ProgramGroupsTest, AReorderWhoseRenameFailsPutsEveryFileBack)
{
    MakeThreeGroups();
    ShowWide();
    // The second rename of dragging A onto C (PG0002.LST down to PG0001.LST) fails.
    groups->SetRenamer([](std::string_view from, std::string_view to) {
        if (from.ends_with("PG0002.LST") && to.ends_with("PG0001.LST"))
            return -1;
        return platform::RenameFile(from, to);
    });
    platform::ScopedModalAnswerer answers;
    Drag(groups->GroupList(), GroupAt(0), groups->GroupList(), GroupAt(2));
    EXPECT_EQ(answers.Texts(), (Lines { kUnsaved + "C:\\KORVA\\PG0002.LST" }));
    EXPECT_EQ(ReadGroupNames(f.environment.profilePath), (Lines { "A", "B", "C" }));
    EXPECT_EQ(PaneFixture::Items(groups->GroupList()), (Lines { "A", "B", "C" }));
    EXPECT_EQ(FileLines(1), (Lines { "A1|C:\\A\\A1.EXE" }));
    EXPECT_EQ(FileLines(2), (Lines { "B1|C:\\B\\B1.EXE" }));
    EXPECT_EQ(FileLines(3), (Lines { "C1|C:\\C\\C1.EXE" }));
    EXPECT_FALSE(FileExists(3, GroupFileName::Parked));
}

TEST_F(ProgramGroupsTest, GroupsWithoutFilesAreSkippedInAReorder)
{
    WriteNames({ "A", "B", "C" });
    WriteGroup(3, { "C1|C:\\C\\C1.EXE" });
    ShowWide();
    Drag(groups->GroupList(), GroupAt(2), groups->GroupList(), GroupAt(0));
    EXPECT_EQ(ReadGroupNames(f.environment.profilePath), (Lines { "C", "A", "B" }));
    EXPECT_EQ(FileLines(1), (Lines { "C1|C:\\C\\C1.EXE" }));
    EXPECT_FALSE(FileExists(2));
    EXPECT_FALSE(FileExists(3));
}

TEST_F(ProgramGroupsTest, DeletingAGroupRenumbersTheLaterOnesAndShowsTheOneThatFollowed)
{
    WriteNames({ "A", "B", "C", "D" });
    WriteGroup(1, { "A1|C:\\A\\A1.EXE" });
    WriteGroup(2, { "B1|C:\\B\\B1.EXE" });
    WriteGroup(3, { "C1|C:\\C\\C1.EXE" });
    WriteGroup(4, { "D1|C:\\D\\D1.EXE" });
    groups->LoadGroups();
    groups->GroupList().SetCurSel(1);
    groups->SendMessage(kDeleteGroupMessage);
    EXPECT_EQ(ReadGroupNames(f.environment.profilePath), (Lines { "A", "C", "D" }));
    EXPECT_EQ(Key(4), "(none)");
    EXPECT_EQ(FileLines(1), (Lines { "A1|C:\\A\\A1.EXE" }));
    EXPECT_EQ(FileLines(2), (Lines { "C1|C:\\C\\C1.EXE" }));
    EXPECT_EQ(FileLines(3), (Lines { "D1|C:\\D\\D1.EXE" }));
    EXPECT_FALSE(FileExists(4));
    EXPECT_EQ(groups->CurrentGroup(), 2);
    EXPECT_EQ(groups->Label().Text(2), "C");

    // A program dropped now lands in C's own file beside C's entries.
    groups->show();
    DropPaths(groups->EntryList(), { "C:\\T\\NEW.EXE" }, EntryAt(3), DragSourceKind::FileList);
    EXPECT_EQ(FileLines(2), (Lines { "C1|C:\\C\\C1.EXE", "NEW|C:\\T\\NEW.EXE" }));
    EXPECT_EQ(FileLines(3), (Lines { "D1|C:\\D\\D1.EXE" }));
}

TEST_F(
    ProgramGroupsTest, DeletingTheLastGroupShowsTheOneBeforeAndDeletingTheOnlyOneLeavesAnUnnamedOne)
{
    MakeThreeGroups();
    groups->LoadGroups();
    groups->GroupList().SetCurSel(2);
    groups->SendMessage(kDeleteGroupMessage);
    EXPECT_EQ(groups->CurrentGroup(), 2);
    EXPECT_EQ(PaneFixture::Items(groups->EntryList()), (Lines { "B1|C:\\B\\B1.EXE" }));
    groups->GroupList().SetCurSel(0);
    groups->SendMessage(kDeleteGroupMessage);
    groups->GroupList().SetCurSel(0);
    groups->SendMessage(kDeleteGroupMessage);
    EXPECT_EQ(PaneFixture::Items(groups->GroupList()), (Lines { "" }));
    EXPECT_EQ(Key(1), "(none)");
    EXPECT_EQ(groups->CurrentGroup(), 1);
    EXPECT_FALSE(FileExists(1));
}

TEST_F(ProgramGroupsTest, ADeletionWhoseRenameFailsChangesNothing)
{
    MakeThreeGroups();
    groups->LoadGroups();
    groups->SetRenamer([](std::string_view from, std::string_view to) {
        if (from.ends_with("PG0003.LST"))
            return -1;
        return platform::RenameFile(from, to);
    });
    groups->GroupList().SetCurSel(0);
    platform::ScopedModalAnswerer answers;
    groups->SendMessage(kDeleteGroupMessage);
    EXPECT_EQ(answers.Texts(), (Lines { kUnsaved + "C:\\KORVA\\PG0003.LST" }));
    EXPECT_EQ(ReadGroupNames(f.environment.profilePath), (Lines { "A", "B", "C" }));
    EXPECT_EQ(FileLines(1), (Lines { "A1|C:\\A\\A1.EXE" }));
    EXPECT_EQ(FileLines(2), (Lines { "B1|C:\\B\\B1.EXE" }));
    EXPECT_EQ(FileLines(3), (Lines { "C1|C:\\C\\C1.EXE" }));
    EXPECT_FALSE(FileExists(1, GroupFileName::Parked));
}

// Names that cannot be renumbered (the settings file was made read-only) leave the groups as
// they were, every file under its own name, instead of files moved under the old names; the
// settings file that could not be written is named.
TEST_F(ProgramGroupsTest, AReorderOrDeletionWhoseNamesCannotBeWrittenChangesNothing)
{
    const Lines names = { "A", "B", "C" };
    const Lines lines = { "A1|C:\\A\\A1.EXE", "B1|C:\\B\\B1.EXE", "C1|C:\\C\\C1.EXE" };
    for (bool deletion : { true, false }) {
        ::chmod(f.environment.profilePath.c_str(), 0644);
        MakeThreeGroups();
        ShowWide();
        const std::string before = ReadContents(f.environment.profilePath);
        ASSERT_EQ(::chmod(f.environment.profilePath.c_str(), 0444), 0);
        platform::ScopedModalAnswerer answers;
        if (deletion) {
            groups->GroupList().SetCurSel(0);
            groups->SendMessage(kDeleteGroupMessage);
        } else {
            Drag(groups->GroupList(), GroupAt(0), groups->GroupList(), GroupAt(2));
        }
        const char* what = deletion ? "deletion" : "reorder";
        ASSERT_EQ(answers.Texts().size(), 1u) << what;
        EXPECT_EQ(answers.Texts()[0].rfind(
                      platform::Cp932FromUtf8("設定ファイルに書き込めません。\n"), 0),
            0u)
            << what;
        EXPECT_EQ(ReadContents(f.environment.profilePath), before) << what;
        EXPECT_EQ(PaneFixture::Items(groups->GroupList()), names) << what;
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(FileLines(n), (Lines { lines[static_cast<std::size_t>(n - 1)] }))
                << what << " file " << n;
        EXPECT_FALSE(FileExists(1, GroupFileName::Parked)) << what;
        EXPECT_FALSE(FileExists(3, GroupFileName::Parked)) << what;
    }
}

// A group file that cannot be written is named in a message, by the long names of its folders,
// as is the group file of a user's program folder that no drive holds; nothing is written
// anywhere else then.
TEST_F(ProgramGroupsTest, AGroupFileThatCannotBeWrittenIsNamedInAMessage)
{
    WriteNames({ "A", "B" });
    f.home.AddFolder("C:/KORVA/PG0001.LST");
    ShowWide();
    platform::ScopedModalAnswerer answers;
    DropPaths(groups->EntryList(), { "C:\\APP\\EDIT.EXE" }, EntryAt(0), DragSourceKind::FileList);
    EXPECT_EQ(answers.Texts(), (Lines { kUnsaved + "C:\\KORVA\\PG0001.LST" }));
    DropPaths(groups->GroupList(), { "C:\\APP\\EDIT.EXE" }, GroupAt(0), DragSourceKind::FileList);
    EXPECT_EQ(answers.Texts().size(), 2u);

    f.environment.userProgramFolder.clear();
    DropPaths(groups->GroupList(), { "C:\\APP\\EDIT.EXE" }, GroupAt(1), DragSourceKind::FileList);
    ASSERT_EQ(answers.Texts().size(), 3u);
    EXPECT_EQ(answers.Texts()[2].rfind(kUnsaved + "PG0002.LST (", 0), 0u) << answers.Texts()[2];
    EXPECT_FALSE(FileExists(2));

    // A program folder with a long name is named by it, not by its alias.
    f.home.AddFolder("C:/Program groups/PG0001.LST");
    f.environment.userProgramFolder = "C:\\" + AliasOf("Program groups");
    DropPaths(groups->GroupList(), { "C:\\APP\\EDIT.EXE" }, GroupAt(0), DragSourceKind::FileList);
    ASSERT_EQ(answers.Texts().size(), 4u);
    EXPECT_EQ(answers.Texts()[3], kUnsaved + "C:\\Program groups\\PG0001.LST");
}

// A group file that exists but cannot be read (write-only to its owner) shows no entries; a
// program dropped on its name or on its empty entry list is refused with the message, and the
// entries in the file stay, instead of a file of the new entry alone. Run as an ordinary user,
// whom permissions stop.
TEST_F(ProgramGroupsTest, AGroupFileThatCannotBeReadIsNeverReplaced)
{
    MakeThreeGroups();
    const std::string folder = f.home.Native("C:/KORVA");
    const std::string file = f.home.Native("C:/KORVA/PG0001.LST");
    const std::string before = ReadContents(file);
    if (::geteuid() == 0) {
        ::chown(folder.c_str(), kOtherUser, kOtherUser);
        ::chown(file.c_str(), kOtherUser, kOtherUser);
    }
    ASSERT_EQ(::chmod(file.c_str(), 0200), 0);
    platform::ScopedModalAnswerer answers;
    {
        AsOtherUser other(f.home);
        if (!other.Usable())
            GTEST_SKIP() << "the folders above the temporary folder let no other user through";
        ShowWide();
        EXPECT_TRUE(PaneFixture::Items(groups->EntryList()).empty());
        DropPaths(
            groups->GroupList(), { "C:\\APP\\EDIT.EXE" }, GroupAt(0), DragSourceKind::FileList);
        DropPaths(
            groups->EntryList(), { "C:\\APP\\EDIT.EXE" }, EntryAt(0), DragSourceKind::FileList);
    }
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(answers.Texts(), (Lines(2, kUnsaved + "C:\\KORVA\\PG0001.LST")));
    EXPECT_EQ(ReadContents(file), before);
}

TEST_F(ProgramGroupsTest, ProgramsDroppedOnAGroupNameAreAppendedToItsFile)
{
    MakeThreeGroups();
    ShowWide();
    OwnerDrawList& list = groups->GroupList();
    // The fourth cell of a three-name list names group 4, which has no name yet.
    DropPaths(
        list, { "C:\\APP\\EDIT.EXE", "C:\\PIC\\A.BMP" }, GroupAt(3), DragSourceKind::FileList);
    EXPECT_EQ(FileLines(4), (Lines { "EDIT|C:\\APP\\EDIT.EXE" }));
    DropPaths(list, { "C:\\M\\VIEW.EXE" }, GroupAt(1), DragSourceKind::MenuEntry);
    EXPECT_EQ(FileLines(2), (Lines { "B1|C:\\B\\B1.EXE", "VIEW|C:\\M\\VIEW.EXE" }));
    EXPECT_EQ(f.environment.DragSource(), DragSourceKind::None);

    // Appended to the shown group's own file, the entry shows at once and a later save keeps it.
    DropPaths(list, { "C:\\APP\\MORE.EXE" }, GroupAt(0), DragSourceKind::FileList);
    EXPECT_EQ(PaneFixture::Items(groups->EntryList()),
        (Lines { "A1|C:\\A\\A1.EXE", "MORE|C:\\APP\\MORE.EXE" }));
    groups->SaveGroupFile();
    EXPECT_EQ(FileLines(1), (Lines { "A1|C:\\A\\A1.EXE", "MORE|C:\\APP\\MORE.EXE" }));
}

TEST_F(ProgramGroupsTest, AnEntryDraggedOntoAGroupNameMovesThereWithAFreshTitle)
{
    WriteNames({ "A", "B" });
    WriteGroup(1, { "My##View|C:\\V\\VIEW.EXE|-x|C:\\V", "A2|C:\\A\\A2.EXE" });
    ShowWide();
    Drag(groups->EntryList(), EntryAt(0), groups->GroupList(), GroupAt(1));
    EXPECT_EQ(FileLines(1), (Lines { "A2|C:\\A\\A2.EXE" }));
    EXPECT_EQ(FileLines(2), (Lines { "VIEW|C:\\V\\VIEW.EXE" }));
    EXPECT_EQ(PaneFixture::Items(groups->EntryList()), (Lines { "A2|C:\\A\\A2.EXE" }));

    // Onto its own group's name it moves to the end; onto a group whose file cannot be written
    // (a folder stands in its place) it stays where it was, and the target is named.
    WriteGroup(1, { "My##View|C:\\V\\VIEW.EXE|-x|C:\\V", "A2|C:\\A\\A2.EXE" });
    groups->LoadGroups();
    Drag(groups->EntryList(), EntryAt(0), groups->GroupList(), GroupAt(0));
    EXPECT_EQ(FileLines(1), (Lines { "A2|C:\\A\\A2.EXE", "VIEW|C:\\V\\VIEW.EXE" }));
    std::filesystem::remove(f.home.Native("C:/KORVA/PG0002.LST"));
    f.home.AddFolder("C:/KORVA/PG0002.LST");
    platform::ScopedModalAnswerer answers;
    Drag(groups->EntryList(), EntryAt(0), groups->GroupList(), GroupAt(1));
    EXPECT_EQ(answers.Texts(), (Lines { kUnsaved + "C:\\KORVA\\PG0002.LST" }));
    EXPECT_EQ(FileLines(1), (Lines { "A2|C:\\A\\A2.EXE", "VIEW|C:\\V\\VIEW.EXE" }));
    EXPECT_EQ(PaneFixture::Items(groups->EntryList()),
        (Lines { "A2|C:\\A\\A2.EXE", "VIEW|C:\\V\\VIEW.EXE" }));
}

TEST_F(ProgramGroupsTest, DropsOnTheEntryList)
{
    WriteNames({ "A" });
    WriteGroup(1, { "VIEW|C:\\V\\VIEW.EXE", "B|C:\\B\\B.EXE", "C|C:\\C\\C.EXE" });
    ShowWide();
    OwnerDrawList& entries = groups->EntryList();
    {
        platform::ScopedProgramStartRecorder recorder;
        DropPaths(entries, { "C:\\PIC\\A.BMP" }, EntryAt(0), DragSourceKind::FileList);
        DropPaths(entries, { "C:\\PIC\\A.BMP" }, EntryAt(4), DragSourceKind::FileList);
        EXPECT_EQ(recorder.Lines(), (Lines { "C:\\V\\VIEW.EXE C:\\PIC\\A.BMP" }));
        EXPECT_EQ(entries.GetCount(), 3);
    }
    DropPaths(entries, { "C:\\T\\NEW.BAT" }, EntryAt(4), DragSourceKind::FileList);
    DropPaths(entries, { "C:\\M\\MENU.EXE" }, EntryAt(0),
        DragSourceKind::MenuEntry); // on an entry: nothing
    DropPaths(entries, { "C:\\M\\MENU.EXE" }, EntryAt(5), DragSourceKind::MenuEntry);
    const Lines expected { "VIEW|C:\\V\\VIEW.EXE", "B|C:\\B\\B.EXE", "C|C:\\C\\C.EXE",
        "NEW|C:\\T\\NEW.BAT", "MENU|C:\\M\\MENU.EXE" };
    EXPECT_EQ(PaneFixture::Items(entries), expected);
    EXPECT_EQ(FileLines(1), expected);

    // An entry dragged within the list moves before the one dropped on.
    Drag(entries, EntryAt(0), entries, EntryAt(2));
    EXPECT_EQ(FileLines(1)[0], "B|C:\\B\\B.EXE");
    EXPECT_EQ(FileLines(1)[1], "VIEW|C:\\V\\VIEW.EXE");
}

TEST_F(ProgramGroupsTest, ADoubleClickStartsAnEntryWithoutFile)
{
    WriteNames({ "A" });
    WriteGroup(1, { "VIEW|C:\\V\\VIEW.EXE|-n" });
    ShowWide();
    platform::ScopedProgramStartRecorder recorder;
    Press(&groups->EntryList(), EntryAt(0));
    SendMouse(&groups->EntryList(), QEvent::MouseButtonDblClick, EntryAt(0));
    EXPECT_EQ(recorder.Lines(), (Lines { "C:\\V\\VIEW.EXE -n" }));
}

TEST_F(ProgramGroupsTest, RightPressesRenameGroupsAndEditEntries)
{
    MakeThreeGroups();
    ShowWide();
    {
        platform::ScopedModalAnswerer answer(
            { { .button = platform::IDOK, .typed = { { kNameEditId, "Viewers" } } } });
        Press(&groups->GroupList(), GroupAt(1), Qt::RightButton);
        ASSERT_EQ(answer.Questions().size(), 1u);
        EXPECT_EQ(answer.Questions()[0].edits.at(kNameEditId), "B");
    }
    EXPECT_EQ(Key(2), "Viewers");
    EXPECT_EQ(PaneFixture::Items(groups->GroupList()), (Lines { "A", "Viewers", "C" }));
    {
        platform::ScopedModalAnswerer answer(
            { { .button = platform::IDCANCEL, .typed = { { kNameEditId, "X" } } } });
        Press(&groups->GroupList(), GroupAt(0), Qt::RightButton);
    }
    EXPECT_EQ(Key(1), "A");

    groups->ShowGroup(1);
    {
        platform::ScopedModalAnswerer answer(
            { { .button = platform::IDOK, .typed = { { kEntryParametersId, "-a %F" } } } });
        Press(&groups->EntryList(), EntryAt(0), Qt::RightButton);
    }
    EXPECT_EQ(FileLines(1), (Lines { "A1|C:\\A\\A1.EXE|-a##%F|" }));
}

TEST_F(ProgramGroupsTest, TheDelButtonsDeleteRemovesTheCurrentEntryAndSaves)
{
    WriteNames({ "A" });
    WriteGroup(1, { "A1|C:\\A\\A1.EXE", "A2|C:\\A\\A2.EXE" });
    groups->LoadGroups();
    groups->SendMessage(kDeleteGroupEntryMessage); // nothing current
    EXPECT_EQ(FileLines(1).size(), 2u);
    groups->EntryList().SetCurSel(0);
    groups->SendMessage(kDeleteGroupEntryMessage);
    EXPECT_EQ(FileLines(1), (Lines { "A2|C:\\A\\A2.EXE" }));
}

// Group files that an earlier version wrote beside the installed program (the program folder
// C:\PROG here, the user's program folder C:\KORVA): a group whose file the user's folder lacks is
// read from there; a change goes to the user's folder alone, and the program folder is never
// written.
class InstalledGroupsTest : public ProgramGroupsTest {
protected:
    void SetUp() override
    {
        ProgramGroupsTest::SetUp();
        f.environment.programFolder = "C:\\PROG";
        f.home.AddFolder("C:/PROG");
    }

    void WriteInstalled(int n, const Lines& lines) { WriteGroup(n, lines, "C:/PROG"); }

    // The names, bytes and times of the program folder's files.
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> Installed()
    {
        std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
        for (const auto& entry : std::filesystem::directory_iterator(f.home.Native("C:/PROG"))) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path().filename().string()]
                = { std::string(std::istreambuf_iterator<char>(in), {}), entry.last_write_time() };
        }
        return files;
    }

    // What group n shows.
    Lines Shown(int n)
    {
        groups->ShowGroup(n);
        return PaneFixture::Items(groups->EntryList());
    }
};

TEST_F(InstalledGroupsTest, AGroupFileOfTheProgramFolderIsShownUntilItChanges)
{
    WriteNames({ "A", "B", "C" });
    WriteInstalled(1, { "A1|C:\\A\\A1.EXE", "A2|C:\\A\\A2.EXE" });
    WriteInstalled(2, { "OLD|C:\\B\\OLD.EXE" });
    WriteInstalled(3, { "C1|C:\\C\\C1.EXE" });
    WriteGroup(2, { "B1|C:\\B\\B1.EXE" });
    const auto installed = Installed();
    ShowWide();
    EXPECT_EQ(PaneFixture::Items(groups->EntryList()),
        (Lines { "A1|C:\\A\\A1.EXE", "A2|C:\\A\\A2.EXE" }));
    EXPECT_EQ(Shown(2), (Lines { "B1|C:\\B\\B1.EXE" })) << "the user's own file comes first";
    EXPECT_EQ(Shown(3), (Lines { "C1|C:\\C\\C1.EXE" }));
    EXPECT_FALSE(FileExists(1));
    EXPECT_FALSE(FileExists(3));

    // An entry deleted from group 1 and a program dropped on the name of group 3: each group's
    // entries as they were, changed, in the user's folder.
    groups->ShowGroup(1);
    groups->EntryList().SetCurSel(0);
    groups->SendMessage(kDeleteGroupEntryMessage);
    EXPECT_EQ(FileLines(1), (Lines { "A2|C:\\A\\A2.EXE" }));
    EXPECT_EQ(Shown(1), (Lines { "A2|C:\\A\\A2.EXE" }));
    DropPaths(groups->GroupList(), { "C:\\APP\\EDIT.EXE" }, GroupAt(2), DragSourceKind::FileList);
    EXPECT_EQ(FileLines(3), (Lines { "C1|C:\\C\\C1.EXE", "EDIT|C:\\APP\\EDIT.EXE" }));
    EXPECT_EQ(Shown(3), (Lines { "C1|C:\\C\\C1.EXE", "EDIT|C:\\APP\\EDIT.EXE" }));
    EXPECT_EQ(FileLines(2), (Lines { "B1|C:\\B\\B1.EXE" }));
    EXPECT_EQ(Installed(), installed);
}

// A deletion or a reorder moves the groups read from the program folder with their numbers:
// each number shows its new group's entries, never the program folder's file of the group that
// held the number before, and a group added later at a freed number is empty.
TEST_F(InstalledGroupsTest, RenumberedGroupsKeepTheirEntries)
{
    enum class Change { DeleteFirst, MoveFirstToLast, MoveLastToFirst };
    const struct {
        Change change;
        Lines names;
        std::vector<Lines> shown; // groups 1, 2, ...
    } cases[] = {
        { Change::DeleteFirst, { "B", "C" }, { { "B1|C:\\B\\B1.EXE" }, {} } },
        { Change::MoveFirstToLast, { "B", "C", "A" },
            { { "B1|C:\\B\\B1.EXE" }, {}, { "A1|C:\\A\\A1.EXE" } } },
        { Change::MoveLastToFirst, { "C", "A", "B" },
            { {}, { "A1|C:\\A\\A1.EXE" }, { "B1|C:\\B\\B1.EXE" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.change));
        for (int n = 1; n <= 4; ++n) {
            std::filesystem::remove(f.home.Native("C:/KORVA/PG000" + std::to_string(n) + ".LST"));
            std::filesystem::remove(f.home.Native("C:/PROG/PG000" + std::to_string(n) + ".LST"));
            f.environment.DeleteProfileKey(kGroupSection, GroupKey(n));
        }
        // Group C has no file anywhere.
        WriteNames({ "A", "B", "C" });
        WriteInstalled(1, { "A1|C:\\A\\A1.EXE" });
        WriteInstalled(2, { "B1|C:\\B\\B1.EXE" });
        const auto installed = Installed();
        ShowWide();
        switch (c.change) {
        case Change::DeleteFirst:
            groups->GroupList().SetCurSel(0);
            groups->SendMessage(kDeleteGroupMessage);
            break;
        case Change::MoveFirstToLast:
            Drag(groups->GroupList(), GroupAt(0), groups->GroupList(), GroupAt(2));
            break;
        case Change::MoveLastToFirst:
            Drag(groups->GroupList(), GroupAt(2), groups->GroupList(), GroupAt(0));
            break;
        }
        EXPECT_EQ(ReadGroupNames(f.environment.profilePath), c.names);
        for (std::size_t n = 1; n <= c.shown.size(); ++n)
            EXPECT_EQ(Shown(static_cast<int>(n)), c.shown[n - 1]) << "group " << n;
        groups->PressButton(GroupButton::Add);
        const int added = static_cast<int>(c.names.size()) + 1;
        EXPECT_EQ(Shown(added), Lines {}) << "group " << added;
        EXPECT_EQ(Installed(), installed);
    }
}

TEST_F(ProgramGroupsTest, PaintsTheBackgroundInsideAThreePixelFrame)
{
    f.environment.SetColour(ColourRole::Background, platform::Rgb(0, 0, 255));
    f.environment.SetColour(ColourRole::Border, platform::Rgb(255, 0, 0));
    groups->LoadGroups();
    const QImage image = groups->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int h = image.height();
    for (int ring = 0; ring < 3; ++ring) {
        EXPECT_EQ(image.pixel(ring, h - 10), qRgb(255, 0, 0)) << ring;
        EXPECT_EQ(image.pixel(149 - ring, h - 10), qRgb(255, 0, 0)) << ring;
    }
    EXPECT_EQ(image.pixel(3, h - 10), qRgb(0, 0, 255));
}

} // namespace
