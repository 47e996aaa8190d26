#include "panes/FilePane.h"

#include "panes/ChangeFolder.h"
#include "panes/DelButton.h"
#include "panes/InfoLabel.h"
#include "platform/Bitmap.h"
#include "platform/Text.h"
#include "support/PaneFixture.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

struct Box {
    int x, y, width, height;
    friend bool operator==(const Box&, const Box&) = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b)
{
    return out << "(" << b.x << ", " << b.y << ", " << b.width << " x " << b.height << ")";
}

Box BoxOf(const QWidget& widget)
{
    const QRect r = widget.geometry();
    return { r.x(), r.y(), r.width(), r.height() };
}

// The default fonts give a menu row height h of 13 + 10 and a file row height r of 16 + 2; the
// file font is the 8-pixel-wide fixed gothic.
constexpr int h = 23;
constexpr int r = 18;

class FilePaneTest : public ::testing::Test {
protected:
    PaneFixture f;
};

TEST_F(FilePaneTest, CreationBuildsTheListsWithTheirParameters)
{
    f.home.AddDrive('D');
    FilePane& pane = f.MakePane(1);
    EXPECT_EQ(pane.PaneNumber(), 1);
    EXPECT_EQ(pane.Mask(), "*.*");
    EXPECT_EQ(pane.Folder().substr(0, 2), "C:");
    EXPECT_NE(pane.Folder().back(), '\\');

    struct {
        OwnerDrawList& list;
        int id;
        DrawingStyle style;
        FrameStyle frame;
        FocusTracking focus;
        DragSourceKind drag;
        ListVariant variant;
    } lists[] = {
        { pane.FileList(), 300, DrawingStyle::FileRow, FrameStyle::FileRow,
            FocusTracking::SelectionAndCaret, DragSourceKind::FileList,
            ListVariant::MultipleSelection },
        { pane.NavigationList(), 301, DrawingStyle::NavigationButton, FrameStyle::Bevel,
            FocusTracking::CaretOnly, DragSourceKind::None, ListVariant::SingleSelection },
        { pane.DriveList(), 302, DrawingStyle::DriveButton, FrameStyle::Bevel,
            FocusTracking::CaretOnly, DragSourceKind::None, ListVariant::SingleSelection },
        { pane.CommandList(), 306, DrawingStyle::CommandButton, FrameStyle::Bevel,
            FocusTracking::CaretOnly, DragSourceKind::None, ListVariant::SingleSelection },
        { pane.PageList(), 307, DrawingStyle::TextButton, FrameStyle::Bevel,
            FocusTracking::CaretOnly, DragSourceKind::None, ListVariant::SingleSelection },
    };
    for (const auto& l : lists) {
        EXPECT_EQ(l.list.Id(), l.id);
        EXPECT_EQ(l.list.Style().drawing, l.style) << l.id;
        EXPECT_EQ(l.list.Style().frame, l.frame) << l.id;
        EXPECT_EQ(l.list.Style().focus, l.focus) << l.id;
        EXPECT_EQ(l.list.Style().drag, l.drag) << l.id;
        EXPECT_EQ(l.list.Variant(), l.variant) << l.id;
        EXPECT_EQ(l.list.parentWidget(), &pane) << l.id;
    }
    EXPECT_EQ(pane.FileList().HotRectFlag(), 1);
    EXPECT_EQ(pane.FileList().DisplayMode(), 5);
    EXPECT_EQ(pane.FileList().Data().sortMode, 0);
    EXPECT_EQ(pane.FileList().SampleWidth(), 150);
    EXPECT_EQ(pane.FileList().SampleHeight(), 90);
    EXPECT_EQ(pane.FileList().sampleFolder, f.environment.SampleFolder());

    std::vector<std::string> navigation;
    for (int i = 0; i < pane.NavigationList().GetCount(); ++i)
        navigation.push_back(pane.NavigationList().GetText(i));
    EXPECT_EQ(
        navigation, (std::vector<std::string> { "0", "1", "2", "3", "4", "5", "6", "7", "8" }));

    ASSERT_EQ(pane.DriveList().GetCount(), 2);
    EXPECT_EQ(pane.DriveList().GetText(0), "3/C:");
    EXPECT_EQ(pane.DriveList().GetText(1), "3/D:");
    EXPECT_EQ(pane.DriveList().GetCurSel(), 0);

    ASSERT_EQ(pane.PageList().GetCount(), 4);
    EXPECT_EQ(pane.PageList().GetText(3), platform::Cp932FromUtf8("ソ ー ト"));

    EXPECT_EQ(pane.DeleteButton().Id(), 320);
    EXPECT_EQ(pane.DeleteButton().Caption(), "Del");
    EXPECT_EQ(pane.DeleteButton().PictureStrip(), f.environment.PictureStrip());
}

