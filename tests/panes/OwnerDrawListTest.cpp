// The owner-drawn list as a widget: presses, the hot rect, drags and their drop blocks, the
// messages to the parent, keys, scrolling, and reading and writing its lines. Mouse input is
// delivered to the real widget as the window system would deliver it.
#include "panes/OwnerDrawList.h"

#include "model/FileEntry.h"
#include "panes/FilePane.h"
#include "platform/Bitmap.h"
#include "platform/DropFiles.h"
#include "platform/MemoryBlock.h"
#include "platform/ModalAnswerer.h"
#include "resources/Resources.h"
#include "support/FileSizeLimit.h"
#include "support/ListInput.h"
#include "support/TempKorvaHome.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using platform::LParam;
using platform::WParam;

namespace {

// A list of program entries that drags as `drag`; file lists use the pane's kFileListStyle.
constexpr ListStyle ProgramListStyle(DragSourceKind drag)
{
    return { .drawing = DrawingStyle::ProgramItem,
        .frame = FrameStyle::Bevel,
        .drag = drag,
        .cell = { 120, 45 } };
}

// Lists of plain lines that drag as program-group entries.
constexpr ListStyle kLinesStyle {
    .drawing = DrawingStyle::TextButton,
    .frame = FrameStyle::Bevel,
    .drag = DragSourceKind::GroupEntry,
    .cell = { 120, 45 },
};

void Key(QWidget* widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

std::string FileLine(const std::string& name, std::uint8_t attributes = 0x20)
{
    EntrySource source;
    source.name = name;
    source.attributes = attributes;
    source.size = 1234;
    return MakeEntry(source);
}

FixtureFile Content(const std::string& content)
{
    FixtureFile file;
    file.content = content;
    return file;
}

std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// A pane-like window holding a file list (text mode cells of 160 x 25, three columns of four
// rows, hot rect on the icon square), a window that accepts dropped files and one that does
// not.
class FileListTest : public testing::Test {
protected:
    void SetUp() override
    {
        top.setGeometry(40, 40, 700, 300);
        list = new OwnerDrawList(environment, kFileListStyle);
        list->Create(&top, 300, ListVariant::MultipleSelection);
        list->setGeometry(0, 0, 480, 100);
        list->SetGeometry(160, 25);
        list->SetHotRect(1, 0, 0, 20, 25);
        list->Data().folder = "C:\\WORK";
        for (int i = 0; i < 10; ++i)
            list->Add(FileLine("FILE" + std::to_string(i) + ".BMP"));
        list->show();
        acceptor = new RecordingWindow(&top);
        acceptor->setGeometry(500, 0, 150, 100);
        acceptor->DragAcceptFiles(true);
        acceptor->show();
        refuser = new RecordingWindow(&top);
        refuser->setGeometry(500, 150, 150, 100);
        refuser->show();
        top.show();
        QCoreApplication::processEvents();
    }

    // A press at `from` in the list and a release over `to` in the top window's coordinates,
    // with one move in between.
    void Drag(QPoint from, QPoint toInTop)
    {
        Press(list, from);
        const QPoint to = list->mapFromGlobal(top.mapToGlobal(toInTop));
        SendMouse(list, QEvent::MouseMove, to, Qt::LeftButton);
        Release(list, to);
        QCoreApplication::processEvents();
    }

    // The centre of the name part (outside the hot rect) and of the icon square of an item.
    static QPoint NameOf(int index) { return { (index / 4) * 160 + 80, (index % 4) * 25 + 12 }; }
    static QPoint IconOf(int index) { return { (index / 4) * 160 + 10, (index % 4) * 25 + 12 }; }

    TestEnvironment environment;
    RecordingWindow top;
    OwnerDrawList* list = nullptr;
    RecordingWindow* acceptor = nullptr;
    RecordingWindow* refuser = nullptr;
};

TEST_F(FileListTest, HitTestRecomputesTheLayoutForTheCurrentSize)
{
    EXPECT_EQ(list->HitTest(170, 30).index, 5);
    EXPECT_EQ(list->HitTest(170, 30).cellX, 10);
    EXPECT_EQ(list->HitTest(170, 30).cellY, 5);
    list->resize(480, 50); // two rows now
    EXPECT_EQ(list->Geometry().VisibleRows(), 2);
    EXPECT_EQ(list->HitTest(170, 30).index, 3);
}

TEST_F(FileListTest, PressOnTheIconSquareTogglesTheSelection)
{
    Click(list, IconOf(2));
    EXPECT_EQ(list->GetSel(2), 1);
    EXPECT_EQ(list->GetCaretIndex(), 2);
    Click(list, IconOf(6));
    EXPECT_EQ(list->GetSelItems(), (std::vector<int> { 2, 6 }));
    Click(list, IconOf(2));
    EXPECT_EQ(list->GetSelItems(), (std::vector<int> { 6 }));
    EXPECT_EQ(top.Notifications(),
        (std::vector<int> { kNotifySelChange, kNotifySelChange, kNotifySelChange }));
    EXPECT_TRUE(top.UserMessages().empty()) << "no 0x0408 for a press inside the hot rect";
}

TEST_F(FileListTest, PressOnTheNameMovesOnlyTheCaretAndSendsTheClick)
{
    Click(list, IconOf(1));
    top.messages.clear();
    Click(list, NameOf(5));
    EXPECT_EQ(list->GetCaretIndex(), 5);
    EXPECT_EQ(list->GetSelItems(), (std::vector<int> { 1 }));
    EXPECT_EQ(top.UserMessages(), (std::vector<Received> { { kListClickMessage, 0, 0 } }));
    EXPECT_TRUE(top.Notifications().empty());
}

TEST_F(FileListTest, PressWhereNoItemIsMovesNothing)
{
    Click(list, NameOf(4));
    top.messages.clear();
    struct Case {
        const char* where;
        QPoint point;
    };
    const Case cases[] = {
        { "below the last item of the last column", NameOf(11) },
        { "the strip below the last whole row", { 80, 105 } },
    };
    list->resize(480, 110); // leaves a 10-pixel strip under the fourth row
    for (const Case& c : cases) {
        Click(list, c.point);
        EXPECT_EQ(list->GetCaretIndex(), 4) << c.where;
        EXPECT_TRUE(top.messages.empty()) << c.where;
        EXPECT_EQ(list->GetSelCount(), 0) << c.where;
        Click(list, QPoint(c.point.x() - c.point.x() % 160 + 10, c.point.y()));
        EXPECT_EQ(list->GetSelCount(), 0) << c.where << " (icon square)";
        top.messages.clear();
    }
}

TEST_F(FileListTest, DialogOpenFlagMakesPressesDoNothing)
{
    environment.dialogOpen = true;
    Click(list, IconOf(3));
    Click(list, NameOf(5));
    Press(list, NameOf(6), Qt::RightButton);
    Release(list, NameOf(6), Qt::RightButton);
    SendMouse(list, QEvent::MouseButtonDblClick, NameOf(7), Qt::LeftButton);
    Drag(NameOf(2), { 550, 50 });
    EXPECT_EQ(list->GetSelCount(), 0);
    EXPECT_EQ(list->GetCaretIndex(), 0);
    EXPECT_TRUE(top.messages.empty());
    EXPECT_TRUE(acceptor->drops.empty());

    environment.dialogOpen = false;
    Click(list, IconOf(3));
    EXPECT_EQ(list->GetSel(3), 1);
}

TEST_F(FileListTest, RightPressAndDoubleClickReachTheParent)
{
    Press(list, NameOf(6), Qt::RightButton);
    Release(list, NameOf(6), Qt::RightButton);
    Press(list, NameOf(11), Qt::RightButton); // no item there
    EXPECT_EQ(top.UserMessages(), (std::vector<Received> { { kListRightPressMessage, 6, 0 } }));

    top.messages.clear();
    SendMouse(list, QEvent::MouseButtonDblClick, NameOf(7), Qt::LeftButton);
    SendMouse(list, QEvent::MouseButtonDblClick, NameOf(11), Qt::LeftButton);
    ASSERT_EQ(top.messages.size(), 1u);
    EXPECT_EQ(top.messages[0], (Received { kListNotifyMessage, 300, kNotifyDoubleClick << 16 }));
}

TEST_F(FileListTest, RightPressSendsOnlyIndexesTheMessageCanCarry)
{
    for (int i = 10; i < 40000; ++i)
        list->Add(FileLine("F" + std::to_string(i) + ".TXT"));
    struct Case {
        int top;
        int cellInView;
        bool sent;
    };
    const Case cases[] = { { 32764, 3, true }, { 32768, 0, false }, { 39988, 11, false } };
    for (const Case& c : cases) {
        top.messages.clear();
        list->SetTopIndex(c.top);
        ASSERT_EQ(list->GetTopIndex(), c.top);
        Press(list, NameOf(c.cellInView), Qt::RightButton);
        const int index = c.top + c.cellInView;
        if (c.sent)
            EXPECT_EQ(top.UserMessages(),
                (std::vector<Received> { { kListRightPressMessage, WParam(index), 0 } }));
        else
            EXPECT_TRUE(top.UserMessages().empty()) << "item " << index;
    }
}

TEST_F(FileListTest, DragWithNothingSelectedDragsTheCaretItem)
{
    Click(list, NameOf(1));
    top.messages.clear();
    Drag(NameOf(1), { 550, 50 });
    ASSERT_EQ(acceptor->drops.size(), 1u);
    const std::vector<std::uint8_t>& block = acceptor->drops[0];
    const std::string paths(block.begin() + 8, block.end());
    EXPECT_EQ(paths, std::string("C:\\WORK\\FILE1.BMP\0\0", 19));
    EXPECT_EQ(environment.dragSource, DragSourceKind::FileList);
    EXPECT_TRUE(list->DragText().empty()) << "emptied after posting";
    EXPECT_TRUE(top.UserMessages().empty()) << "a drag is no click";
}

TEST_F(FileListTest, DropBlockOfThreeFiles)
{
    for (int i : { 2, 5, 9 })
        Click(list, IconOf(i));
    Drag(NameOf(5), { 560, 70 });
    ASSERT_EQ(acceptor->drops.size(), 1u);
    const std::vector<std::uint8_t>& block = acceptor->drops[0];

    // (drag text - folder + (folder + 1) x names + 9) with the drag text
    // "C:\WORK FILE2.BMP FILE5.BMP FILE9.BMP".
    const std::size_t dragText = 7 + 3 * 10;
    EXPECT_EQ(block.size(), dragText - 7 + (7 + 1) * 3 + 9);
    EXPECT_EQ(Word(block, 0), 8);
    EXPECT_EQ(Word(block, 2), 60) << "drop point x in the target's client coordinates";
    EXPECT_EQ(Word(block, 4), 70);
    EXPECT_EQ(Word(block, 6), 0) << "inside the target's client area";
    const std::string expected(
        "C:\\WORK\\FILE2.BMP\0C:\\WORK\\FILE5.BMP\0C:\\WORK\\FILE9.BMP\0\0", 3 * 18 + 1);
    EXPECT_EQ(std::string(block.begin() + 8, block.end()), expected);
    EXPECT_EQ(block[block.size() - 2], 0);
    EXPECT_EQ(block[block.size() - 1], 0);
}

TEST_F(FileListTest, ADragCarriesTheEntryItStartedOn)
{
    struct Case {
        const char* what;
        QPoint start;
        std::vector<int> carried; // and selected afterwards
    };
    const Case cases[] = {
        { "the name of an entry not selected: that entry alone", NameOf(7), { 7 } },
        { "the icon of an entry not selected: that entry alone", IconOf(7), { 7 } },
        { "the name of a selected entry: the whole selection", NameOf(5), { 2, 5 } },
        { "the icon of a selected entry, which the press unselects: the whole selection", IconOf(5),
            { 2, 5 } },
    };
    for (const Case& c : cases) {
        list->SetSel(-1, false);
        for (int i : { 2, 5 })
            Click(list, IconOf(i));
        acceptor->drops.clear();
        Drag(c.start, { 550, 50 });
        ASSERT_EQ(acceptor->drops.size(), 1u) << c.what;
        std::string expected;
        for (int i : c.carried)
            expected += "C:\\WORK\\FILE" + std::to_string(i) + ".BMP" + std::string(1, '\0');
        expected += std::string(1, '\0');
        EXPECT_EQ(std::string(acceptor->drops[0].begin() + 8, acceptor->drops[0].end()), expected)
            << c.what;
        EXPECT_EQ(list->GetSelItems(), c.carried) << c.what;
    }

    // A press and release on one entry is no drag and leaves the selection as the press made it.
    list->SetSel(-1, false);
    Click(list, IconOf(2));
    Click(list, NameOf(7));
    EXPECT_EQ(list->GetSelItems(), (std::vector<int> { 2 }));
}

TEST_F(FileListTest, DropFromARootFolderJoinsWithOneBackslash)
{
    list->Data().folder = "C:";
    Drag(NameOf(0), { 550, 50 });
    ASSERT_EQ(acceptor->drops.size(), 1u);
    EXPECT_EQ(std::string(acceptor->drops[0].begin() + 8, acceptor->drops[0].end()),
        std::string("C:\\FILE0.BMP\0\0", 14));
}

// The picture of the cursor now shown, and of a cursor resource, for comparison.
QImage ShownCursor()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (!cursor)
        return {};
    return cursor->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage CursorPicture(int id)
{
    const CursorResource cursor = LoadCursorResource(id);
    QImage image(cursor.width, cursor.height, QImage::Format_ARGB32);
    for (int y = 0; y < cursor.height; ++y)
        for (int x = 0; x < cursor.width; ++x)
            image.setPixel(x, y, cursor.pixels[static_cast<std::size_t>(y) * cursor.width + x]);
    return image;
}

TEST_F(FileListTest, DragCursorTellsWhetherAndHowManyFilesWouldDrop)
{
    const QPoint overAcceptor = list->mapFromGlobal(top.mapToGlobal(QPoint(550, 50)));
    const QPoint overRefuser = list->mapFromGlobal(top.mapToGlobal(QPoint(550, 200)));
    ASSERT_NE(CursorPicture(kCursorDropOne), CursorPicture(kCursorDropSeveral));

    Press(list, NameOf(1));
    SendMouse(list, QEvent::MouseMove, NameOf(1) + QPoint(3, 0), Qt::LeftButton);
    EXPECT_TRUE(ShownCursor().isNull()) << "still over the pressed item";
    SendMouse(list, QEvent::MouseMove, overAcceptor, Qt::LeftButton);
    EXPECT_EQ(ShownCursor(), CursorPicture(kCursorDropOne));
    SendMouse(list, QEvent::MouseMove, overRefuser, Qt::LeftButton);
    EXPECT_EQ(ShownCursor(), CursorPicture(kCursorNoDrop));
    Release(list, overRefuser);
    EXPECT_TRUE(ShownCursor().isNull()) << "the cursor is restored on release";

    for (int i : { 2, 5, 9 })
        Click(list, IconOf(i));
    Press(list, NameOf(5));
    SendMouse(list, QEvent::MouseMove, overAcceptor, Qt::LeftButton);
    EXPECT_EQ(ShownCursor(), CursorPicture(kCursorDropSeveral));
    Release(list, overRefuser);
}

TEST_F(FileListTest, ReleaseOverAWindowThatRefusesFilesDropsNothing)
{
    const std::size_t blocks = platform::LiveBlockCount();
    Drag(NameOf(3), { 550, 200 });
    Drag(NameOf(3), { 690, 290 }); // the top window itself does not accept files either
    QCoreApplication::processEvents();
    EXPECT_TRUE(refuser->drops.empty());
    EXPECT_TRUE(top.drops.empty());
    EXPECT_EQ(platform::LiveBlockCount(), blocks);
    EXPECT_EQ(environment.dragSource, DragSourceKind::None);
    EXPECT_TRUE(top.UserMessages().empty());
}

TEST_F(FileListTest, DragOntoAnotherItemOfTheListDropsThereAndIsNoClick)
{
    list->DragAcceptFiles(true);
    std::vector<platform::MemoryHandle> received;
    list->SetDropHandler(
        [&](OwnerDrawList&, platform::MemoryHandle drop) { received.push_back(drop); });
    Drag(NameOf(0), list->mapTo(&top, NameOf(6)));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(
        platform::DropFilePaths(received[0]), (std::vector<std::string> { "C:\\WORK\\FILE0.BMP" }));
    EXPECT_EQ(platform::QueryDropPoint(received[0]).x, NameOf(6).x());
    platform::ReleaseDrop(received[0]);
    EXPECT_TRUE(top.UserMessages().empty());
}

TEST_F(FileListTest, FailedBlockAllocationShowsTheMessageAndPostsNothing)
{
    // Take every free handle, so that the drop block cannot be had.
    std::vector<platform::MemoryHandle> taken;
    while (platform::MemoryHandle h = platform::AllocateBlock(0))
        taken.push_back(h);
    std::vector<std::string> texts;
    {
        platform::ScopedModalAnswerer answer([&](const platform::ModalQuestion& question) {
            texts.push_back(question.caption);
            return platform::IDOK;
        });
        Drag(NameOf(0), { 550, 50 });
    }
    for (platform::MemoryHandle h : taken)
        platform::FreeBlock(h);
    EXPECT_EQ(texts, (std::vector<std::string> { "Tessmere" }));
    EXPECT_TRUE(acceptor->drops.empty());
}

TEST_F(FileListTest, KeysMoveTheCaretAndSpaceTogglesIt)
{
    Key(list, Qt::Key_Down);
    Key(list, Qt::Key_Right);
    EXPECT_EQ(list->GetCaretIndex(), 5);
    EXPECT_EQ(list->GetSelCount(), 0);
    Key(list, Qt::Key_Space);
    EXPECT_EQ(list->GetSelItems(), (std::vector<int> { 5 }));
    Key(list, Qt::Key_End);
    EXPECT_EQ(list->GetCaretIndex(), 9);
    Key(list, Qt::Key_Home);
    EXPECT_EQ(list->GetCaretIndex(), 0);
}

TEST_F(FileListTest, ScrollingByColumnsAndPages)
{
    for (int i = 10; i < 40; ++i)
        list->Add(FileLine("MORE" + std::to_string(i) + ".TXT"));
    list->ScrollColumns(1);
    EXPECT_EQ(list->GetTopIndex(), 4);
    EXPECT_EQ(list->HitTest(10, 10).index, 4);
    list->ScrollPages(1);
    EXPECT_EQ(list->GetTopIndex(), 16);
    list->ScrollPages(5);
    EXPECT_EQ(list->GetTopIndex(), 36) << "beyond the end: the last item's column comes first";
    list->ScrollColumns(-100);
    EXPECT_EQ(list->GetTopIndex(), 0);

    // Keys scroll the caret into view.
    Key(list, Qt::Key_End);
    EXPECT_EQ(list->GetTopIndex(), 28);
}

TEST_F(FileListTest, LinesChangedThroughTheDataResetTheSelection)
{
    Click(list, IconOf(3));
    std::vector<std::string> lines = { FileLine("ONE.TXT"), FileLine("TWO.TXT") };
    list->Data().SetItems(lines);
    list->DataChanged();
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetSelCount(), 0);
    EXPECT_EQ(list->GetCaretIndex(), 1);
}

// The single-choice lists: panel buttons and program lists.
class ChoiceListTest : public testing::Test {
protected:
    void SetUp() override
    {
        top.setGeometry(40, 40, 700, 300);
        acceptor = new RecordingWindow(&top);
        acceptor->setGeometry(500, 0, 150, 100);
        acceptor->DragAcceptFiles(true);
        acceptor->show();
        top.show();
    }

