// The whole program headless: the application object starts on a temporary KORVA home with a
// drive table of fixture folders and builds the real main frame; the tests then browse as a user
// would, with mouse events on the real lists, and check the panes' lists, the label texts and
// the trees.
#include "app/CMainFrame.h"

#include "app/CAboutDlg.h"
#include "app/CKorvaApp.h"
#include "app/MainMenu.h"
#include "dialogs/NameDialog.h"
#include "model/FileEntry.h"
#include "panes/ChangeFolder.h"
#include "panes/ChoicePopup.h"
#include "platform/ColourDialog.h"
#include "platform/Dialog.h"
#include "platform/DosFs.h"
#include "platform/FontDialog.h"
#include "platform/Profile.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"
#include "support/AliasOf.h"
#include "support/ListInput.h"
#include "support/TempKorvaHome.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Names = std::vector<std::string>;

// A point inside item `index` of a list, `dx` pixels from the left of its cell (in a file list
// the first 20 pixels are the selection square).
QPoint ItemPoint(OwnerDrawList& list, int index, int dx = -1)
{
    const platform::Rect cell = list.Geometry().ItemRect(index, list.GetTopIndex());
    const int x = dx < 0 ? (cell.left + cell.right) / 2 : cell.left + dx;
    return { x, (cell.top + cell.bottom) / 2 };
}

void ClickItem(OwnerDrawList& list, int index, int dx = -1)
{
    const QPoint at = ItemPoint(list, index, dx);
    SendMouse(&list, QEvent::MouseButtonPress, at);
    SendMouse(&list, QEvent::MouseButtonRelease, at);
    QCoreApplication::processEvents();
}

void DoubleClickItem(OwnerDrawList& list, int index)
{
    const QPoint at = ItemPoint(list, index);
    SendMouse(&list, QEvent::MouseButtonPress, at);
    SendMouse(&list, QEvent::MouseButtonRelease, at);
    SendMouse(&list, QEvent::MouseButtonDblClick, at);
    SendMouse(&list, QEvent::MouseButtonRelease, at);
    QCoreApplication::processEvents();
}

// The folder as the label shows it: shortened or padded to 28 columns.
std::string Shown(std::string folder)
{
    folder.resize(28, ' ');
    return folder;
}

int IndexOfText(OwnerDrawList& list, std::string_view text)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetText(i) == text)
            return i;
    return -1;
}

int IndexOfName(OwnerDrawList& list, std::string_view name)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (ParseEntry(list.GetText(i)).FileName() == name)
            return i;
    return -1;
}

Names FileNames(OwnerDrawList& list)
{
    Names names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(ParseEntry(list.GetText(i)).FileName());
    return names;
}