TEST_F(FilePaneTest, FullLayoutPlacesEveryControlForBothMenuForms)
{
    FilePane& pane = f.MakePane(2, 700, 500);
    // menu form 3
    EXPECT_EQ(BoxOf(pane.DeleteButton()), (Box { 5, 10, 38, 38 }));
    EXPECT_EQ(BoxOf(pane.PageList()), (Box { 50, 5, 120, 2 * h }));
    EXPECT_EQ(BoxOf(pane.CommandList()), (Box { 200, 5, 440, 2 * h }));
    EXPECT_EQ(BoxOf(pane.DriveList()), (Box { 5, 2 * h + 5, 50, 500 - 10 - 3 * h }));
    EXPECT_EQ(BoxOf(pane.NavigationList()), (Box { 55, 500 - h - 5, 590, h }));
    EXPECT_EQ(BoxOf(pane.FileList()), (Box { 55, 3 * h + 10, 640, 500 - 4 * h - 13 }));
    ASSERT_NE(pane.Label(), nullptr);
    EXPECT_EQ(BoxOf(*pane.Label()), (Box { 55, 2 * h + 8, 550, h }));
    EXPECT_TRUE(pane.Label()->AcceptsDroppedFiles());
    EXPECT_TRUE(pane.Label()->isVisible());
    EXPECT_EQ(pane.CommandList().GetCount(), 27);
    EXPECT_EQ(pane.CommandList().ColumnWidth(), 110);
    EXPECT_EQ(pane.CommandList().ItemHeight(), h);
    EXPECT_EQ(pane.NavigationList().ItemHeight(), h);
    EXPECT_EQ(pane.PageList().ItemHeight(), h);
    EXPECT_EQ(pane.DriveList().ItemHeight(), h + 4);
    EXPECT_TRUE(pane.DeleteButton().AcceptsDroppedFiles());
    EXPECT_TRUE(pane.Shown());
    EXPECT_TRUE(pane.FileList().isVisible());
    EXPECT_TRUE(pane.DeleteButton().isVisible());

    // Switching to the number-only form moves the file list up by h and makes it taller by h.
    f.environment.SetMenuDispMode(2);
    pane.LayoutPane(PaneLayout::Full);
    EXPECT_EQ(BoxOf(pane.DeleteButton()), (Box { 5, 10, 38, 38 }));
    EXPECT_EQ(BoxOf(pane.PageList()).width, 0);
    EXPECT_EQ(BoxOf(pane.PageList()).height, 0);
    EXPECT_EQ(BoxOf(pane.CommandList()), (Box { 50, 5, 600, h }));
    EXPECT_EQ(pane.CommandList().ColumnWidth(), 25);
    EXPECT_EQ(BoxOf(pane.DriveList()), (Box { 5, 2 * h + 5, 50, 500 - 10 - 3 * h }));
    EXPECT_EQ(BoxOf(pane.NavigationList()), (Box { 55, 500 - h - 5, 560, h }));
    EXPECT_EQ(BoxOf(pane.FileList()), (Box { 55, 2 * h + 10, 640, 500 - 3 * h - 13 }));
    EXPECT_EQ(BoxOf(*pane.Label()), (Box { 50, h + 8, 500, h }));

    f.environment.SetMenuDispMode(3);
    pane.LayoutPane(PaneLayout::Full);
    EXPECT_EQ(BoxOf(pane.FileList()), (Box { 55, 3 * h + 10, 640, 500 - 4 * h - 13 }));
    EXPECT_EQ(BoxOf(pane.CommandList()), (Box { 200, 5, 440, 2 * h }));
}

