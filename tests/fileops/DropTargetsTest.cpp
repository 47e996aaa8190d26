#include "fileops/DropTargets.h"

#include "fileops/ConfirmCopyLoopControl.h"
#include "model/FileEntry.h"
#include "panes/ChangeFolder.h"
#include "panes/DelButton.h"
#include "panes/FilePane.h"
#include "panes/InfoLabel.h"
#include "panes/TreeFrame.h"
#include "platform/DropFiles.h"
#include "platform/ModalAnswerer.h"
#include "platform/Text.h"
#include "support/ListInput.h"
#include "support/PaneFixture.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The engine's control of the program without a copy window, keeping when the window would be
// shown and hidden.
class WatchedControl : public ConfirmCopyLoopControl {
public:
    using ConfirmCopyLoopControl::ConfirmCopyLoopControl;
    void ShowProgressWindow(bool shown) override
    {
        shows.push_back(shown);
        ConfirmCopyLoopControl::ShowProgressWindow(shown);
    }
    std::vector<bool> shows;
};

// A pane host that hands the drops to the file operations, as the application's wiring does,
// and records the rest.
struct DropHost : RecordingPaneHost {
    void DropOnFileList(FilePane& pane, platform::MemoryHandle drop) override
    {
        WatchedControl control(pane.Environment(), &pane, nullptr);
        ::DropOnFileList(pane, drop, control, windows);
        shows.insert(shows.end(), control.shows.begin(), control.shows.end());
    }
    void DropOnLabel(FilePane& pane, platform::MemoryHandle drop) override
    {
        WatchedControl control(pane.Environment(), &pane, nullptr);
        ::DropOnLabel(pane, drop, control, windows);
        shows.insert(shows.end(), control.shows.begin(), control.shows.end());
    }
    void DropOnTree(TreeFrame& tree, platform::MemoryHandle drop) override
    {
        WatchedControl control(tree.Tree().Environment(), &tree, nullptr);
        ::DropOnTree(tree, drop, control, windows);
        shows.insert(shows.end(), control.shows.begin(), control.shows.end());
    }
    void DropOnDelete(FilePane& pane, platform::MemoryHandle drop) override
    {
        ::DropOnDelete(pane, drop, windows);
    }

    DropWindows windows;
    std::vector<bool> shows;
};

// Two panes side by side and a tree below them in one top window (within the 800 x 600 screen), on
// real files, with drags from one list to another window synthesised as the window system delivers
// them.
class DropTargetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.home.AddFolder("C:/SRC");
        f.home.AddFolder("C:/DST");
    }

    void Build()
    {
        top.setGeometry(0, 0, 800, 600);
        for (int n = 1; n <= 2; ++n) {
            auto* pane = new FilePane(f.environment, host, &top);
            pane->SetPaneNumber(n);
            pane->setGeometry((n - 1) * 400, 0, 395, 420);
            panes.push_back(pane);
        }
        tree = new TreeFrame(f.environment, host, &top);
        tree->SetNumber(1);
        tree->setGeometry(0, 425, 300, 175);
        host.windows = { { panes[0], panes[1] }, { tree } };
        top.show();
        QApplication::processEvents();
        for (FilePane* pane : panes)
            pane->LayoutPane(PaneLayout::Full);
        ChangeFolder(*panes[0], "C:\\SRC");
        ChangeFolder(*panes[1], "C:\\DST");
        tree->Tree().ShowPath("C:\\DST");
        QApplication::processEvents();
    }

    FilePane& Pane(int n) { return *panes[static_cast<std::size_t>(n - 1)]; }

    // A point on tree entry `index`.
    QPoint OnTreeEntry(int index)
    {
        return { 60, index * kFolderTreeItemHeight + kFolderTreeItemHeight / 2 };
    }

    // Presses on item `item` of `from` (its selection stays) and releases over `to` at `local`,
    // the mouse pointer there, then lets the posted drop be handled.
    void Drag(OwnerDrawList& from, int item, QWidget& to, QPoint local)
    {
        ASSERT_GE(item, 0);
        const QPoint global = to.mapToGlobal(local);
        SendMouse(&from, QEvent::MouseButtonPress, PaneFixture::OnName(from, item));
        QCursor::setPos(global);
        SendMouse(&from, QEvent::MouseMove, from.mapFromGlobal(global));
        SendMouse(&from, QEvent::MouseButtonRelease, from.mapFromGlobal(global));
        QApplication::processEvents();
    }
    void DragFile(int pane, const std::string& name, QWidget& to, QPoint local)
    {
        OwnerDrawList& list = Pane(pane).FileList();
        Drag(list, PaneFixture::IndexOf(list, name), to, local);
    }
    // A point below the last entry of a file list.
    static QPoint BelowLastItem(OwnerDrawList& list)
    {
        const platform::Rect rect = list.Geometry().ItemRect(list.GetCount() - 1, 0);
        return { rect.left + 40, rect.bottom + list.ItemHeight() / 2 };
    }

    bool Exists(const std::string& fixturePath)
    {
        return std::filesystem::exists(f.home.Native(fixturePath));
    }

    // The question texts in UTF-8, one line each joined by "|".
    static Names Questions(const platform::ScopedModalAnswerer& answers)
    {
        Names texts;
        for (const platform::ModalQuestion& q : answers.Questions()) {
            std::string text = platform::Utf8FromCp932(q.text);
            std::replace(text.begin(), text.end(), '\n', '|');
            texts.push_back(text);
        }
        return texts;
    }

    PaneFixture f;
    DropHost host;
    platform::Window top;
    std::vector<FilePane*> panes;
    TreeFrame* tree = nullptr;
};

