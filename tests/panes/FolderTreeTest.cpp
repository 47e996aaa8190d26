// The folder tree widget: what it paints (pictures from the strip, connector lines, names) on
// the pixels of the real widget, and what clicks, double clicks and drags on it do inside its
// TreeFrame. The strip of these tests is made by code: every strip pixel carries its own
// coordinates in its colour, so a painted pixel tells exactly which strip pixel was copied there.
#include "panes/FolderTree.h"

#include "panes/TreeFrame.h"
#include "platform/Bitmap.h"
#include "platform/DropFiles.h"
#include "platform/MemoryBlock.h"
#include "support/ListInput.h"
#include "support/RecordingPaneHost.h"
#include "support/TempKorvaHome.h"
#include "support/TestEnvironment.h"

#include "support/FolderMap.h"
#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>
#include <map>

namespace {

constexpr platform::ColorRef kBackground = platform::Rgb(0x20, 0x40, 0x60);
constexpr platform::ColorRef kFolderText = platform::Rgb(0xF0, 0x10, 0x10);
constexpr int kStripMarker = 0x80; // the blue value of every strip pixel
constexpr int kRow = kFolderTreeItemHeight;

std::unique_ptr<platform::Bitmap> CodedStrip()
{
    auto strip = platform::Bitmap::Create(900, 60, 1, 32);
    QImage& image = strip->Image();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 900; ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, (x >> 8) | (y << 2), kStripMarker));
    return strip;
}

// What a painted pixel shows: a strip pixel (by its strip coordinates), the black pen, the
// background, the folder text colour, or something else.
std::string Show(QRgb pixel)
{
    if (qBlue(pixel) == kStripMarker)
        return "strip(" + std::to_string(qRed(pixel) | ((qGreen(pixel) & 3) << 8)) + ","
            + std::to_string(qGreen(pixel) >> 2) + ")";
    if (pixel == qRgb(0, 0, 0))
        return "line";
    if (pixel == qRgb(0x20, 0x40, 0x60))
        return "background";
    if (pixel == qRgb(0xF0, 0x10, 0x10))
        return "text";
    return "other";
}