TEST_F(FilePaneTest, TheCommandPanelWritesWithTheLargeMenuFont)
{
    FilePane& pane = f.MakePane(1);
    EXPECT_EQ(&pane.CommandList().ItemFont(), &f.environment.LargeMenuFont());
    EXPECT_EQ(&pane.PageList().ItemFont(), &f.environment.LargeMenuFont());
    EXPECT_EQ(&pane.FileList().ItemFont(), &f.environment.FileFont());
}

TEST_F(FilePaneTest, PictureModesTruncateTheFileListToWholeCells)
{
    struct {
        int paneWidth, mode, listWidth;
    } cases[] = {
        { 700, 0, 640 }, // four cells of 160
        { 720, 0, 640 }, { 720, 1, 560 }, { 720, 2, 600 }, { 720, 3, 600 }, { 779, 3, 700 },
        { 100, 0, 0 }, // no whole cell fits
        { 720, 5, 660 }, // text modes take the whole width
    };
    for (const auto& c : cases) {
        FilePane& pane = f.MakePane(2, c.paneWidth, 500);
        pane.SetDisplayMode(c.mode);
        EXPECT_EQ(BoxOf(pane.FileList()), (Box { 55, 3 * h + 10, c.listWidth, 500 - 4 * h - 13 }))
            << "width " << c.paneWidth << " mode " << c.mode;
    }
}

TEST_F(FilePaneTest, AWindowLowerThanTwoMenuRowsIsNotLaidOut)
{
    FilePane& pane = f.MakePane(2, 700, 500);
    const Box before = BoxOf(pane.FileList());
    const Box navigationBefore = BoxOf(pane.NavigationList());
    pane.resize(700, 2 * h - 1);
    pane.LayoutPane(PaneLayout::Full);
    EXPECT_EQ(BoxOf(pane.FileList()), before);
    EXPECT_EQ(BoxOf(pane.NavigationList()), navigationBefore);

    // Exactly 2h is laid out; what does not fit gets no height rather than a negative one.
    pane.resize(700, 2 * h);
    pane.LayoutPane(PaneLayout::Full);
    EXPECT_EQ(BoxOf(pane.NavigationList()), (Box { 55, 2 * h - h - 5, 590, h }));
    EXPECT_EQ(BoxOf(pane.FileList()).height, 0);
    EXPECT_EQ(BoxOf(pane.DriveList()).height, 0);
}

TEST_F(FilePaneTest, ThePaneLaysItselfOutOnSizeChangesOnlyOnceTheFrameHasBeenSized)
{
    f.environment.SetResizeState(ResizeState::BeforeFirstSizing);
    FilePane& pane = f.MakePane(2, 700, 500);
    EXPECT_FALSE(pane.Shown());
    pane.resize(800, 600);
    QApplication::processEvents();
    EXPECT_FALSE(pane.FileList().isVisible());

    f.environment.SetResizeState(ResizeState::Sized);
    pane.resize(720, 520);
    QApplication::processEvents();
    EXPECT_TRUE(pane.Shown());
    EXPECT_EQ(BoxOf(pane.FileList()), (Box { 55, 3 * h + 10, 660, 520 - 4 * h - 13 }));
}

TEST_F(FilePaneTest, FirstSizingOpensTheFolderOfPaneOneOnly)
{
    f.home.AddFile("C:/START/ONE.TXT");
    ASSERT_EQ(platform::SetCurrentFolder("C:\\START"), 0);
    ASSERT_EQ(platform::SetCurrentDrive(3), 0);
    f.environment.SetResizeState(ResizeState::FirstSizing);
    FilePane& one = f.MakePane(1);
    FilePane& two = f.MakePane(2);
    EXPECT_EQ(one.Folder(), "C:\\START");
    EXPECT_EQ(PaneFixture::Names(one.FileList()), (std::vector<std::string> { "..", "ONE.TXT" }));
    EXPECT_EQ(two.FileList().GetCount(), 0);

    // A root is held as the bare drive.
    ASSERT_EQ(platform::SetCurrentFolder("C:\\"), 0);
    f.environment.SetResizeState(ResizeState::Sized);
    EXPECT_EQ(f.MakePane(2).Folder(), "C:");
}

