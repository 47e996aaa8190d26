#include "panes/CommandPanel.h"

#include "panes/FilePane.h"
#include "panes/OwnerDrawList.h"
#include "platform/Profile.h"
#include "support/PaneFixture.h"
#include "support/PixelSurface.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Placement {
    int x, y, width, height;
    friend bool operator==(const Placement&, const Placement&) = default;
};

Placement PlaceOf(const QWidget& widget)
{
    const QRect r = widget.geometry();
    return { r.x(), r.y(), r.width(), r.height() };
}

void PrintTo(const Placement& p, std::ostream* out)
{
    *out << "(" << p.x << ", " << p.y << ", " << p.width << " x " << p.height << ")";
}

// The command list and the page list as a pane creates them, in an environment whose menu row
// height (the large menu font's height + 10) is the lists' item height, 20.
struct PanelLists {
    PanelLists()
    {
        platform::LogFont menuFont = environment.FontRecord(FontRole::LargeMenu);
        menuFont.height = -10;
        environment.SetFont(FontRole::LargeMenu, menuFont);
        commands.Create(&host, kCommandListId, ListVariant::SingleSelection);
        pages.Create(&host, kPageListId, ListVariant::SingleSelection);
        host.resize(700, 200);
    }
    TestEnvironment environment;
    QWidget host;
    OwnerDrawList commands { environment,
        {
            .drawing = DrawingStyle::CommandButton,
            .frame = FrameStyle::Bevel,
            .cell = { 110, 20 },
            .inset = { -1, -2 },
        } };
    OwnerDrawList pages { environment,
        {
            .drawing = DrawingStyle::TextButton,
            .frame = FrameStyle::Bevel,
            .cell = { 60, 20 },
            .inset = { -1, -2 },
        } };
};

TEST(CommandTableTest, CaptionsAreTheExactCp932Bytes)
{
    const auto& table = CommandTable();
    ASSERT_EQ(table.size(), 22u);
    // "表" ends in 0x5C and "ソ" too: a converter that took them for backslashes would show.
    EXPECT_EQ(table[0].fullItem, "00/\x89\xE6 \x91\x9C \x95\x5C \x8E\xA6 \x82\x50");
    EXPECT_EQ(table[9].fullItem, "21/  \x83\x54\x83\x93\x83\x76\x83\x8B\x8D\xEC\x90\xAC  ");
    // "名　前": a full-width blank between the two characters.
    EXPECT_EQ(table[18].fullItem, "17/\x83\x5C\x81\x5B\x83\x67\x81\x45\x96\xBC\x81\x40\x91\x4F");
    EXPECT_EQ(table[9].numberItem, "21/");
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].fullItem.compare(0, 3, table[i].numberItem), 0) << i;
        EXPECT_EQ(CommandOfItem(table[i].fullItem), table[i].command) << i;
    }
    EXPECT_EQ(CommandPages()[3], "\x83\x5C \x81\x5B \x83\x67");
}