std::string Strip(int x, int y)
{
    return "strip(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

// The tree in memory that the tests start from, with a drive E: holding DATA.
class FakeFolders : public FolderMap {
public:
    FakeFolders()
        : FolderMap(Sample())
    {
        folders["E:"] = { "DATA" };
    }
};

// A window that accepts dropped files and keeps the paths of what it received.
class DropTarget : public platform::Window {
public:
    using platform::Window::Window;
    std::vector<std::vector<std::string>> drops;

protected:
    void OnDropFiles(platform::MemoryHandle drop) override
    {
        drops.push_back(platform::DropFilePaths(drop));
        platform::ReleaseDrop(drop);
    }
};

// A TreeFrame over the fake folders in a top window, beside a drop target.
class FolderTreeTest : public testing::Test {
protected:
    void SetUp() override
    {
        environment.SetColour(ColourRole::Background, kBackground);
        environment.SetColour(ColourRole::Folder, kFolderText);
        environment.strip = strip.get();
        top.setGeometry(40, 40, 600, 400);
        frame = new TreeFrame(environment, host, &top, &folders);
        frame->setGeometry(0, 0, 206, 306);
        target = new DropTarget(&top);
        target->setGeometry(300, 0, 200, 200);
        target->DragAcceptFiles(true);
        top.show();
        QCoreApplication::processEvents();
    }

    FolderTree& Tree() { return frame->Tree(); }
    QImage Grab() { return Tree().grab().toImage(); }
    static QPoint ItemAt(int index) { return { 60, index * kRow + 8 }; }

    void DragTo(int fromIndex, QPoint inTop)
    {
        SendMouse(&Tree(), QEvent::MouseButtonPress, ItemAt(fromIndex));
        const QPoint to = Tree().mapFromGlobal(top.mapToGlobal(inTop));
        SendMouse(&Tree(), QEvent::MouseMove, to);
        SendMouse(&Tree(), QEvent::MouseButtonRelease, to);
        QCoreApplication::processEvents();
    }

    FakeFolders folders;
    std::unique_ptr<platform::Bitmap> strip = CodedStrip();
    TestEnvironment environment;
    RecordingPaneHost host;
    std::vector<std::string>& opened = host.treeFolders;
    platform::Window top;
    TreeFrame* frame = nullptr;
    DropTarget* target = nullptr;
};

TEST_F(FolderTreeTest, TreeSitsInsideTheFrameRingsWithItemHeight18)
{
    EXPECT_EQ(Tree().geometry(), QRect(3, 3, 200, 300));
    EXPECT_EQ(Tree().ItemHeight(), 18);
    EXPECT_EQ(Tree().Id(), kFolderTreeId);
    EXPECT_TRUE(Tree().AcceptsDroppedFiles());
    EXPECT_EQ(Tree().Variant(), ListVariant::SingleColumn);
}

// Items after ShowPath(C:\WINDOWS\SYSTEM):
//   0 "011|C:"  1 "0010|C:\A"  2 "0000|C:\ab"  3 "0000|C:\TEMP"  4 "0111|C:\WINDOWS"
//   5 "00010|C:\WINDOWS\FONTS"  6 "11111|C:\WINDOWS\SYSTEM"  7 "000110|..\SUB1"
//   8 "000111|..\SUB2"
TEST_F(FolderTreeTest, PaintsPicturesByStateAndDepth)
{
    TempKorvaHome home; // C: is a fixed drive
    Tree().ShowPath("C:\\WINDOWS\\SYSTEM");
    const QImage image = Grab();
    struct Case {
        const char* what;
        QPoint at;
        std::string shows;
    };
    const Case cases[] = {
        { "drive picture, fixed drive", { 0, 0 }, Strip(600, 0) },
        { "drive picture, last pixel", { 25, 11 }, Strip(625, 11) },
        { "folder with subfolders (A)", { 20, 1 * kRow }, Strip(866, 20) },
        { "its last pixel", { 39, 1 * kRow + 16 }, Strip(885, 36) },
        { "folder without subfolders (ab)", { 20, 2 * kRow }, Strip(866, 0) },
        { "open folder that is not current (WINDOWS)", { 20, 4 * kRow }, Strip(866, 20) },
        { "current folder at depth 2 (SYSTEM)", { 40, 6 * kRow }, Strip(866, 40) },
        { "depth 3 (SUB1)", { 60, 7 * kRow }, Strip(866, 0) },
        { "nothing right of the picture before the name", { 42 + 20, 7 * kRow + 17 },
            "background" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(image.pixel(c.at)), c.shows) << c.what;
}

TEST_F(FolderTreeTest, PaintsConnectorLinesByTheirDigits)
{
    Tree().ShowPath("C:\\WINDOWS\\SYSTEM");
    const QImage image = Grab();
    struct Case {
        const char* what;
        QPoint at;
        const char* shows;
    };
    const Case cases[] = {
        // A (digit "0", a later sibling follows): the whole height and the branch at top + 9.
        { "A: vertical, top", { 10, 1 * kRow }, "line" },
        { "A: vertical, bottom", { 10, 1 * kRow + 17 }, "line" },
        { "A: branch start", { 11, 1 * kRow + 9 }, "line" },
        { "A: branch end", { 19, 1 * kRow + 9 }, "line" },
        { "A: nothing left of the line", { 9, 1 * kRow + 9 }, "background" },
        // WINDOWS (digit "1", the last child): the line stops at the branch.
        { "WINDOWS: vertical, top", { 10, 4 * kRow }, "line" },
        { "WINDOWS: branch", { 15, 4 * kRow + 9 }, "line" },
        { "WINDOWS: no line below the branch", { 10, 4 * kRow + 10 }, "background" },
        // SUB1 (digits "110"): no lines for the two ancestors that were last, its own in full.
        { "SUB1: no line at level 0", { 10, 7 * kRow + 4 }, "background" },
        { "SUB1: no line at level 1", { 30, 7 * kRow + 4 }, "background" },
        { "SUB1: own line, top", { 50, 7 * kRow }, "line" },
        { "SUB1: own line, bottom", { 50, 7 * kRow + 17 }, "line" },
        { "SUB1: own branch", { 59, 7 * kRow + 9 }, "line" },
        // FONTS (digits "10"): level 0 empty, its own line in full as SYSTEM follows.
        { "FONTS: level 0", { 10, 5 * kRow + 4 }, "background" },
        { "FONTS: own line", { 30, 5 * kRow + 15 }, "line" },
        // The drive has no level and no lines.
        { "drive: no line", { 10, 15 }, "background" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Show(image.pixel(c.at)), c.shows) << c.what;
}

TEST_F(FolderTreeTest, WritesNamesInTheFolderColourAfterThePicture)
{
    Tree().ShowPath("C:\\WINDOWS");
    const QImage image = Grab();
    auto textPixels = [&](int row, int fromX, int toX) {
        int count = 0;
        for (int y = row * kRow; y < (row + 1) * kRow; ++y)
            for (int x = fromX; x < toX; ++x)
                count += Show(image.pixel(x, y)) == "text" ? 1 : 0;
        return count;
    };
    EXPECT_GT(textPixels(0, 30, 60), 0) << "the drive's text \"|C:\" at x 30";
    EXPECT_EQ(textPixels(0, 0, 30), 0);
    EXPECT_GT(textPixels(5, 65, 120), 0) << "FONTS at depth 2: x 25 + 40";
    EXPECT_EQ(textPixels(5, 0, 65), 0);
}

// A file font taller than the tree's 18-pixel rows gets rows of its own height, at creation as
// after a change: the names keep their bottom strokes ("TEMP" does not lose the foot of its E).
TEST_F(FolderTreeTest, RowsFollowAFileFontTallerThanEighteenPixels)
{
    platform::LogFont record = environment.FontRecord(FontRole::File);
    record.height = -24;
    environment.SetFont(FontRole::File, record);
    const int fontHeight = environment.FileFont().Metrics().height;
    ASSERT_GT(fontHeight, kRow);
    EXPECT_EQ(Tree().ItemHeight(), kRow) << "laid out for the old font";
    Tree().FollowFont();
    EXPECT_EQ(Tree().ItemHeight(), fontHeight);

    // The lowest row of ink of the name as the font writes it.
    QImage alone(100, 40, QImage::Format_RGB32);
    alone.fill(Qt::white);
    platform::Dc dc(&alone);
    dc.SelectFont(&environment.FileFont());
    dc.SetTextColor(0);
    dc.TextOut(0, 0, "TEMP");
    dc.EndPainting();
    int lowest = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (alone.pixel(x, y) == qRgb(0, 0, 0))
                lowest = y;
    ASSERT_GT(lowest, kRow);

    auto* fresh = new TreeFrame(environment, host, &top, &folders);
    fresh->setGeometry(0, 0, 206, 306);
    fresh->show();
    EXPECT_EQ(fresh->Tree().ItemHeight(), fontHeight);
    fresh->Tree().ShowPath("C:\\WINDOWS");
    ASSERT_EQ(FolderTreeModel::NameOf(fresh->Tree().GetText(3)), "TEMP");
    const QImage image = fresh->Tree().grab().toImage();
    int lowestDrawn = -1;
    for (int y = 3 * fontHeight; y < 4 * fontHeight; ++y)
        for (int x = 45; x < 145; ++x)
            if (Show(image.pixel(x, y)) == "text")
                lowestDrawn = y - 3 * fontHeight;
    EXPECT_EQ(lowestDrawn, lowest);
}

TEST_F(FolderTreeTest, DrivePictureRowFollowsTheDriveType)
{
    TempKorvaHome home;
    struct Case {
        char letter;
        int type;
        int stripY;
    };
    const Case cases[] = {
        { 'E', platform::kDriveRemovable, 20 },
        { 'F', platform::kDriveFixed, 0 },
        { 'G', platform::kDriveRemote, 40 },
    };
    for (const Case& c : cases) {
        home.AddDrive(c.letter, c.type);
        const std::string drive = std::string(1, c.letter) + ":";
        folders.folders[drive] = { "DATA" };
        Tree().ShowPath(drive + "\\DATA");
        EXPECT_EQ(Show(Grab().pixel(3, 2)), Strip(603, c.stripY + 2)) << drive;
    }
    // The drive alone is current: the current-folder picture, 26 wide.
    Tree().ShowPath("E:");
    const QImage image = Grab();
    EXPECT_EQ(Show(image.pixel(0, 0)), Strip(866, 40));
    EXPECT_EQ(Show(image.pixel(25, 16)), Strip(891, 56));
}

TEST_F(FolderTreeTest, ClickCollapsesAnOpenEntryAndOpensItAgainFromTheSource)
{
    Tree().ShowPath("C:\\WINDOWS");
    ASSERT_EQ(Tree().GetCount(), 7);
    EXPECT_EQ(Tree().GetText(4), "1111|C:\\WINDOWS");

    Click(&Tree(), ItemAt(4));
    EXPECT_EQ(Tree().GetCount(), 5) << "WINDOWS collapsed";
    EXPECT_EQ(Tree().GetText(4), "0011|C:\\WINDOWS") << "and lost its current mark";

    folders.folders["C:\\WINDOWS"].push_back("NEW");
    Click(&Tree(), ItemAt(4));
    ASSERT_EQ(Tree().GetCount(), 8);
    EXPECT_EQ(Tree().GetText(4), "0111|C:\\WINDOWS");
    EXPECT_EQ(Tree().GetText(6), "00010|C:\\WINDOWS\\NEW") << "read afresh";
    EXPECT_EQ(Tree().GetCurSel(), 4) << "the clicked entry stays selected";

    Click(&Tree(), ItemAt(1)); // A opens below itself; WINDOWS moves down
    EXPECT_EQ(Tree().GetText(2), "00001|C:\\A\\X");
    EXPECT_EQ(Tree().GetCount(), 9);
}

TEST_F(FolderTreeTest, ClickBelowTheLastEntryOrOnAnEmptyTreeDoesNothing)
{
    Click(&Tree(), ItemAt(0));
    EXPECT_EQ(Tree().GetCount(), 0);
    Tree().ShowPath("C:\\A");
    Click(&Tree(), ItemAt(10));
    EXPECT_EQ(Tree().GetCount(), 6);
    EXPECT_TRUE(opened.empty());
}

TEST_F(FolderTreeTest, DoubleClickOpensTheEntryInThePaneWithADriveAsItsRoot)
{
    Tree().ShowPath("C:\\WINDOWS");
    auto doubleClick = [&](int index) {
        SendMouse(&Tree(), QEvent::MouseButtonPress, ItemAt(index));
        SendMouse(&Tree(), QEvent::MouseButtonRelease, ItemAt(index));
        SendMouse(&Tree(), QEvent::MouseButtonDblClick, ItemAt(index));
        SendMouse(&Tree(), QEvent::MouseButtonRelease, ItemAt(index));
    };
    doubleClick(3);
    doubleClick(0);
    EXPECT_EQ(opened, (std::vector<std::string> { "C:\\TEMP", "C:\\" }));
}

TEST_F(FolderTreeTest, DragOfAFolderDropsItsPathWithKindFive)
{
    Tree().ShowPath("C:\\WINDOWS\\SYSTEM");
    DragTo(5, { 350, 50 });
    ASSERT_EQ(target->drops.size(), 1u);
    EXPECT_EQ(target->drops[0], (std::vector<std::string> { "C:\\WINDOWS\\FONTS" }));
    EXPECT_EQ(environment.dragSource, DragSourceKind::FolderTree);
    EXPECT_TRUE(Tree().DragText().empty());
}

TEST_F(FolderTreeTest, DragOfTheDriveOrOntoARefusingWindowDropsNothing)
{
    Tree().ShowPath("C:\\WINDOWS");
    environment.dragSource = DragSourceKind::None;
    DragTo(0, { 350, 50 }); // the drive entry
    DragTo(3, { 550, 300 }); // released over the top window, which takes no files
    EXPECT_TRUE(target->drops.empty());
    EXPECT_EQ(environment.dragSource, DragSourceKind::None);
}

TEST_F(FolderTreeTest, PressWhileADialogIsOpenSelectsButDoesNotDrag)
{
    Tree().ShowPath("C:\\WINDOWS");
    environment.dialogOpen = true;
    DragTo(1, { 350, 50 });
    EXPECT_TRUE(target->drops.empty());
    EXPECT_EQ(Tree().GetText(2), "00001|C:\\A\\X") << "A was opened by the selection";
}

TEST_F(FolderTreeTest, LongTreeScrollsTheCurrentEntryIntoView)
{
    std::vector<std::string> many;
    for (int i = 0; i < 60; ++i)
        many.push_back("F" + std::to_string(100 + i));
    folders.folders["C:"] = many;
    Tree().ShowPath("C:\\F150");
    EXPECT_EQ(Tree().GetCount(), 61);
    const int top = Tree().GetTopIndex();
    const int rows = Tree().height() / kRow;
    EXPECT_LE(top, 51);
    EXPECT_GT(top + rows, 51);
    EXPECT_EQ(Show(Grab().pixel(20, (51 - top) * kRow)), Strip(866, 40));
}

} // namespace