TEST_F(FilePaneTest, DisplayModesSetStylesCellsAndHotRects)
{
    FilePane& pane = f.MakePane(1);
    struct {
        int mode;
        DrawingStyle style;
        FrameStyle frame;
        int width, height, hotTop, hotBottom;
    } cases[] = {
        { 0, DrawingStyle::FileCell, FrameStyle::FileCell, 160, 120, 95, 120 },
        { 1, DrawingStyle::FileCell, FrameStyle::FileCell, 140, 120, 95, 120 },
        { 2, DrawingStyle::FileCell, FrameStyle::FileCell, 120, 120, 95, 120 },
        { 3, DrawingStyle::FileCell, FrameStyle::FileCell, 100, 100, 95, 120 },
        // t(n) + r + 5r with "X" 8 pixels wide
        { 4, DrawingStyle::FileRow, FrameStyle::FileRow, 13 * 8 + 6 * r, r, 0, 25 },
        { 5, DrawingStyle::FileRow, FrameStyle::FileRow, 22 * 8 + 6 * r, r, 0, 25 },
        { 6, DrawingStyle::FileRow, FrameStyle::FileRow, 31 * 8 + 6 * r, r, 0, 25 },
        { 7, DrawingStyle::FileRow, FrameStyle::FileRow, 37 * 8 + 6 * r, r, 0, 25 },
    };
    for (const auto& c : cases) {
        pane.SetDisplayMode(c.mode);
        const OwnerDrawList& list = pane.FileList();
        EXPECT_EQ(list.DisplayMode(), c.mode);
        EXPECT_EQ(list.Style().drawing, c.style) << c.mode;
        EXPECT_EQ(list.Style().frame, c.frame) << c.mode;
        EXPECT_EQ(list.ColumnWidth(), c.width) << c.mode;
        EXPECT_EQ(list.ItemHeight(), c.height) << c.mode;
        EXPECT_EQ(list.HotRectFlag(), 1);
        EXPECT_EQ(list.HotRect().left, 0);
        EXPECT_EQ(list.HotRect().top, c.hotTop) << c.mode;
        EXPECT_EQ(list.HotRect().right, 20);
        EXPECT_EQ(list.HotRect().bottom, c.hotBottom) << c.mode;
    }
    // Out of range: nothing changes.
    pane.SetDisplayMode(8);
    pane.SetDisplayMode(-1);
    EXPECT_EQ(pane.FileList().DisplayMode(), 7);
}

TEST_F(FilePaneTest, TextCellsFollowTheFileFont)
{
    platform::LogFont record = f.environment.FontRecord(FontRole::File);
    record.height = -24;
    f.environment.SetFont(FontRole::File, record);
    FilePane& pane = f.MakePane(1);
    pane.SetDisplayMode(4);
    // 24-pixel fixed gothic: "X" is 12 pixels wide; r = 26.
    EXPECT_EQ(pane.FileList().ColumnWidth(), 13 * 12 + 6 * 26);
    EXPECT_EQ(pane.FileList().ItemHeight(), 26);
}