TEST(CommandTableTest, CommandOfAnItem)
{
    const struct {
        const char* item;
        std::optional<Command> command;
    } cases[] = {
        { "00/", Command::PictureView1 },
        { "21/  x", Command::MakeSelectedSamples },
        { "20", Command::ChooseMask },
        { "-", std::nullopt },
        { "", std::nullopt },
        { "2", std::nullopt },
        { "22/", std::nullopt }, // beyond the table
        { "25/", std::nullopt },
        { "a1/", std::nullopt },
        { "1a/", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandOfItem(c.item), c.command) << '"' << c.item << '"';
}

TEST(CommandPanelTest, FullFormHasTheCommandsAndFiveBlanks)
{
    PanelLists lists;
    FillCommands(lists.commands, lists.pages, kMenuFormFull);
    const std::vector<std::string> items = PaneFixture::Items(lists.commands);
    ASSERT_EQ(items.size(), 27u);
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(items[i], CommandTable()[i].fullItem) << i;
    for (int i = 22; i < 27; ++i)
        EXPECT_EQ(items[i], "-") << i;
    EXPECT_EQ(items[9].substr(0, 3), "21/");
    EXPECT_EQ(items[10].substr(0, 3), "09/");
    EXPECT_EQ(lists.commands.ColumnWidth(), 110);
    // Two rows of the environment's menu row height.
    EXPECT_EQ(PlaceOf(lists.commands), (Placement { 130, 5, 440, 40 }));
    EXPECT_EQ(PlaceOf(lists.pages), (Placement { 5, 5, 120, 40 }));
}

TEST(CommandPanelTest, NumberFormHasTheNumbersAloneAndNoPageList)
{
    PanelLists lists;
    FillCommands(lists.commands, lists.pages, kMenuFormFull);
    FillCommands(lists.commands, lists.pages, kMenuFormNumbers);
    const std::vector<std::string> items = PaneFixture::Items(lists.commands);
    ASSERT_EQ(items.size(), 22u);
    EXPECT_EQ(items[0], "00/");
    EXPECT_EQ(items[8], "08/");
    EXPECT_EQ(items[9], "21/");
    EXPECT_EQ(items[10], "09/");
    EXPECT_EQ(items[21], "20/");
    for (const std::string& item : items)
        EXPECT_EQ(item.size(), 3u) << item;
    EXPECT_EQ(lists.commands.ColumnWidth(), 25);
    EXPECT_EQ(PlaceOf(lists.commands), (Placement { 5, 5, 600, 20 }));
    EXPECT_EQ(lists.pages.width(), 0);
    EXPECT_EQ(lists.pages.height(), 0);
}

TEST(CommandPanelTest, AnotherModeLeavesTheListEmptyAndInPlace)
{
    PanelLists lists;
    FillCommands(lists.commands, lists.pages, kMenuFormFull);
    const Placement before = PlaceOf(lists.commands);
    for (int mode : { 0, 1, 4, -1 }) {
        FillCommands(lists.commands, lists.pages, mode);
        EXPECT_EQ(lists.commands.GetCount(), 0) << mode;
        EXPECT_EQ(PlaceOf(lists.commands), before) << mode;
    }
}

TEST(CommandPanelTest, ToggledFormSwapsTwoAndThreeOnly)
{
    EXPECT_EQ(ToggledMenuForm(2), 3);
    EXPECT_EQ(ToggledMenuForm(3), 2);
    EXPECT_EQ(ToggledMenuForm(0), 0);
    EXPECT_EQ(ToggledMenuForm(5), 5);
}

TEST(CommandPanelTest, PageButtonsBringTheirFirstCommandToTheTop)
{
    PanelLists lists;
    FillCommandPages(lists.pages);
    EXPECT_EQ(PaneFixture::Items(lists.pages),
        (std::vector<std::string>(CommandPages().begin(), CommandPages().end())));
    FillCommands(lists.commands, lists.pages, kMenuFormFull);
    lists.host.show();

    for (int page : { 0, 1, 2, 3 }) {
        ShowCommandPage(lists.commands, page);
        EXPECT_EQ(lists.commands.GetTopIndex(), page * 8) << page;
    }
    ShowCommandPage(lists.commands, 7); // no such page
    EXPECT_EQ(lists.commands.GetTopIndex(), 24);
}

// The last page button shows the blank items at the end of the list: each is painted with its
// raised frame only, no picture and no text.
TEST(CommandPanelTest, SortPageShowsTheBlankItems)
{
    PanelLists lists;
    FillCommands(lists.commands, lists.pages, kMenuFormFull);
    lists.host.show();
    ShowCommandPage(lists.commands, 3);

    const int top = lists.commands.GetTopIndex();
    const ListGeometry geometry = lists.commands.Geometry();
    const int shown = geometry.VisibleRows() * geometry.VisibleColumns();
    EXPECT_EQ(top, 24) << "the blank items come first";
    for (int item = 24; item <= 26; ++item) {
        EXPECT_GE(item, top);
        EXPECT_LT(item, top + shown) << "item " << item << " top " << top;
    }
    const QImage image = lists.commands.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const platform::Rect cell = geometry.ItemRect(24, top);
    ASSERT_FALSE(cell.IsEmpty());
    // Inside the frame of a blank item there is only the list's background.
    const QRgb inside = image.pixel(cell.left + 6, cell.top + 6);
    for (int y = cell.top + 4; y < cell.bottom - 4; ++y)
        for (int x = cell.left + 4; x < cell.right - 4; ++x)
            ASSERT_EQ(image.pixel(x, y), inside) << x << "," << y;
}

// Two panes in one environment, as the frame holds them.
class PanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int n = 0; n < 2; ++n)
            panes[n] = &f.MakePane(n + 1, 700, 400);
    }

    PaneFixture f;
    TestEnvironment& environment = f.environment;
    FilePane* panes[2] = {};
};

TEST_F(PanesTest, TogglingTwiceReturnsBothPanelsToTheirFirstFormAndPlace)
{
    ASSERT_EQ(environment.MenuDispMode(), kMenuFormFull);
    std::vector<std::string> firstItems[2];
    Placement firstPlace[2];
    Placement firstFileList[2];
    for (int n = 0; n < 2; ++n) {
        firstItems[n] = PaneFixture::Items(panes[n]->CommandList());
        firstPlace[n] = PlaceOf(panes[n]->CommandList());
        firstFileList[n] = PlaceOf(panes[n]->FileList());
    }
    ASSERT_EQ(firstItems[0].size(), 27u);

    ToggleMenuForm(*panes[0], *panes[1]);
    EXPECT_EQ(environment.MenuDispMode(), kMenuFormNumbers);
    const int h = environment.MenuRowHeight();
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(panes[n]->CommandList().GetCount(), 22) << n;
        EXPECT_EQ(panes[n]->CommandList().GetText(9), "21/") << n;
        EXPECT_EQ(panes[n]->CommandList().ColumnWidth(), 25) << n;
        EXPECT_EQ(panes[n]->PageList().width(), 0) << n;
        // The pane's layout moves the file list up by one row and makes it taller by one.
        EXPECT_EQ(panes[n]->FileList().y(), firstFileList[n].y - h) << n;
        EXPECT_EQ(panes[n]->FileList().height(), firstFileList[n].height + h) << n;
    }

    ToggleMenuForm(*panes[0], *panes[1]);
    EXPECT_EQ(environment.MenuDispMode(), kMenuFormFull);
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(PaneFixture::Items(panes[n]->CommandList()), firstItems[n]) << n;
        EXPECT_EQ(PlaceOf(panes[n]->CommandList()), firstPlace[n]) << n;
        EXPECT_EQ(PlaceOf(panes[n]->FileList()), firstFileList[n]) << n;
        EXPECT_EQ(panes[n]->CommandList().ColumnWidth(), 110) << n;
        EXPECT_GT(panes[n]->PageList().width(), 0) << n;
    }
}