// A started program: drive C: (with the program folder C:\KORVA) and drive D: with a small
// tree; the current folder is D:\WORK when the program starts.
class MainFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string program = home.AddFolder("C:/KORVA");
        setenv("KORVA_PROGRAM_DIR", program.c_str(), 1);
        home.AddFolder("C:/PHOTOS");
        home.AddDrive('D');
        home.AddFolder("D:/OTHER");
        home.AddFolder("D:/WORK/ALPHA");
        home.AddFolder("D:/WORK/BETA/INNER");
        home.AddFile("D:/WORK/BETA/IN.TXT");
        home.AddFile("D:/WORK/NOTES.TXT", FixtureFile().Size(100));
        home.AddFile("D:/WORK/A long picture name.bmp", FixtureFile().Size(2000));
        ASSERT_EQ(platform::SetCurrentFolder("D:\\WORK"), 0);
        ASSERT_EQ(platform::SetCurrentDrive(4), 0);
        Start();
    }

    // Starts the program anew, reading the settings file as a start does.
    void Start()
    {
        app.reset();
        platform::ForgetProfileCache();
        app = std::make_unique<CKorvaApp>();
        app->InitInstance();
        frame = dynamic_cast<CMainFrame*>(app->MainWindow());
        ASSERT_NE(frame, nullptr);
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        app.reset();
        platform::ForgetProfileCache();
    }

    FilePane& Pane(int n) { return frame->Pane(n); }
    FolderTree& Tree(int n) { return frame->Tree(n).Tree(); }

    // The paths of a tree's entries, the current one marked with "*".
    Names TreePaths(int n)
    {
        Names paths;
        FolderTree& tree = Tree(n);
        for (int i = 0; i < tree.GetCount(); ++i) {
            const std::string item = tree.GetText(i);
            paths.push_back(std::string(FolderTreeModel::PathOf(item))
                + (FolderTreeModel::IsCurrent(item) ? "*" : ""));
        }
        return paths;
    }

    TempKorvaHome home;
    std::unique_ptr<CKorvaApp> app;
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameTest, StartsWithPaneOneOnTheCurrentFolderAndPaneTwoEmpty)
{
    EXPECT_EQ(app->GetResizeState(), ResizeState::Sized);
    EXPECT_EQ(frame->windowTitle(), platform::FromCp932(app->MainWindowTitle()));
    EXPECT_EQ(Pane(1).PaneNumber(), 1);
    EXPECT_EQ(Pane(2).PaneNumber(), 2);
    EXPECT_EQ(frame->Tree(1).Number(), 1);
    EXPECT_EQ(frame->Tree(2).Number(), 2);

    EXPECT_EQ(Pane(1).Folder(), "D:\\WORK");
    EXPECT_EQ(FileNames(Pane(1).FileList()),
        (Names { "..", "ALPHA", "BETA", AliasOf("A long picture name.bmp"), "NOTES.TXT" }));
    EXPECT_EQ(Pane(1).LabelText(2), Shown("D:\\WORK"));
    EXPECT_EQ(Pane(1).LabelText(1).size(), 5u) << Pane(1).LabelText(1);
    EXPECT_EQ(TreePaths(1),
        (Names { "D:", "D:\\OTHER", "D:\\WORK*", "D:\\WORK\\ALPHA", "D:\\WORK\\BETA" }));
    EXPECT_TRUE(Pane(1).FileList().isVisible());

    EXPECT_EQ(Pane(2).FileList().GetCount(), 0);
    EXPECT_EQ(Tree(2).GetCount(), 0);
    EXPECT_EQ(Pane(2).LabelText(2), "");
}

// The first size fits the screen's available area with room for a window manager's frame: the
// offscreen screen is 800 x 600, as a 1600 x 1200 screen is at a scale factor of 2, and smaller
// than the 860 x 640 the frame asks for.
TEST_F(MainFrameTest, TheFirstSizeFitsTheAvailableAreaOfTheScreen)
{
    const QRect area = frame->screen()->availableGeometry();
    ASSERT_LT(area.width(), 860);
    EXPECT_LE(frame->width() + 16, area.width());
    EXPECT_LE(frame->height() + 48, area.height());
    EXPECT_GT(frame->width(), area.width() / 2);
}

TEST_F(MainFrameTest, BrowsingByFolderParentDriveAndNavigationButtons)
{
    OwnerDrawList& list = Pane(1).FileList();
    ClickItem(list, IndexOfName(list, "BETA"), 60);
    EXPECT_EQ(Pane(1).Folder(), "D:\\WORK\\BETA");
    EXPECT_EQ(FileNames(list), (Names { "..", "INNER", "IN.TXT" }));
    EXPECT_EQ(Pane(1).LabelText(2), Shown("D:\\WORK\\BETA"));
    EXPECT_EQ(TreePaths(1),
        (Names { "D:", "D:\\OTHER", "D:\\WORK", "D:\\WORK\\ALPHA", "D:\\WORK\\BETA*",
            "D:\\WORK\\BETA\\INNER" }));

    ClickItem(list, IndexOfName(list, ".."), 60);
    EXPECT_EQ(Pane(1).Folder(), "D:\\WORK");
    EXPECT_EQ(ParseEntry(list.GetText(list.GetCaretIndex())).FileName(), "BETA")
        << "the caret is back on the folder just left";

    // The drive list: C: opens its current folder (its root).
    OwnerDrawList& drives = Pane(1).DriveList();
    ClickItem(drives, IndexOfText(drives, "3/C:"));
    EXPECT_EQ(Pane(1).Folder(), "C:");
    EXPECT_EQ(TreePaths(1).front(), "C:*");
    EXPECT_NE(IndexOfName(list, "PHOTOS"), -1);

    // Navigation buttons: 1 the root of the drive, 2 the parent.
    ChangeFolder(Pane(1), "D:\\WORK\\BETA\\INNER");
    OwnerDrawList& navigation = Pane(1).NavigationList();
    ClickItem(navigation, 2);
    EXPECT_EQ(Pane(1).Folder(), "D:\\WORK\\BETA");
    ClickItem(navigation, 1);
    EXPECT_EQ(Pane(1).Folder(), "D:");
    EXPECT_EQ(TreePaths(1), (Names { "D:*", "D:\\OTHER", "D:\\WORK" }));
    EXPECT_EQ(Pane(1).LabelText(2), Shown("D:"));

    EXPECT_EQ(Tree(2).GetCount(), 0) << "the other screen's tree did not follow";
}