    OwnerDrawList* MakeList(DragSourceKind drag, ListVariant variant)
    {
        auto* list = new OwnerDrawList(environment, ProgramListStyle(drag));
        list->Create(&top, 310, variant);
        list->setGeometry(0, 0, 240, 135);
        list->SetGeometry(120, 45);
        list->show();
        QCoreApplication::processEvents();
        return list;
    }

    void Drag(OwnerDrawList* list, QPoint from)
    {
        Press(list, from);
        const QPoint to = list->mapFromGlobal(top.mapToGlobal(QPoint(550, 50)));
        SendMouse(list, QEvent::MouseMove, to, Qt::LeftButton);
        Release(list, to);
        QCoreApplication::processEvents();
    }

    std::vector<std::string> DroppedPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& block : acceptor->drops) {
            std::string rest(block.begin() + 8, block.end());
            for (std::size_t at = 0; at < rest.size() && rest[at];) {
                const std::size_t end = rest.find('\0', at);
                paths.push_back(rest.substr(at, end - at));
                at = end + 1;
            }
        }
        return paths;
    }

    TestEnvironment environment;
    RecordingWindow top;
    RecordingWindow* acceptor = nullptr;
};

TEST_F(ChoiceListTest, PressSelectsTheItemAndNotifiesEveryTime)
{
    OwnerDrawList* list = MakeList(DragSourceKind::None, ListVariant::SingleSelection);
    for (const char* item : { "00/ A", "01/ B", "02/ C", "03/ D" })
        list->Add(item);
    EXPECT_EQ(list->GetCurSel(), -1);
    Click(list, { 130, 10 });
    EXPECT_EQ(list->GetCurSel(), 3);
    Click(list, { 130, 10 });
    Click(list, { 10, 100 });
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(top.Notifications(), (std::vector<int> { 1, 1, 1 }));
    EXPECT_TRUE(top.UserMessages().empty()) << "a list that drags nothing sends no click";
    Key(list, Qt::Key_Up);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(list->GetSelCount(), 1);
}