TEST_F(DropTargetsTest, TheMouseIsWhereTheDragWasReleased)
{
    f.home.AddFile("C:/SRC/A.TXT");
    Build();
    const QPoint global = Pane(2).FileList().mapToGlobal(QPoint(30, 40));
    QCursor::setPos(global);
    EXPECT_EQ(QCursor::pos(), global) << "the platform plug-in cannot place the pointer";
}

TEST_F(DropTargetsTest, ADropOnAFolderOfTheOtherPaneCopiesIntoItAndCancelMovesTheFile)
{
    f.home.AddFile("C:/SRC/A.TXT", FixtureFile().Content("a"));
    f.home.AddFolder("C:/DST/SUB");
    Build();
    OwnerDrawList& target = Pane(2).FileList();
    platform::ScopedModalAnswerer answers({ { platform::IDOK }, { platform::IDCANCEL } });
    DragFile(1, "A.TXT", target, PaneFixture::OnName(target, PaneFixture::IndexOf(target, "SUB")));

    EXPECT_EQ(Questions(answers),
        (Names { "ファイルをコピーします。|    C:\\SRC\\A.TXT|--->C:\\DST\\SUB",
            "送り元を残しますか？||" }));
    EXPECT_TRUE(Exists("C:/DST/SUB/A.TXT"));
    EXPECT_FALSE(Exists("C:/SRC/A.TXT"));
    EXPECT_EQ(host.shows, (std::vector<bool> { true, false }));
    EXPECT_EQ(f.environment.DragSource(), DragSourceKind::None);
    // Both panes are re-read: the source pane no longer lists the moved file.
    EXPECT_EQ(PaneFixture::Names(Pane(1).FileList()), (Names { ".." }));
    EXPECT_EQ(PaneFixture::Names(target), (Names { "..", "SUB" }));
}

TEST_F(DropTargetsTest, TheEntryUnderThePointerTellsTheDestination)
{
    f.home.AddFile("C:/SRC/A.TXT", FixtureFile().Content("a"));
    f.home.AddFile("C:/DST/OLD.TXT");
    Build();
    OwnerDrawList& target = Pane(2).FileList();
    struct Case {
        const char* what;
        QPoint at;
        const char* arrived;
    };
    const Case cases[] = {
        { "a file entry: the list's folder",
            PaneFixture::OnName(target, PaneFixture::IndexOf(target, "OLD.TXT")), "C:/DST/A.TXT" },
        { "the parent entry: the parent folder", PaneFixture::OnName(target, 0), "C:/A.TXT" },
    };
    for (const Case& c : cases) {
        platform::ScopedModalAnswerer answers; // OK, and OK: the sources stay
        DragFile(1, "A.TXT", target, c.at);
        EXPECT_EQ(answers.Questions().size(), 2u) << c.what;
        EXPECT_TRUE(Exists(c.arrived)) << c.what;
        EXPECT_TRUE(Exists("C:/SRC/A.TXT")) << c.what;
    }
    // Below the last entry: the list's folder; Cancel at the first question copies nothing.
    std::filesystem::remove(f.home.Native("C:/DST/A.TXT"));
    platform::ScopedModalAnswerer answers({ { platform::IDCANCEL } });
    DragFile(1, "A.TXT", target, BelowLastItem(target));
    EXPECT_EQ(
        Questions(answers), (Names { "ファイルをコピーします。|    C:\\SRC\\A.TXT|--->C:\\DST" }));
    EXPECT_FALSE(Exists("C:/DST/A.TXT"));
    EXPECT_TRUE(host.shows.size() == 4u); // shown and hidden for the two copies only
    EXPECT_EQ(f.environment.DragSource(), DragSourceKind::None);
}