TEST_F(MainFrameTest, TreeClickAndDoubleClickWorkOnTheirOwnScreenRow)
{
    FolderTree& tree = Tree(1);
    // A click on BETA opens it in the tree only; the pane stays.
    ASSERT_EQ(TreePaths(1)[4], "D:\\WORK\\BETA");
    ClickItem(tree, 4);
    EXPECT_EQ(Pane(1).Folder(), "D:\\WORK");
    EXPECT_NE(std::find(TreePaths(1).begin(), TreePaths(1).end(), "D:\\WORK\\BETA\\INNER"),
        TreePaths(1).end());

    // A double click opens the folder in pane 1.
    DoubleClickItem(tree, 3); // D:\WORK\ALPHA
    EXPECT_EQ(Pane(1).Folder(), "D:\\WORK\\ALPHA");
    EXPECT_EQ(FileNames(Pane(1).FileList()), (Names { ".." }));
    EXPECT_EQ(TreePaths(1),
        (Names { "D:", "D:\\OTHER", "D:\\WORK", "D:\\WORK\\ALPHA*", "D:\\WORK\\BETA" }));

    // A double click on the drive opens its root.
    DoubleClickItem(tree, 0);
    EXPECT_EQ(Pane(1).Folder(), "D:");

    // Screen 2: a folder opened in pane 2 shows in tree 2, and tree 2 opens in pane 2.
    ChangeFolder(Pane(2), "D:\\OTHER");
    EXPECT_EQ(TreePaths(2), (Names { "D:", "D:\\OTHER*", "D:\\WORK" }));
    DoubleClickItem(Tree(2), 2);
    EXPECT_EQ(Pane(2).Folder(), "D:\\WORK");
    EXPECT_EQ(Pane(1).Folder(), "D:") << "pane 1 stays";
}

TEST_F(MainFrameTest, NextScreenButtonCyclesFromTheStartState)
{
    const int h = frame->Splitter().height();
    EXPECT_EQ(frame->ScreenMode(), 0);
    EXPECT_EQ(frame->RowHeight(0), std::min(400, h)) << "the ideal heights at the start";
    EXPECT_EQ(frame->RowHeight(0) + frame->RowHeight(1), h);
    EXPECT_EQ(frame->ColumnWidth(0), 200);
    EXPECT_EQ(frame->ColumnWidth(1), frame->Splitter().width() - 200 - 4) << "beside a 4-pixel bar";

    struct Step {
        int mode, row0, row1;
    };
    const Step steps[] = { { 1, h, 0 }, { 2, h / 2, h / 2 }, { 3, 0, h }, { 1, h, 0 } };
    QAction* next = frame->Action(kCmdNextScreenMode);
    ASSERT_NE(next, nullptr);
    for (const Step& s : steps) {
        next->trigger();
        EXPECT_EQ(frame->ScreenMode(), s.mode);
        EXPECT_EQ(frame->RowHeight(0), s.row0) << "mode " << s.mode;
        EXPECT_EQ(frame->RowHeight(1), s.row1) << "mode " << s.mode;
        EXPECT_EQ(frame->PaneView(1).height(), s.row0);
        EXPECT_EQ(frame->TreeView(2).height(), s.row1);
    }
    // The menu's screen commands set their modes directly.
    frame->Action(kCmdScreen2)->trigger();
    EXPECT_EQ(frame->ScreenMode(), 3);
    frame->Action(kCmdBothScreens)->trigger();
    EXPECT_EQ(frame->ScreenMode(), 2);
    frame->Action(kCmdScreen1)->trigger();
    EXPECT_EQ(frame->ScreenMode(), 1);
}