TEST_F(ChoiceListTest, ProgramEntryDragsItsProgramPath)
{
    struct Case {
        DragSourceKind drag;
        const char* entry;
        std::vector<std::string> paths;
    };
    const std::vector<Case> cases = {
        { DragSourceKind::MenuEntry, "EDIT|C:\\TOOLS\\EDIT.EXE", { "C:\\TOOLS\\EDIT.EXE" } },
        { DragSourceKind::GroupEntry, "PAINT|C:\\ART\\PAINT.EXE|%F|C:\\ART",
            { "C:\\ART\\PAINT.EXE" } },
        { DragSourceKind::GroupEntry, "NO BAR C:\\X.EXE", {} },
        { DragSourceKind::MenuEntry, "ROOT|EDIT.EXE", {} },
        { DragSourceKind::MenuEntry, "LAST|C:\\TOOLS\\", {} },
    };
    for (const Case& c : cases) {
        OwnerDrawList* list = MakeList(c.drag, ListVariant::SingleColumn);
        list->Add(c.entry);
        acceptor->drops.clear();
        environment.dragSource = DragSourceKind::None;
        Drag(list, { 10, 10 });
        EXPECT_EQ(DroppedPaths(), c.paths) << c.entry;
        EXPECT_EQ(environment.dragSource, c.paths.empty() ? DragSourceKind::None : c.drag)
            << c.entry;
        delete list;
    }
}