TEST_F(DropTargetsTest, ADropBackWhereTheFilesAreIsRefusedWithARead)
{
    f.home.AddFile("C:/SRC/A.TXT");
    f.home.AddFile("C:/SRC/B.TXT");
    f.home.AddFolder("C:/SRC/SUB");
    Build();
    ChangeFolder(Pane(2), "C:\\SRC");
    OwnerDrawList& list = Pane(1).FileList();
    OwnerDrawList& other = Pane(2).FileList();
    platform::ScopedModalAnswerer answers;
    struct Case {
        const char* what;
        const char* dragged;
        OwnerDrawList& onto;
        QPoint at;
        FilePane& reread;
    };
    const Case cases[] = {
        { "below the last entry of its own list", "A.TXT", list, BelowLastItem(list), Pane(1) },
        { "onto a file of its own folder", "A.TXT", list,
            PaneFixture::OnName(list, PaneFixture::IndexOf(list, "B.TXT")), Pane(1) },
        { "onto a file of its folder in the other pane", "A.TXT", other,
            PaneFixture::OnName(other, PaneFixture::IndexOf(other, "B.TXT")), Pane(2) },
        { "a folder onto itself in the other pane", "SUB", other,
            PaneFixture::OnName(other, PaneFixture::IndexOf(other, "SUB")), Pane(2) },
    };
    int made = 0;
    for (const Case& c : cases) {
        const std::string added = "NEW" + std::to_string(++made) + ".TXT";
        f.home.AddFile("C:/SRC/" + added); // listed only after a re-read
        DragFile(1, c.dragged, c.onto, c.at);
        EXPECT_NE(PaneFixture::IndexOf(c.reread.FileList(), added), -1) << c.what;
        EXPECT_EQ(f.environment.DragSource(), DragSourceKind::None) << c.what;
    }
    EXPECT_TRUE(answers.Questions().empty());
    EXPECT_TRUE(Exists("C:/SRC/A.TXT"));
    EXPECT_FALSE(Exists("C:/SRC/SUB/SUB"));
}

TEST_F(DropTargetsTest, PathsLongerThanAHundredCharactersArriveWhole)
{
    std::string folder = "C:/SRC";
    for (int level = 0; level < 12; ++level)
        folder += "/LEVEL" + std::to_string(10 + level);
    f.home.AddFile(folder + "/DEEP.TXT", FixtureFile().Content("deep"));
    Build();
    std::string dos = folder;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    ChangeFolder(Pane(1), dos);
    ASSERT_GT(dos.size() + 9, 100u);
    OwnerDrawList& target = Pane(2).FileList();
    platform::ScopedModalAnswerer answers({ { platform::IDOK }, { platform::IDCANCEL } });
    DragFile(1, "DEEP.TXT", target, BelowLastItem(target));
    EXPECT_TRUE(Exists("C:/DST/DEEP.TXT"));
    EXPECT_FALSE(Exists(folder + "/DEEP.TXT"));
    EXPECT_TRUE(Exists(folder)); // nothing shorter was taken for the path
}

