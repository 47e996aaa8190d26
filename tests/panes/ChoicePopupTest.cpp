#include "panes/ChoicePopup.h"

#include "panes/FilePane.h"
#include "panes/OwnerDrawList.h"
#include "platform/Text.h"
#include "support/PaneFixture.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Cp932FromUtf8;

// A started application with a pane and its two popups; the host lists the stored sets as a
// A pane in a test environment with its two popups; the host lists the stored sets as a
class ChoicePopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.stored[kChoiceMasks] = std::vector<std::string>(15, "*.*");
        host.stored[kChoiceQuickFolders] = std::vector<std::string>(10);
        pane = &f.MakePane(1, 700, 400);
        for (int kind = 1; kind <= 2; ++kind) {
            popups[kind - 1] = pane->Popup(kind);
            ASSERT_NE(popups[kind - 1], nullptr) << kind;
            ASSERT_EQ(popups[kind - 1]->Kind(), kind);
        }
    }

    ChoicePopup& Popup(int kind) { return *popups[kind - 1]; }

    // Both shown states, as "12", "1-", "-2" or "--".
    std::string Shown()
    {
        std::string shown;
        shown += Popup(1).IsShown() ? '1' : '-';
        shown += Popup(2).IsShown() ? '2' : '-';
        EXPECT_EQ(Popup(1).IsShown(), Popup(1).isVisible());
        EXPECT_EQ(Popup(2).IsShown(), Popup(2).isVisible());
        return shown;
    }

    void Choose(ChoicePopup& popup, int index)
    {
        popup.ChoiceList().SetCurSel(index);
        popup.SendMessage(kListNotifyMessage, kChoiceListId, kNotifySelChange << 16);
    }

    PaneFixture f;
    RecordingPaneHost& host = f.recorder;
    TestEnvironment& environment = f.environment;
    FilePane* pane = nullptr;
    ChoicePopup* popups[2] = {};
};

TEST_F(ChoicePopupTest, ManualsTwiceOpensThenHidesPopupOne)
{
    EXPECT_EQ(Shown(), "--");
    Popup(1).OpenChoice(kChoiceManuals);
    EXPECT_EQ(Shown(), "1-");
    EXPECT_EQ(Popup(1).CurrentSet(), kChoiceManuals);
    Popup(1).OpenChoice(kChoiceManuals);
    EXPECT_EQ(Shown(), "--");
    Popup(1).OpenChoice(kChoiceManuals);
    EXPECT_EQ(Shown(), "1-");
}

TEST_F(ChoicePopupTest, PopupOneWithAnotherSetHidesBothAndShowsItself)
{
    Popup(1).OpenChoice(kChoiceManuals);
    Popup(2).OpenChoice(kChoiceMasks); // a hidden popup is shown, the other stays
    EXPECT_EQ(Shown(), "12");

    Popup(1).OpenChoice(kChoiceQuickFolders);
    EXPECT_EQ(Shown(), "1-");
    EXPECT_EQ(Popup(1).CurrentSet(), kChoiceQuickFolders);
    EXPECT_EQ(Popup(1).ChoiceList().GetCount(), 10);

    // The same set again now hides popup 1, and popup 2 stays hidden.
    Popup(1).OpenChoice(kChoiceQuickFolders);
    EXPECT_EQ(Shown(), "--");
}

TEST_F(ChoicePopupTest, PopupTwoSameSetHidesOtherSetShowsAgain)
{
    Popup(2).OpenChoice(kChoiceColours);
    EXPECT_EQ(Shown(), "-2");
    EXPECT_EQ(Popup(2).ChoiceList().GetCount(), 8);

    Popup(2).OpenChoice(kChoiceFonts);
    EXPECT_EQ(Shown(), "-2");
    EXPECT_EQ(Popup(2).CurrentSet(), kChoiceFonts);
    EXPECT_EQ(PaneFixture::Items(Popup(2).ChoiceList()),
        (std::vector<std::string> { Cp932FromUtf8("ファイルフォント"),
            Cp932FromUtf8("メニューフォント大"), Cp932FromUtf8("メニューフォント小") }));

    Popup(1).OpenChoice(kChoiceManuals);
    Popup(2).OpenChoice(kChoiceFonts); // popup 2 alone goes; popup 1 stays
    EXPECT_EQ(Shown(), "1-");
}