TEST_F(FilePaneTest, CommandListDispatchesByTheItemNumber)
{
    f.home.AddFile("C:/CMD/B.AAA", FixtureFile().Size(10));
    f.home.AddFile("C:/CMD/A.ZZZ", FixtureFile().Size(30));
    FilePane& pane = f.MakePane(1);
    ChangeFolder(pane, "C:\\CMD");
    OwnerDrawList& commands = pane.CommandList();
    // The item whose first two characters are `number` ("-" for a blank one).
    auto choose = [&](const std::string& number) {
        int index = -1;
        for (int i = 0; i < commands.GetCount(); ++i)
            if (commands.GetText(i).substr(0, number.size()) == number)
                index = i;
        ASSERT_GE(index, 0) << number;
        commands.SetCurSel(index);
        pane.SendMessage(kListNotifyMessage, kCommandListId, kNotifySelChange << 16);
    };
    choose("00");
    EXPECT_EQ(pane.FileList().DisplayMode(), 0);
    choose("06");
    EXPECT_EQ(pane.FileList().DisplayMode(), 6);

    using Names = std::vector<std::string>;
    EXPECT_EQ(PaneFixture::Names(pane.FileList()), (Names { "..", "B.AAA", "A.ZZZ" }));
    choose("17"); // sort by name, and the folder is read again
    EXPECT_EQ(pane.FileList().Data().sortMode, 1);
    EXPECT_EQ(PaneFixture::Names(pane.FileList()), (Names { "..", "A.ZZZ", "B.AAA" }));
    choose("18"); // by size
    EXPECT_EQ(pane.FileList().Data().sortMode, 2);
    choose("19"); // by date
    EXPECT_EQ(pane.FileList().Data().sortMode, 3);
    choose("16"); // by extension
    EXPECT_EQ(PaneFixture::Names(pane.FileList()), (Names { "..", "B.AAA", "A.ZZZ" }));

    // Blank items change nothing; the sample, selection and file commands go to the host and
    // change nothing in the pane.
    EXPECT_TRUE(f.recorder.commands.empty());
    for (const char* number : { "-", "08", "21", "09", "10", "11", "12", "13", "14" })
        choose(number);
    EXPECT_EQ(f.recorder.commands,
        (std::vector<Command> { Command::MakeAllSamples, Command::MakeSelectedSamples,
            Command::DiscardAllSamples, Command::SelectAll, Command::SelectAllFiles,
            Command::NewFolder, Command::Rename, Command::ChangeAttributes }));
    EXPECT_EQ(pane.Folder(), "C:\\CMD");
    EXPECT_EQ(pane.FileList().Data().sortMode, 0);
    EXPECT_EQ(pane.FileList().DisplayMode(), 6);
}

TEST_F(FilePaneTest, PageButtonsBringTheirFirstCommandToTheTop)
{
    FilePane& pane = f.MakePane(1);
    OwnerDrawList& commands = pane.CommandList();
    ASSERT_EQ(commands.GetCount(), 27);
    // 440 wide at 110 makes four columns of two rows: a page of eight.
    for (int page : { 1, 3, 2, 0 }) {
        pane.PageList().SetCurSel(page);
        pane.SendMessage(kListNotifyMessage, kPageListId, kNotifySelChange << 16);
        EXPECT_EQ(commands.GetTopIndex(), std::min(page * 8, commands.Geometry().MaxTopItem(27)))
            << "page " << page;
    }
}

TEST_F(FilePaneTest, MessagesForTheFramesWindowsReachTheHost)
{
    FilePane& pane = f.MakePane(1);
    for (std::uint32_t message : { 0x0403u, 0x0404u, 0x0405u, 0x0406u, 0x0409u, 0x040Du })
        EXPECT_EQ(pane.SendMessage(message, 0, 0), 0);
    f.recorder.frameMessages.clear();

    pane.SendMessage(0x0403);
    pane.SendMessage(0x0404);
    pane.SendMessage(0x0405);
    pane.SendMessage(0x0406); // no action, not handed up
    pane.SendMessage(0x0409, 0);
    pane.SendMessage(0x0409, 0xFFFF);
    pane.SendMessage(0x040D);
    using Seen = RecordingPaneHost::FrameMessage;
    EXPECT_EQ(f.recorder.frameMessages,
        (std::vector<Seen> { { 0x0403, 0 }, { 0x0404, 0 }, { 0x0405, 0 }, { 0x0409, 0 },
            { 0x0409, -1 }, { 0x040D, 0 } }));
}

TEST_F(FilePaneTest, ADoubleClickOnTheFileListAndARenameRequestReachTheHost)
{
    FilePane& pane = f.MakePane(1);
    pane.SendMessage(kListNotifyMessage, kFileListId, kNotifyDoubleClick << 16);
    pane.SendMessage(kListNotifyMessage, kDriveListId, kNotifyDoubleClick << 16);
    EXPECT_EQ(f.recorder.doubleClicked, (std::vector<FilePane*> { &pane }));

    pane.SendMessage(kPaneRenameMessage, 3);
    pane.SendMessage(kPaneRenameMessage, 0xFFFF);
    EXPECT_EQ(f.recorder.renamedItems, (std::vector<int> { 3, -1 }));
}