TEST_F(ChoiceListTest, PagesDragAsPageAndTheirName)
{
    OwnerDrawList* list = MakeList(DragSourceKind::LauncherPage, ListVariant::SingleColumn);
    list->Add("TOOLS");
    list->Add("");
    Drag(list, { 10, 10 });
    Drag(list, { 10, 50 });
    EXPECT_EQ(DroppedPaths(), (std::vector<std::string> { "PAGE\\TOOLS", "PAGE\\****" }));
    EXPECT_EQ(environment.dragSource, DragSourceKind::LauncherPage);
}

TEST_F(ChoiceListTest, ExtensionMenuEntryClickAndRightPress)
{
    OwnerDrawList* list = MakeList(DragSourceKind::MenuEntry, ListVariant::SingleColumn);
    list->Add("EDIT|C:\\TOOLS\\EDIT.EXE");
    list->Add("VIEW|C:\\TOOLS\\VIEW.EXE");
    Click(list, { 10, 50 });
    Press(list, { 10, 10 }, Qt::RightButton);
    EXPECT_EQ(top.UserMessages(),
        (std::vector<Received> { { kListClickMessage, 0, 0 }, { kListRightPressMessage, 0, 1 } }));
    EXPECT_EQ(list->GetCurSel(), 1);
}

TEST(OwnerDrawListLinesTest, LongLinesSurviveALoadAndSaveRoundTrip)
{
    TempKorvaHome home;
    const std::string longLine = std::string(600, 'x') + "|" + std::string(20, 'y');
    const std::string content = "FIRST|C:\\A.EXE\r\n" + longLine + "\r\nLAST|C:\\B.EXE\r\n";
    home.AddFile("C:/LISTS/PG0001.LST", Content(content));

    TestEnvironment environment;
    OwnerDrawList list(environment, kLinesStyle);
    ASSERT_EQ(list.LoadLines("C:\\LISTS\\PG0001.LST"), 0);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetText(1), longLine);
    ASSERT_EQ(list.SaveLines("C:\\LISTS\\PG0002.LST"), 0);

    std::ifstream in(home.Native("C:/LISTS/PG0002.LST"), std::ios::binary);
    std::stringstream saved;
    saved << in.rdbuf();
    EXPECT_EQ(saved.str(), content);
}