TEST_F(ChoicePopupTest, FixedSetsListTheirItems)
{
    const struct {
        int set;
        int count;
        int index;
        const char* item;
    } cases[] = {
        { kChoiceManuals, 9, 0, "用途別マニュアル" },
        { kChoiceManuals, 9, 8, "任意の画面上" },
        { kChoiceColours, 8, 5, "隠しファイル" },
        { kChoiceColours, 8, 7, "ボーダー" },
        { kChoiceFonts, 3, 1, "メニューフォント大" },
    };
    for (const auto& c : cases) {
        const std::vector<std::string> items = ChoiceItems(c.set);
        ASSERT_EQ(static_cast<int>(items.size()), c.count) << c.set;
        EXPECT_EQ(items[c.index], Cp932FromUtf8(c.item)) << c.set << " " << c.index;
    }
    EXPECT_TRUE(ChoiceItems(4).empty());
    // The stored sets are the host's to list.
    EXPECT_TRUE(ChoiceItems(kChoiceMasks).empty());
    EXPECT_TRUE(ChoiceItems(kChoiceQuickFolders).empty());
}

// Each popup is titled after the set it shows (the window manager puts the program's name on
// an untitled window).
TEST_F(ChoicePopupTest, APopupIsTitledAfterItsSet)
{
    const struct {
        int kind;
        int set;
        const char* title;
    } cases[] = {
        { 1, kChoiceManuals, "マニュアル" },
        { 1, kChoiceQuickFolders, "クイックフォルダ" },
        { 2, kChoiceMasks, "マスク指定" },
        { 2, kChoiceColours, "色指定" },
        { 2, kChoiceFonts, "フォント" },
    };
    for (const auto& c : cases) {
        Popup(c.kind).OpenChoice(c.set);
        EXPECT_EQ(Popup(c.kind).windowTitle().toStdString(), c.title) << c.set;
    }
}

TEST_F(ChoicePopupTest, StoredSetsListTheHostsItemsAndQuickFoldersAloneAcceptDrops)
{
    std::vector<std::string> expected(10);
    expected[1] = "C:\\WINDOWS";
    expected[9] = "D:";
    host.stored[kChoiceQuickFolders] = expected;
    host.stored[kChoiceMasks] = { "*.TXT", "" };
    OwnerDrawList& list = Popup(1).ChoiceList();

    Popup(1).Fill(kChoiceQuickFolders);
    EXPECT_EQ(PaneFixture::Items(list), expected);
    EXPECT_TRUE(list.AcceptsDroppedFiles());
    Popup(2).Fill(kChoiceMasks);
    EXPECT_EQ(
        PaneFixture::Items(Popup(2).ChoiceList()), (std::vector<std::string> { "*.TXT", "" }));

    Popup(1).Fill(kChoiceManuals);
    EXPECT_FALSE(list.AcceptsDroppedFiles());
    Popup(2).Fill(kChoiceMasks);
    EXPECT_FALSE(Popup(2).ChoiceList().AcceptsDroppedFiles());
}

// The pane's top-level window, which in the program is the main window.
TEST_F(ChoicePopupTest, PopupIsSizedToItsItemsAndPlacedFromTheMainWindow)
{
    QWidget* main = pane->window();
    ASSERT_NE(main, nullptr);
    main->move(40, 30);
    const QPoint corner = main->frameGeometry().topLeft();
    const int h = environment.MenuRowHeight();

    const struct {
        int kind;
        int set;
        int count;
        int dx;
    } cases[] = {
        { 1, kChoiceManuals, 9, 150 },
        { 1, kChoiceQuickFolders, 10, 150 },
        { 2, kChoiceMasks, 15, 300 },
        { 2, kChoiceFonts, 3, 300 },
    };
    for (const auto& c : cases) {
        ChoicePopup& popup = Popup(c.kind);
        popup.Fill(c.set);
        const QRect list = popup.ChoiceList().geometry();
        EXPECT_EQ(list, QRect(10, 10, 150, c.count * h)) << c.set;
        EXPECT_EQ(popup.size(), QSize(170, c.count * h + 50)) << c.set;
        EXPECT_EQ(popup.pos(), corner + QPoint(c.dx, 100)) << c.set;
    }
}