TEST_F(PanesTest, ToggleLeavesAnEditedModeAlone)
{
    environment.SetMenuDispMode(1);
    ToggleMenuForm(*panes[0], *panes[1]);
    EXPECT_EQ(environment.MenuDispMode(), 1);
    EXPECT_EQ(panes[0]->CommandList().GetCount(), 0);
    EXPECT_EQ(panes[1]->CommandList().GetCount(), 0);
}

TEST_F(PanesTest, PanelsStartedInTheNumberFormShowTheirPageListsAfterAToggle)
{
    environment.SetMenuDispMode(kMenuFormNumbers);
    QWidget host;
    host.resize(700, 400);
    FilePane pane(environment, f.recorder, &host);
    pane.SetPaneNumber(1);
    pane.setGeometry(0, 0, 700, 400);
    FillCommands(pane.CommandList(), pane.PageList(), environment.MenuDispMode());
    pane.LayoutPane(PaneLayout::Full);
    host.show();
    ASSERT_FALSE(pane.CommandList().isHidden());
    EXPECT_EQ(pane.PageList().width(), 0);

    ToggleMenuForm(pane, *panes[1]);
    EXPECT_EQ(environment.MenuDispMode(), kMenuFormFull);
    EXPECT_FALSE(pane.PageList().isHidden());
    EXPECT_GT(pane.PageList().width(), 0);
    EXPECT_EQ(pane.CommandList().GetCount(), 27);
}

} // namespace

namespace {

platform::ColorRef ColourOf(QRgb pixel)
{
    return platform::Rgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

} // namespace

// Each page caption, written with the large menu font in its 60-pixel button, shows whole: a
// 60-pixel button leaves 51 pixels after the painter's inset and origin, and the ink of
// "表示方式", "画像作成" and "ファイル" is 51 or 52 wide, the bold's ink reaching a column
// past the last character's width. They are drawn with the gaps between their characters
// narrowed, ending a column before the button's clip with the ink of their characters kept.
TEST_F(PanesTest, PageCaptionsShowWholeInTheirButtons)
{
    OwnerDrawList& pages = panes[0]->PageList();
    ASSERT_EQ(pages.GetCount(), 4);
    const QImage image = pages.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const ListGeometry geometry = pages.Geometry();
    const platform::ColorRef background = environment.Colour(ColourRole::Background);
    const platform::ColorRef text = environment.Colour(ColourRole::Text);
    for (int i = 0; i < pages.GetCount(); ++i) {
        const std::string caption = pages.GetText(i);
        PixelSurface alone(120, 30, background);
        alone.dc.SelectFont(&environment.LargeMenuFont());
        alone.dc.SetTextColor(text);
        alone.dc.SetBkColor(background);
        alone.dc.SetBkMode(platform::BackgroundMode::Transparent);
        alone.dc.TextOut(0, 0, caption);
        int inkRight = -1;
        int inkAlone = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x)
                if (alone.dc.GetPixel(x, y) == text) {
                    inkRight = std::max(inkRight, x);
                    ++inkAlone;
                }
        ASSERT_GT(inkRight, 30) << "caption " << i;

        // The text painter's origin is 3 pixels into the button's rectangle shrunk by 3.
        const platform::Rect cell = geometry.ItemRect(i, pages.GetTopIndex());
        const int x0 = cell.left + 6;
        const int shown = cell.right - 3 - x0;
        EXPECT_EQ(shown, 51);
        int inkShown = 0;
        int shownRight = -1;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                if (ColourOf(image.pixel(x, y)) == text) {
                    shownRight = std::max(shownRight, x);
                    ++inkShown;
                }
        // Glyphs moved by part of a pixel round a few pixels otherwise; a cut character loses
        // a column of its strokes.
        EXPECT_NEAR(inkShown, inkAlone, inkAlone / 50) << "caption " << i;
        EXPECT_LT(shownRight, x0 + shown - 1) << "caption " << i << " reaches the clip";
    }
}