TEST(OwnerDrawListLinesTest, LineEndsAndMissingFiles)
{
    TempKorvaHome home;
    home.AddFile("C:/L/UNIX.LST", Content("A\nB\n\nC"));
    TestEnvironment environment;
    OwnerDrawList list(environment, kLinesStyle);
    ASSERT_EQ(list.LoadLines("C:\\L\\UNIX.LST"), 0);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetText(2), "");
    EXPECT_EQ(list.GetText(3), "C");

    EXPECT_EQ(list.LoadLines("C:\\L\\MISSING.LST"), -1);
    EXPECT_EQ(list.GetCount(), 0);

    list.Add("KEEP");
    EXPECT_EQ(list.SaveLines("C:\\NOFOLDER\\X.LST"), -1);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(OwnerDrawListLinesTest, FailedSaveLeavesTheOldFile)
{
    TempKorvaHome home;
    const std::string native = home.AddFile("C:/L/PG0001.LST", Content("OLD\r\n"));
    TestEnvironment environment;
    OwnerDrawList list(environment, kLinesStyle);
    list.Add(std::string(64 * 1024, 'n'));

    // A disk that fills up while the list is written: writes past 4 KB fail.
    int result = 0;
    {
        ScopedFileSizeLimit full(4096);
        result = list.SaveLines("C:\\L\\PG0001.LST");
    }

    EXPECT_EQ(result, -1);
    std::ifstream in(native, std::ios::binary);
    std::stringstream saved_text;
    saved_text << in.rdbuf();
    EXPECT_EQ(saved_text.str(), "OLD\r\n");
    const std::string folder = native.substr(0, native.rfind('/'));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                  std::filesystem::directory_iterator()),
        1)
        << "no temporary file is left behind";
}