// The edit request (a right press) of the two stored sets goes to the host; the popup lists the
// set anew when the host changed it, and stays shown.
TEST_F(ChoicePopupTest, EditRequestsOfTheStoredSetsReachTheHost)
{
    const struct {
        int kind;
        ChoiceSet set;
        int index;
        bool changed;
    } cases[] = {
        { 2, kChoiceMasks, 3, true },
        { 2, kChoiceMasks, 14, false },
        { 1, kChoiceQuickFolders, 0, true },
        { 1, kChoiceQuickFolders, 9, false },
    };
    for (const auto& c : cases) {
        ChoicePopup& popup = Popup(c.kind);
        popup.Fill(c.set);
        popup.ShowPopup();
        host.edits.clear();
        host.editsChange = c.changed;
        host.editedText = "*.NEW";
        const std::string before = popup.ChoiceList().GetText(c.index);
        popup.SendMessage(kListRightPressMessage, static_cast<platform::WParam>(c.index), 0);
        using Choice = RecordingPaneHost::Choice;
        EXPECT_EQ(host.edits, (std::vector<Choice> { { c.set, c.index } })) << c.index;
        EXPECT_EQ(popup.CurrentSet(), c.set);
        EXPECT_EQ(popup.ChoiceList().GetText(c.index), c.changed ? "*.NEW" : before) << c.index;
        EXPECT_TRUE(popup.IsShown()) << c.index;
    }
}

TEST_F(ChoicePopupTest, EditRequestsOutOfPlaceReachNoHost)
{
    // An index at or beyond the item count, a negative one, and the sets that are not stored
    // open no dialog: the host is not asked.
    Popup(2).OpenChoice(kChoiceMasks);
    Popup(2).SendMessage(kListRightPressMessage, 15, 0);
    Popup(2).SendMessage(kListRightPressMessage, 0xFFFF, 0);
    Popup(2).OpenChoice(kChoiceColours);
    Popup(2).SendMessage(kListRightPressMessage, 2, 0);
    Popup(1).OpenChoice(kChoiceManuals);
    Popup(1).SendMessage(kListRightPressMessage, 2, 0);
    Popup(1).OpenChoice(kChoiceQuickFolders);
    Popup(1).SendMessage(kListRightPressMessage, 10, 0);
    EXPECT_TRUE(host.edits.empty());
}

TEST_F(ChoicePopupTest, AChoiceHidesBothPopupsAndReachesTheHost)
{
    const struct {
        ChoiceSet set;
        int kind;
        int index;
    } cases[] = {
        { kChoiceMasks, 2, 2 },
        { kChoiceColours, 2, 7 },
        { kChoiceFonts, 2, 0 },
        { kChoiceManuals, 1, 8 },
        { kChoiceQuickFolders, 1, 3 },
    };
    using Choice = RecordingPaneHost::Choice;
    std::vector<Choice> expected;
    for (const auto& c : cases) {
        Popup(1).OpenChoice(c.kind == 1 ? c.set : kChoiceManuals);
        Popup(2).OpenChoice(c.kind == 2 ? c.set : kChoiceMasks);
        ASSERT_EQ(Shown(), "12") << c.set;
        Choose(Popup(c.kind), c.index);
        EXPECT_EQ(Shown(), "--") << c.set;
        expected.push_back({ c.set, c.index });
    }
    EXPECT_EQ(host.choices, expected);
}

TEST_F(ChoicePopupTest, ColourFontAndManualChoicesHideBothPopups)
{
    for (int set : { kChoiceColours, kChoiceFonts }) {
        Popup(1).OpenChoice(kChoiceManuals);
        Popup(2).OpenChoice(set);
        ASSERT_EQ(Shown(), "12");
        Choose(Popup(2), 1);
        EXPECT_EQ(Shown(), "--") << set;
    }
    Popup(1).OpenChoice(kChoiceManuals);
    Choose(Popup(1), 1);
    EXPECT_EQ(Shown(), "--");

    // No item chosen (the selection cleared) changes nothing.
    Popup(2).OpenChoice(kChoiceColours);
    Choose(Popup(2), -1);
    EXPECT_EQ(Shown(), "-2");
}

TEST_F(ChoicePopupTest, PopupPaintsBackgroundAndThreeBorderRings)
{
    environment.SetColour(ColourRole::Border, platform::Rgb(255, 0, 0));
    environment.SetColour(ColourRole::Background, platform::Rgb(0, 0, 255));
    Popup(2).OpenChoice(kChoiceFonts);
    const QImage image = Popup(2).grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const int w = image.width();
    const int hgt = image.height();
    for (int ring = 0; ring < 3; ++ring) {
        EXPECT_EQ(image.pixel(ring, hgt / 2), red) << ring;
        EXPECT_EQ(image.pixel(w - 1 - ring, hgt / 2), red) << ring;
        EXPECT_EQ(image.pixel(w / 2, ring), red) << ring;
        EXPECT_EQ(image.pixel(w / 2, hgt - 1 - ring), red) << ring;
    }
    EXPECT_EQ(image.pixel(3, hgt / 2), blue);
    EXPECT_EQ(image.pixel(w / 2, hgt - 4), blue); // below the list
    EXPECT_EQ(image.pixel(5, 5), blue); // left of and above the list
}

} // namespace