TEST_F(MainFrameTest, BothScreensOnAnOddSplitterHeightGiveEqualRows)
{
    frame->SetScreenMode(kScreenBoth);
    for (int extra = 0; extra < 2; ++extra) {
        frame->resize(frame->width(), 601 + extra);
        QCoreApplication::processEvents();
        const int h = frame->Splitter().height();
        EXPECT_EQ(frame->RowHeight(0), h / 2);
        EXPECT_EQ(frame->RowHeight(1), h / 2) << "splitter height " << h;
        EXPECT_EQ(frame->PaneView(2).geometry().bottom() + 1, h / 2 * 2)
            << "an odd pixel stays the splitter's";
    }
    // A resized window keeps showing the screen the user chose.
    frame->SetScreenMode(kScreenSecond);
    frame->resize(frame->width(), 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->RowHeight(0), 0);
    EXPECT_EQ(frame->RowHeight(1), frame->Splitter().height());
}

TEST_F(MainFrameTest, DraggingTheBarMovesTheSplitOfBothRows)
{
    frame->SetScreenMode(kScreenBoth);
    QWidget* splitter = &frame->Splitter();
    // The presses go to the window under the pointer, the bar, in its own coordinates.
    auto drag = [&](QPoint from, QPoint to) {
        QWidget* bar = splitter->childAt(from);
        ASSERT_NE(bar, nullptr);
        SendMouse(bar, QEvent::MouseButtonPress, bar->mapFrom(splitter, from));
        SendMouse(bar, QEvent::MouseMove, bar->mapFrom(splitter, to));
        SendMouse(bar, QEvent::MouseButtonRelease, bar->mapFrom(splitter, to));
    };
    drag({ 201, 50 }, { 261, 80 });
    EXPECT_EQ(frame->ColumnWidth(0), 260);
    for (int row : { 1, 2 }) {
        EXPECT_EQ(frame->TreeView(row).width(), 260);
        EXPECT_EQ(frame->PaneView(row).x(), 264);
        EXPECT_EQ(frame->PaneView(row).width(), splitter->width() - 264);
    }
    // The split stays within the splitter however far the bar is dragged.
    drag({ 261, 50 }, { 5000, 80 });
    EXPECT_EQ(frame->ColumnWidth(0), splitter->width() - 4);
    EXPECT_EQ(frame->ColumnWidth(1), 0);
    frame->MoveColumnSplit(-30);
    EXPECT_EQ(frame->ColumnWidth(0), 0);
}

// The split cursor belongs to the bar alone: the trees, the lists and the panel of both screens
// beneath the splitter keep their own cursors.
TEST_F(MainFrameTest, OnlyTheBarShowsTheSplitCursor)
{
    frame->SetScreenMode(kScreenBoth);
    QWidget* splitter = &frame->Splitter();
    QWidget* bar = splitter->childAt(frame->ColumnWidth(0) + 1, 50);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitHCursor);
    EXPECT_NE(splitter->cursor().shape(), Qt::SplitHCursor);
    int views = 0;
    for (int row : { 1, 2 }) {
        for (QWidget* view : { static_cast<QWidget*>(&frame->TreeView(row)),
                 static_cast<QWidget*>(&frame->PaneView(row)) }) {
            ++views;
            EXPECT_NE(view->cursor().shape(), Qt::SplitHCursor);
            for (QWidget* child : view->findChildren<QWidget*>())
                EXPECT_NE(child->cursor().shape(), Qt::SplitHCursor)
                    << child->metaObject()->className() << " of screen " << row;
        }
    }
    EXPECT_EQ(views, 4);
    EXPECT_NE(Pane(1).FileList().cursor().shape(), Qt::SplitHCursor);
}