TEST_F(DropTargetsTest, DropsOfOtherProgramsAndOfProgramEntriesCopyAndDeleteNothing)
{
    f.home.AddFile("C:/SRC/A.TXT");
    Build();
    platform::ScopedModalAnswerer answers;
    const std::vector<platform::Window*> targets
        = { &Pane(2).FileList(), Pane(2).Label(), &Pane(2).DeleteButton(), &tree->Tree() };
    for (platform::Window* target : targets) {
        f.environment.SetDragSource(DragSourceKind::None);
        QCursor::setPos(target->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(
            target->PostDropFiles(target->mapToGlobal(QPoint(10, 10)), "C:\\SRC", { "A.TXT" }));
        QApplication::processEvents();
    }
    // Nor are entries of the program windows copied onto a list or a tree.
    for (platform::Window* target : { targets[0], targets[3] }) {
        f.environment.SetDragSource(DragSourceKind::MenuEntry);
        QCursor::setPos(target->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(
            target->PostDropFiles(target->mapToGlobal(QPoint(10, 10)), "C:\\SRC", { "A.TXT" }));
        QApplication::processEvents();
    }
    EXPECT_TRUE(answers.Questions().empty());
    EXPECT_TRUE(Exists("C:/SRC/A.TXT"));
    EXPECT_FALSE(Exists("C:/DST/A.TXT"));
    EXPECT_EQ(f.environment.DragSource(), DragSourceKind::None);
}

TEST_F(DropTargetsTest, TheLabelCopiesIntoItsPanesFolderAndCancelMovesBoth)
{
    f.home.AddFile("C:/SRC/A.TXT");
    f.home.AddFile("C:/SRC/B.TXT");
    Build();
    OwnerDrawList& list = Pane(1).FileList();
    list.SetSel(PaneFixture::IndexOf(list, "A.TXT"), true);
    list.SetSel(PaneFixture::IndexOf(list, "B.TXT"), true);
    InfoLabel& label = *Pane(2).Label();
    ASSERT_TRUE(label.isVisible());
    platform::ScopedModalAnswerer answers({ { platform::IDCANCEL } });
    Drag(list, PaneFixture::IndexOf(list, "A.TXT"), label, QPoint(80, 5));

    EXPECT_EQ(Questions(answers), (Names { "送り元を残しますか？||" }));
    EXPECT_TRUE(Exists("C:/DST/A.TXT"));
    EXPECT_TRUE(Exists("C:/DST/B.TXT"));
    EXPECT_FALSE(Exists("C:/SRC/A.TXT"));
    EXPECT_FALSE(Exists("C:/SRC/B.TXT"));
    EXPECT_EQ(PaneFixture::Names(Pane(2).FileList()), (Names { "..", "A.TXT", "B.TXT" }));
    EXPECT_EQ(host.shows, (std::vector<bool> { true, false })) << "the copy window while it copies";

    // An extension-menu entry dropped on a label does nothing.
    answers.Clear();
    f.environment.SetDragSource(DragSourceKind::MenuEntry);
    ASSERT_TRUE(label.PostDropFiles(label.mapToGlobal(QPoint(80, 5)), "C:\\DST", { "A.TXT" }));
    QApplication::processEvents();
    EXPECT_TRUE(answers.Questions().empty());
    EXPECT_TRUE(Exists("C:/DST/A.TXT"));
    EXPECT_EQ(f.environment.DragSource(), DragSourceKind::None);
}

TEST_F(DropTargetsTest, TheTreeCopiesIntoTheEntryUnderThePointerAndShowsNewFolders)
{
    f.home.AddFolder("C:/SRC/PICS");
    f.home.AddFile("C:/SRC/PICS/P.BMP");
    Build();
    FolderTree& folders = tree->Tree();
    // C:, DST, KORVA, SRC: the tree shows the drive's folders with DST open.
    const int dst = 1;
    ASSERT_EQ(FolderTreeModel::PathOf(folders.GetText(dst)), "C:\\DST");
    platform::ScopedModalAnswerer answers({ { platform::IDCANCEL } });
    DragFile(1, "PICS", folders, OnTreeEntry(dst));

    EXPECT_EQ(Questions(answers), (Names { "送り元を残しますか？||" }));
    EXPECT_TRUE(Exists("C:/DST/PICS/P.BMP"));
    EXPECT_FALSE(Exists("C:/SRC/PICS"));
    EXPECT_EQ(host.shows, (std::vector<bool> { true, false })) << "the copy window while it copies";
    // The tree and the pane showing C:\DST are re-read; so is the source pane.
    EXPECT_EQ(FolderTreeModel::PathOf(folders.GetText(dst + 1)), "C:\\DST\\PICS");
    EXPECT_EQ(PaneFixture::Names(Pane(2).FileList()), (Names { "..", "PICS" }));
    EXPECT_EQ(PaneFixture::Names(Pane(1).FileList()), (Names { ".." }));

    // Onto its own entry, onto the entry of its folder and below the last entry: nothing.
    answers.Clear();
    ChangeFolder(Pane(1), "C:\\DST");
    DragFile(1, "PICS", folders, OnTreeEntry(dst + 1));
    DragFile(1, "PICS", folders, OnTreeEntry(dst));
    DragFile(1, "PICS", folders, OnTreeEntry(folders.GetCount() + 1));
    EXPECT_TRUE(answers.Questions().empty());
    EXPECT_TRUE(Exists("C:/DST/PICS/P.BMP"));
    EXPECT_EQ(f.environment.DragSource(), DragSourceKind::None);
}

TEST_F(DropTargetsTest, DelAsksOnceForSeveralAndDeletesOnlyAfterOk)
{
    f.home.AddFile("C:/SRC/A.TXT");
    f.home.AddFile("C:/SRC/B.TXT");
    f.home.AddFile("C:/SRC/C.TXT");
    Build();
    OwnerDrawList& list = Pane(1).FileList();
    for (const char* name : { "A.TXT", "B.TXT", "C.TXT" })
        list.SetSel(PaneFixture::IndexOf(list, name), true);
    DelButton& del = Pane(2).DeleteButton();
    {
        platform::ScopedModalAnswerer answers({ { platform::IDCANCEL } });
        Drag(list, PaneFixture::IndexOf(list, "A.TXT"), del, QPoint(10, 10));
        EXPECT_EQ(Questions(answers),
            (Names { "ファイルを消しますか？|ごみ箱へ移します：~/.local/share/"
                     "Trash|C:\\SRC\\A.TXT...." }));
    }
    EXPECT_TRUE(Exists("C:/SRC/A.TXT"));
    EXPECT_EQ(list.GetSelCount(), 3) << "not re-read after Cancel";
    {
        platform::ScopedModalAnswerer answers;
        Drag(list, PaneFixture::IndexOf(list, "A.TXT"), del, QPoint(10, 10));
        EXPECT_EQ(answers.Questions().size(), 1u);
    }
    for (const char* name : { "A.TXT", "B.TXT", "C.TXT" })
        EXPECT_FALSE(Exists(std::string("C:/SRC/") + name)) << name;
    EXPECT_EQ(PaneFixture::Names(list), (Names { ".." })); // the source pane re-read
    EXPECT_EQ(f.environment.DragSource(), DragSourceKind::None);
}

TEST_F(DropTargetsTest, DelDeletesAFolderDraggedFromTheTreeAfterTheFolderQuestion)
{
    f.home.AddFile("C:/DST/OLD/X.TXT");
    Build();
    FolderTree& folders = tree->Tree();
    folders.ShowPath("C:\\DST\\OLD");
    const int old = 2;
    ASSERT_EQ(FolderTreeModel::PathOf(folders.GetText(old)), "C:\\DST\\OLD");
    platform::ScopedModalAnswerer answers;
    const QPoint global = Pane(1).DeleteButton().mapToGlobal(QPoint(10, 10));
    SendMouse(&folders, QEvent::MouseButtonPress, OnTreeEntry(old));
    QCursor::setPos(global);
    SendMouse(&folders, QEvent::MouseMove, folders.mapFromGlobal(global));
    SendMouse(&folders, QEvent::MouseButtonRelease, folders.mapFromGlobal(global));
    QApplication::processEvents();
    EXPECT_EQ(Questions(answers),
        (Names { "フォルダーを消しますか？|ごみ箱へ移します：~/.local/share/Trash|C:\\DST\\OLD" }));
    EXPECT_FALSE(Exists("C:/DST/OLD"));
    EXPECT_EQ(PaneFixture::Names(Pane(2).FileList()), (Names { ".." }));
}

TEST_F(DropTargetsTest, ProgramEntriesOnDelGoToTheirWindowsThroughThePane)
{
    f.home.AddFile("C:/SRC/A.EXE");
    Build();
    DelButton& del = Pane(1).DeleteButton();
    platform::ScopedModalAnswerer answers;
    for (const DragSourceKind kind :
        { DragSourceKind::GroupEntry, DragSourceKind::MenuEntry, DragSourceKind::LauncherPage }) {
        f.environment.SetDragSource(kind);
        ASSERT_TRUE(del.PostDropFiles(del.mapToGlobal(QPoint(5, 5)), "C:\\SRC", { "A.EXE" }));
        QApplication::processEvents();
        EXPECT_EQ(f.environment.DragSource(), DragSourceKind::None);
    }
    using Message = RecordingPaneHost::FrameMessage;
    EXPECT_EQ(host.frameMessages,
        (std::vector<Message> { { kPaneProgramGroupsMessage, 0 }, { kPaneExtensionMenuMessage, 0 },
            { kPaneProgramGroups2Message, 0 } }));
    EXPECT_TRUE(answers.Questions().empty());
    EXPECT_TRUE(Exists("C:/SRC/A.EXE"));
}

} // namespace