TEST(OwnerDrawListPaintStateTest, StatesByFocusTrackingActionSelectionAndCaret)
{
    struct Case {
        FocusTracking focus;
        DrawAction action;
        bool selected, caret;
        int state;
    };
    const Case cases[] = {
        { FocusTracking::SelectionAndCaret, DrawAction::DrawEntire, true, false, 0 },
        { FocusTracking::SelectionAndCaret, DrawAction::DrawEntire, false, false, 1 },
        { FocusTracking::SelectionAndCaret, DrawAction::SelectChange, true, false, 2 },
        { FocusTracking::SelectionAndCaret, DrawAction::FocusChange, false, false, 3 },
        { FocusTracking::SelectionAndCaret, DrawAction::DrawEntire, true, true, 4 },
        { FocusTracking::SelectionAndCaret, DrawAction::DrawEntire, false, true, 5 },
        { FocusTracking::SelectionAndCaret, DrawAction::SelectChange, true, true, 6 },
        { FocusTracking::SelectionAndCaret, DrawAction::FocusChange, false, true, 7 },
        { FocusTracking::CaretOnly, DrawAction::DrawEntire, true, true, 0 },
        { FocusTracking::CaretOnly, DrawAction::DrawEntire, true, false, 1 },
        { FocusTracking::CaretOnly, DrawAction::SelectChange, false, true, 2 },
        { FocusTracking::CaretOnly, DrawAction::FocusChange, true, false, 3 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaintState(c.focus, c.action, c.selected, c.caret), c.state)
            << static_cast<int>(c.focus) << " " << static_cast<int>(c.action) << " " << c.selected
            << " " << c.caret;
}

} // namespace