TEST_F(MainFrameTest, ChangedColoursShowInTheTreeAtOnce)
{
    // A pixel of the name of the tree's current folder ("WORK" at depth 1: x 45 on).
    FolderTree& tree = Tree(1);
    const int row = 2;
    auto folderPixels = [&](QRgb colour) {
        const QImage image = tree.grab().toImage();
        int count = 0;
        for (int y = row * 18; y < row * 18 + 18; ++y)
            for (int x = 45; x < 90; ++x)
                count += image.pixel(x, y) == colour ? 1 : 0;
        return count;
    };
    ASSERT_EQ(TreePaths(1)[row], "D:\\WORK*");
    EXPECT_GT(folderPixels(qRgb(0, 0, 128)), 0) << "the folder colour of the first start";
    app->SetColour(ColourRole::Folder, platform::Rgb(200, 0, 0));
    app->SetColour(ColourRole::Background, platform::Rgb(255, 255, 224));
    frame->RedrawAll();
    EXPECT_EQ(folderPixels(qRgb(0, 0, 128)), 0);
    EXPECT_GT(folderPixels(qRgb(200, 0, 0)), 0);
    EXPECT_GT(folderPixels(qRgb(255, 255, 224)), 0);
}

TEST_F(MainFrameTest, RedisplayReadsBothPanesAgain)
{
    ChangeFolder(Pane(2), "D:\\OTHER");
    home.AddFile("D:/WORK/NEW.TXT");
    home.AddFile("D:/OTHER/NEW2.TXT");
    frame->Action(kCmdRedisplay)->trigger();
    EXPECT_NE(IndexOfName(Pane(1).FileList(), "NEW.TXT"), -1);
    EXPECT_NE(IndexOfName(Pane(2).FileList(), "NEW2.TXT"), -1);
}

TEST_F(MainFrameTest, FunctionKeySixMovesThroughTheShownPanes)
{
    frame->SetScreenMode(kScreenBoth);
    frame->SetActiveView(FrameView::Tree1);
    const FrameView forward[]
        = { FrameView::Pane1, FrameView::Tree2, FrameView::Pane2, FrameView::Tree1 };
    for (FrameView expected : forward) {
        frame->Action(kCmdNextPane)->trigger();
        EXPECT_EQ(frame->ActiveView(), expected);
    }
    frame->Action(kCmdPreviousPane)->trigger();
    EXPECT_EQ(frame->ActiveView(), FrameView::Pane2);

    // With only the first screen shown, the second row is passed over.
    frame->SetScreenMode(kScreenFirst);
    frame->SetActiveView(FrameView::Pane1);
    frame->Action(kCmdNextPane)->trigger();
    EXPECT_EQ(frame->ActiveView(), FrameView::Tree1);
    EXPECT_EQ(frame->Action(kCmdNextPane)->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(frame->Action(kCmdPreviousPane)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F6));
}

TEST_F(MainFrameTest, MenuShowsTheTextsWithTheirMnemonics)
{
    Names titles;
    for (QAction* action : frame->MenuBar()->actions())
        titles.push_back(action->text().toStdString());
    EXPECT_EQ(titles,
        (Names { "表示(&V)", "ＯＳ(&S)", "オプション(&O)", "ヘルプ(&H)", "登録アプリ(&A)" }));

    Names view;
    for (QAction* action : frame->MenuBar()->actions()[0]->menu()->actions())
        view.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_EQ(view,
        (Names { "ツールバー(&T)", "ステータス バー(&S)", "メニュー変更(&M)", "再表示(&R)",
            "第１画面", "第２画面", "両画面", "-" }));
    EXPECT_EQ(frame->Action(kCmdAbout)->text().toStdString(), "バージョン情報(&A)...");
    // The resource form: "(", 0x1E, the letter, 0x1F, the kana, ")".
    EXPECT_EQ(MenuText(kCmdToolbar), platform::Cp932FromUtf8("ツールバー(\x1ET\x1Fﾊ)"));
}