TEST_F(FilePaneTest, TheCaretEntrysLongNameIsReported)
{
    f.home.AddFile("C:/LONG/Holiday Picture.bmp");
    f.home.AddFile("C:/LONG/ZZ.TXT");
    FilePane& pane = f.MakePane(1);
    std::vector<std::string>& reported = f.recorder.caretNames;
    reported.clear();
    ChangeFolder(pane, "C:\\LONG");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.back(), ""); // the caret is on ".."

    OwnerDrawList& list = pane.FileList();
    for (int i = 0; i < list.GetCount(); ++i) {
        const std::string name = PaneFixture::Names(list)[i];
        if (name.find('~') != std::string::npos) {
            list.SetCaretIndex(i);
            EXPECT_EQ(pane.CaretLongName(), "Holiday Picture.bmp");
        }
        if (name == "ZZ.TXT") {
            list.SetCaretIndex(i);
            EXPECT_EQ(pane.CaretLongName(), "ZZ.TXT");
        }
    }
    pane.SendMessage(kListNotifyMessage, kFileListId, kNotifySelChange << 16);
    EXPECT_EQ(reported.back(), pane.CaretLongName());

    // A press and release on a name moves only the caret and sends 0x0408.
    for (int i = 0; i < list.GetCount(); ++i) {
        if (PaneFixture::Names(list)[i].find('~') != std::string::npos)
            list.SetCaretIndex(i);
    }
    pane.SendMessage(kPaneOpenCaretMessage, 0, 0);
    EXPECT_EQ(reported.back(), "Holiday Picture.bmp");
}

TEST_F(FilePaneTest, DeleteButtonShowsTheBinInASunkenBevel)
{
    FilePane& pane = f.MakePane(1);
    DelButton& button = pane.DeleteButton();
    const QImage grab = button.grab().toImage();
    ASSERT_EQ(grab.width(), 38);
    const platform::Bitmap* strip = f.environment.PictureStrip();
    ASSERT_NE(strip, nullptr);
    // Inside the bevel the picture is the strip's, pixel for pixel.
    for (int y = 3; y < 35; y += 4)
        for (int x = 3; x < 35; x += 4)
            EXPECT_EQ(grab.pixel(x, y) & 0xFFFFFF,
                strip->ConstImage().pixel(DelButton::kPictureX + x, DelButton::kPictureY + y)
                    & 0xFFFFFF)
                << x << ", " << y;
    // Sunken: dark at the top-left.
    EXPECT_EQ(grab.pixel(0, 5) & 0xFFFFFF, 0u);
    EXPECT_EQ(grab.pixel(5, 1) & 0xFFFFFF, 0u);
    EXPECT_EQ(grab.pixel(37, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(FilePaneTest, DropsOnTheDeleteButtonTheFileListAndTheLabelReachTheHost)
{
    FilePane& one = f.MakePane(1);
    FilePane& two = f.MakePane(2);
    ASSERT_TRUE(one.DeleteButton().PostDropFiles(
        one.DeleteButton().ClientToScreen(QPoint(5, 5)), "C:", { "A.TXT" }));
    ASSERT_TRUE(two.FileList().PostDropFiles(
        two.FileList().ClientToScreen(QPoint(5, 5)), "C:\\PICS", { "B.BMP", "C.BMP" }));
    ASSERT_TRUE(two.Label()->PostDropFiles(
        two.Label()->ClientToScreen(QPoint(5, 5)), "C:\\PICS", { "D.BMP" }));
    QApplication::processEvents();
    using Drop = RecordingPaneHost::Drop;
    EXPECT_EQ(f.recorder.deleteDrops, (std::vector<Drop> { { &one, { "C:\\A.TXT" } } }));
    EXPECT_EQ(f.recorder.fileListDrops,
        (std::vector<Drop> { { &two, { "C:\\PICS\\B.BMP", "C:\\PICS\\C.BMP" } } }));
    EXPECT_EQ(f.recorder.labelDrops, (std::vector<Drop> { { &two, { "C:\\PICS\\D.BMP" } } }));
}

} // namespace