TEST_F(MainFrameTest, ToolbarHasTenButtonsInFiveGroups)
{
    QToolBar* bar = frame->ToolBar();
    Names layout;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator()) {
            layout.push_back("|");
            continue;
        }
        QWidget* button = bar->widgetForAction(action);
        EXPECT_EQ(button->size(), QSize(50, 20));
        EXPECT_FALSE(action->icon().isNull());
        layout.push_back("b");
    }
    EXPECT_EQ(layout,
        (Names { "b", "b", "b", "|", "|", "b", "b", "|", "|", "b", "b", "b", "|", "|", "b", "|",
            "|", "b" }));
    EXPECT_EQ(bar->actions()[2], frame->Action(kCmdNextScreenMode));
    EXPECT_EQ(bar->actions().back(), frame->Action(kCmdProgramGroups));

    // Hiding the toolbar and the status bar gives their room to the splitter.
    const int before = frame->Splitter().height();
    frame->Action(kCmdToolbar)->trigger();
    frame->Action(kCmdStatusBar)->trigger();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_GT(frame->Splitter().height(), before);
    frame->Action(kCmdToolbar)->trigger();
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(MainFrameTest, StatusBarShowsTheLongNameOfTheCaretEntry)
{
    EXPECT_EQ(frame->StatusText(0), CKorvaApp::IdleText()) << "the caret is on \"..\"";
    OwnerDrawList& list = Pane(1).FileList();
    // A press on the selection square moves the caret with a selection change.
    ClickItem(list, IndexOfName(list, AliasOf("A long picture name.bmp")), 5);
    EXPECT_EQ(frame->StatusText(0), "A long picture name.bmp");
    for (int n = 1; n < 5; ++n)
        EXPECT_EQ(frame->StatusText(n), "");
}

// While TAVREN makes the videos of a screen, the status bar's pane of that screen says which
// video of how many it is on.
TEST_F(MainFrameTest, StatusBarShowsTheSampleMakersProgressOfEachScreen)
{
    const std::string progress = platform::Cp932FromUtf8("ﾋﾞﾃﾞｵ 2/5");
    frame->SampleWorkOf(Pane(1)).showMakerProgress(progress);
    EXPECT_EQ(frame->StatusText(1), progress);
    EXPECT_EQ(frame->StatusText(2), "");
    frame->SampleWorkOf(Pane(2)).showMakerProgress(progress);
    EXPECT_EQ(frame->StatusText(2), progress);
    frame->SampleWorkOf(Pane(1)).showMakerProgress({});
    EXPECT_EQ(frame->StatusText(1), "");
    EXPECT_EQ(frame->StatusText(2), progress);
}

TEST_F(MainFrameTest, AboutBoxShowsTheProgramTitle)
{
    std::string title;
    std::string caption;
    platform::ScopedModalAnswerer answer([&](const platform::ModalQuestion& question) {
        title = question.dialog->ItemText(CAboutDlg::kTitleId);
        caption = question.caption;
        return platform::IDOK;
    });
    frame->Action(kCmdAbout)->trigger();
    EXPECT_EQ(title, CKorvaApp::ApplicationTitle());
    EXPECT_EQ(caption, platform::Cp932FromUtf8("バージョン情報"));
}

TEST_F(MainFrameTest, CloseRequestFromAPaneClosesTheMainWindow)
{
    ASSERT_TRUE(frame->isVisible());
    Pane(2).SendMessage(kPaneCloseMainMessage, 0, 0);
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(MainFrameTest, AGuardOfRunningWorkKeepsTheMainWindowOpen)
{
    int asked = 0;
    bool allow = false;
    ScopedCloseGuard guard(app->GetCloseGuards(), [&] {
        ++asked;
        return allow;
    });
    Pane(1).SendMessage(kPaneCloseMainMessage, 0, 0);
    EXPECT_TRUE(frame->isVisible());
    allow = true;
    // Nor while a dialog or a sample run holds the dialog-open flag.
    app->SetDialogOpen(true);
    frame->close();
    EXPECT_TRUE(frame->isVisible());
    app->SetDialogOpen(false);
    frame->close();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(asked, 2);
}

TEST_F(MainFrameTest, RestartAsksTheWindowsAndStartsKorvaOnlyWhenTheyMayClose)
{
    const std::string korva = home.AddFile("C:/KORVA/korva");
    ::chmod(korva.c_str(), 0755);
    bool copying = true;
    ScopedCloseGuard guard(app->GetCloseGuards(), [&] { return !copying; });
    platform::ScopedProgramStartRecorder recorder;
    frame->OnCommand(kCmdRestartSystem);
    EXPECT_TRUE(recorder.Lines().empty());
    EXPECT_TRUE(frame->isVisible());

    copying = false;
    frame->OnCommand(kCmdRestartSystem);
    ASSERT_EQ(recorder.Commands().size(), 1u);
    EXPECT_EQ(recorder.Commands()[0].program, korva);
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(MainFrameTest, AColourChosenInThePopupShowsInTheTreeAndIsKept)
{
    frame->OnCommand(kCmdColours);
    ChoicePopup& popup = *Pane(1).Popup(2);
    ASSERT_TRUE(popup.IsShown());
    platform::ScopedModalAnswerer answerer([](const platform::ModalQuestion& question) {
        platform::SetDialogColour(question, platform::Rgb(200, 0, 0));
        return platform::IDOK;
    });
    popup.ChoiceList().SetCurSel(static_cast<int>(ColourRole::Folder));
    popup.SendMessage(kListNotifyMessage, kChoiceListId, kNotifySelChange << 16);

    EXPECT_EQ(answerer.Questions().size(), 1u);
    EXPECT_FALSE(popup.IsShown());
    EXPECT_EQ(app->Colour(ColourRole::Folder), platform::Rgb(200, 0, 0));
    EXPECT_EQ(app->GetProfileString("Color", "DirText", ""), "000000200");
    const QImage image = Tree(1).grab().toImage();
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x)
            red = image.pixel(x, y) == qRgb(200, 0, 0);
    EXPECT_TRUE(red);
}

// A font chosen in one pane's popup lays out every list of both screens, both trees and the
// program-group window for the new font, and so does the next start; tree rows grow with the
// file font where its letters are taller than 18 pixels.
TEST_F(MainFrameTest, AFontChangeLaysOutEveryListAndBothTreesAlsoAfterARestart)
{
    ChangeFolder(Pane(2), "D:\\OTHER");
    auto choose = [&](FilePane& pane, FontRole role, int points) {
        ChoicePopup& popup = *pane.Popup(2);
        popup.OpenChoice(kChoiceFonts);
        platform::ScopedModalAnswerer answerer([points](const platform::ModalQuestion& question) {
            EXPECT_TRUE(platform::SetDialogFont(question, QStringLiteral("IPAGothic"), points));
            return platform::IDOK;
        });
        popup.ChoiceList().SetCurSel(static_cast<int>(role));
        popup.SendMessage(kListNotifyMessage, kChoiceListId, kNotifySelChange << 16);
        ASSERT_EQ(answerer.Questions().size(), 1u);
    };
    auto checkRows = [&](const char* when) {
        const int fileRow = std::abs(app->FontRecord(FontRole::File).height) + 2;
        const int treeRow = std::max(18, app->FileFont().Metrics().height);
        const int menuRow = app->MenuRowHeight();
        for (int row : { 1, 2 }) {
            EXPECT_EQ(frame->Pane(row).FileList().ItemHeight(), fileRow) << when << " " << row;
            EXPECT_EQ(frame->Pane(row).CommandList().ItemHeight(), menuRow) << when << " " << row;
            EXPECT_EQ(frame->Pane(row).NavigationList().ItemHeight(), menuRow) << when;
            EXPECT_EQ(frame->Tree(row).Tree().ItemHeight(), treeRow) << when << " " << row;
        }
        EXPECT_EQ(frame->ProgramGroupsWindow().Buttons().ItemHeight(), menuRow) << when;
        EXPECT_EQ(frame->ProgramGroupsWindow().GroupList().ItemHeight(), menuRow) << when;
    };
    const int treeRow = Tree(1).ItemHeight();
    EXPECT_EQ(treeRow, 18);

    choose(Pane(1), FontRole::File, 18);
    EXPECT_EQ(app->FontRecord(FontRole::File).height, -24);
    EXPECT_GT(app->FileFont().Metrics().height, 18);
    checkRows("after the file font");
    EXPECT_GT(Tree(2).ItemHeight(), treeRow);

    choose(Pane(2), FontRole::LargeMenu, 14);
    EXPECT_GT(app->MenuRowHeight(), 23);
    checkRows("after the large menu font");

    // The next start reads the fonts and makes its rows for them.
    ASSERT_NO_FATAL_FAILURE(Start());
    ChangeFolder(Pane(2), "D:\\OTHER");
    EXPECT_EQ(app->FontRecord(FontRole::File).height, -24);
    checkRows("after a restart");
}

TEST_F(MainFrameTest, TheSampleFolderCommandGivesBothPanesTheNewFolder)
{
    platform::ScopedModalAnswerer answerer({ { platform::IDOK, { { kNameEditId, "C:\\CDS" } } } });
    frame->OnCommand(kCmdSampleFolder);
    EXPECT_EQ(app->SampleFolder(), "C:\\CDS");
    EXPECT_EQ(Pane(1).FileList().sampleFolder, "C:\\CDS");
    EXPECT_EQ(Pane(2).FileList().sampleFolder, "C:\\CDS");
    EXPECT_EQ(app->GetProfileString("Directry", "CDSVPass", ""), "C:\\CDS");
}

} // namespace

namespace {

TEST_F(MainFrameTest, PopupCommandsReachThePaneOfTheActiveView)
{
    frame->SetScreenMode(kScreenBoth);
    // From a tree view, even the second row's: file pane 1.
    frame->SetActiveView(FrameView::Tree2);
    ASSERT_NE(Pane(1).Popup(2), nullptr);
    ASSERT_NE(Pane(2).Popup(2), nullptr);
    frame->Action(kCmdColours)->trigger();
    EXPECT_TRUE(Pane(1).Popup(2)->IsShown());
    EXPECT_EQ(Pane(1).Popup(2)->CurrentSet(), kChoiceColours);
    EXPECT_FALSE(Pane(2).Popup(2)->IsShown());

    // From the second pane view: its own pane.
    frame->SetActiveView(FrameView::Pane2);
    frame->Action(kCmdFonts)->trigger();
    EXPECT_TRUE(Pane(2).Popup(2)->IsShown());
    EXPECT_EQ(Pane(2).Popup(2)->CurrentSet(), kChoiceFonts);

    // The manuals open popup 1; a second choice of the command hides it again.
    frame->SetActiveView(FrameView::Pane1);
    frame->Action(kCmdManuals)->trigger();
    EXPECT_TRUE(Pane(1).Popup(1)->IsShown());
    EXPECT_EQ(Pane(1).Popup(1)->CurrentSet(), kChoiceManuals);
    frame->Action(kCmdManuals)->trigger();
    EXPECT_FALSE(Pane(1).Popup(1)->IsShown());
}

TEST_F(MainFrameTest, MenuFormToggleRebuildsBothCommandLists)
{
    const int full = Pane(1).CommandList().GetCount();
    frame->Action(kCmdToggleMenuForm)->trigger();
    EXPECT_EQ(app->MenuDispMode(), 2);
    EXPECT_EQ(Pane(1).CommandList().GetCount(), 22);
    EXPECT_EQ(Pane(2).CommandList().GetCount(), 22);
    frame->Action(kCmdToggleMenuForm)->trigger();
    EXPECT_EQ(app->MenuDispMode(), 3);
    EXPECT_EQ(Pane(1).CommandList().GetCount(), full);
}

TEST_F(MainFrameTest, TheProgramGroupsCommandTogglesTheGroupWindowBesideThePaneArea)
{
    app->WriteProfileString("Application", "PG0001", "Tools");
    ProgramGroups& groups = frame->ProgramGroupsWindow();
    EXPECT_FALSE(groups.isVisible()) << "made hidden with the frame";
    frame->OnCommand(kCmdProgramGroups);
    EXPECT_TRUE(groups.isVisible());
    EXPECT_TRUE(frame->ProgramGroupsShown());
    EXPECT_EQ(groups.Label().Text(2), "Tools");
    const QRect area(frame->Splitter().mapToGlobal(QPoint(0, 0)), frame->Splitter().size());
    const int m = app->MenuRowHeight();
    EXPECT_EQ(groups.geometry().right(), area.right());
    EXPECT_EQ(groups.geometry().top(), area.top() + 2 * m + 5);

    // It follows a size change of the frame, and a move.
    frame->resize(frame->width() + 40, frame->height() + 30);
    QCoreApplication::processEvents();
    const QRect resized(frame->Splitter().mapToGlobal(QPoint(0, 0)), frame->Splitter().size());
    EXPECT_EQ(groups.geometry().right(), resized.right());
    EXPECT_EQ(groups.geometry().bottom() + 1, resized.bottom() + 1 - m - 5);

    frame->OnCommand(kCmdProgramGroups);
    EXPECT_FALSE(groups.isVisible());
    EXPECT_FALSE(frame->ProgramGroupsShown());
}

} // namespace
