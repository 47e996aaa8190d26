#include "panes/ChangeFolder.h"

#include "model/FitPath.h"
#include "model/FolderText.h"
#include "panes/FilePane.h"
#include "panes/InfoLabel.h"
#include "platform/DosFs.h"
#include "support/PaneFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <regex>

namespace {

using Names = std::vector<std::string>;

class ChangeFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.home.AddFile("C:/A/B/IN_B.TXT");
        f.home.AddFolder("C:/A/AA");
        f.home.AddFolder("C:/A/C");
        f.home.AddFile("C:/A/FILE.TXT");
        f.home.AddFolder("C:/Z");
    }

    std::string CaretName(FilePane& pane)
    {
        OwnerDrawList& list = pane.FileList();
        return PaneFixture::Names(list).at(static_cast<std::size_t>(list.GetCaretIndex()));
    }

    // A press and release on the item (the list's 0x0408).
    void Click(FilePane& pane, const std::string& name)
    {
        const Names names = PaneFixture::Names(pane.FileList());
        auto it = std::find(names.begin(), names.end(), name);
        ASSERT_NE(it, names.end()) << name;
        pane.FileList().SetCaretIndex(static_cast<int>(it - names.begin()));
        pane.SendMessage(kPaneOpenCaretMessage, 0, 0);
    }

    PaneFixture f;
};

TEST_F(ChangeFolderTest, UpTheTreeTheCaretLandsOnTheFolderJustLeft)
{
    FilePane& pane = f.MakePane(1);
    std::vector<std::string>& followed = f.recorder.folders;
    followed.clear();

    EXPECT_EQ(ChangeFolder(pane, "C:\\A\\B"), 0);
    EXPECT_EQ(pane.Folder(), "C:\\A\\B");
    EXPECT_EQ(PaneFixture::Names(pane.FileList()), (Names { "..", "IN_B.TXT" }));
    EXPECT_EQ(pane.FileList().GetCaretIndex(), 0);

    ChangeFolder(pane, "..");
    EXPECT_EQ(pane.Folder(), "C:\\A");
    EXPECT_EQ(PaneFixture::Names(pane.FileList()), (Names { "..", "AA", "B", "C", "FILE.TXT" }));
    EXPECT_EQ(CaretName(pane), "B");

    ChangeFolder(pane, "..");
    EXPECT_EQ(pane.Folder(), "C:");
    EXPECT_EQ(CaretName(pane), "A");

    ChangeFolder(pane, "..");
    EXPECT_EQ(pane.Folder(), "C:");
    EXPECT_EQ(pane.FileList().GetCaretIndex(), 0);

    EXPECT_EQ(followed, (std::vector<std::string> { "C:\\A\\B", "C:\\A", "C:", "C:" }));
}

TEST_F(ChangeFolderTest, TheFolderJustLeftIsScrolledIntoView)
{
    for (int i = 0; i < 200; ++i)
        f.home.AddFolder("C:/MANY/D" + std::to_string(1000 + i));
    f.home.AddFile("C:/MANY/D1190/X.TXT");
    FilePane& pane = f.MakePane(1);
    ChangeFolder(pane, "C:\\MANY\\D1190");
    ChangeFolder(pane, "..");
    EXPECT_EQ(CaretName(pane), "D1190");
    OwnerDrawList& list = pane.FileList();
    const auto cell = list.Geometry().ItemRect(list.GetCaretIndex(), list.GetTopIndex());
    EXPECT_FALSE(cell.IsEmpty());
    EXPECT_LE(cell.right, list.width());
}

TEST_F(ChangeFolderTest, OpeningAFolderOrTheParentEntryFromTheList)
{
    FilePane& pane = f.MakePane(1);
    ChangeFolder(pane, "C:\\A");
    Click(pane, "B");
    EXPECT_EQ(pane.Folder(), "C:\\A\\B");
    Click(pane, "..");
    EXPECT_EQ(pane.Folder(), "C:\\A");
    EXPECT_EQ(CaretName(pane), "B");

    // A file does nothing here, nor does an empty list.
    Click(pane, "FILE.TXT");
    EXPECT_EQ(pane.Folder(), "C:\\A");
    ChangeFolder(pane, "C:\\A\\NOWHERE");
    EXPECT_EQ(pane.FileList().GetCount(), 0);
    pane.SendMessage(kPaneOpenCaretMessage, 0, 0);
    EXPECT_EQ(pane.Folder(), "C:\\A\\NOWHERE");
}

TEST_F(ChangeFolderTest, TheDriveListOpensTheCurrentFolderOfTheDrive)
{
    f.home.AddDrive('D');
    f.home.AddFolder("D:/WORK");
    f.home.AddFile("D:/WORK/W.TXT");
    f.home.AddDrive('E');
    f.home.MapDrive('F', f.home.Root() + "/missing");
    FilePane& pane = f.MakePane(1);
    ASSERT_EQ(platform::SetCurrentFolder("D:\\WORK"), 0);
    ChangeFolder(pane, "C:\\A");

    auto chooseDrive = [&](const std::string& item) {
        OwnerDrawList& drives = pane.DriveList();
        for (int i = 0; i < drives.GetCount(); ++i)
            if (drives.GetText(i) == item)
                drives.SetCurSel(i);
        ASSERT_EQ(drives.GetText(drives.GetCurSel()), item);
        pane.SendMessage(kListNotifyMessage, kDriveListId, kNotifySelChange << 16);
    };
    chooseDrive("3/D:");
    EXPECT_EQ(pane.Folder(), "D:\\WORK");
    EXPECT_EQ(PaneFixture::Names(pane.FileList()), (Names { "..", "W.TXT" }));
    chooseDrive("3/E:");
    EXPECT_EQ(pane.Folder(), "E:");
    // C: keeps the folder it was left in.
    chooseDrive("3/C:");
    EXPECT_EQ(pane.Folder(), "C:\\A");
    // A drive that is not ready stays its drive text, reads 000.0 and lists nothing.
    chooseDrive("3/F:");
    EXPECT_EQ(pane.Folder(), "F:");
    EXPECT_EQ(pane.LabelText(1), "000.0");
    EXPECT_EQ(pane.FileList().GetCount(), 0);
}

TEST_F(ChangeFolderTest, TheLabelShowsTheDriveUsageAndTheShortenedFolder)
{
    const std::string deep = "C:/VERYLONG/FOLDERNA/MESTHATG/OPASTTHE/LIMIT";
    f.home.AddFolder(deep);
    FilePane& pane = f.MakePane(1);
    // C: lies on the temporary folder's file system, which the tests beside this one fill and
    // empty: the label is compared with the usage of a moment in which it held still.
    std::string before;
    std::string after;
    for (int tries = 0; tries < 100 && (tries == 0 || before != after); ++tries) {
        before = LabelTextsFor("C:\\A").usage;
        ChangeFolder(pane, "C:\\A");
        after = LabelTextsFor("C:\\A").usage;
    }
    EXPECT_TRUE(std::regex_match(pane.LabelText(1), std::regex("[01][0-9][0-9]\\.[0-9]")))
        << pane.LabelText(1);
    ASSERT_EQ(before, after) << "the temporary folder's usage never held still";
    EXPECT_EQ(pane.LabelText(1), after);
    EXPECT_EQ(pane.LabelText(2), FitPath("C:\\A", 28));
    EXPECT_EQ(pane.LabelText(3), "");
    ASSERT_NE(pane.Label(), nullptr);
    EXPECT_EQ(pane.Label()->Text(2), pane.LabelText(2));

    const std::string folder = "C:\\VERYLONG\\FOLDERNA\\MESTHATG\\OPASTTHE\\LIMIT";
    ChangeFolder(pane, folder);
    EXPECT_EQ(pane.Folder(), folder);
    EXPECT_EQ(pane.LabelText(2), FitPath(folder, 28));
    EXPECT_LE(pane.LabelText(2).size(), 28u);
    EXPECT_NE(pane.LabelText(2), folder);
}

TEST_F(ChangeFolderTest, RefreshShowsANewlyMadeFile)
{
    FilePane& pane = f.MakePane(1);
    ChangeFolder(pane, "C:\\A\\B");
    f.home.AddFile("C:/A/B/NEW.TXT");
    pane.SendMessage(kPaneRefreshMessage);
    EXPECT_EQ(pane.Folder(), "C:\\A\\B");
    EXPECT_EQ(PaneFixture::Names(pane.FileList()), (Names { "..", "IN_B.TXT", "NEW.TXT" }));

    // Posted, as the drop targets do, it runs when the event loop comes to it.
    f.home.AddFile("C:/A/B/NEWER.TXT");
    pane.PostMessage(kPaneRefreshMessage);
    QApplication::processEvents();
    EXPECT_EQ(pane.FileList().GetCount(), 4);

    // Command 15 too.
    f.home.AddFile("C:/A/B/NEWEST.TXT");
    pane.RunCommand(Command::Redisplay);
    EXPECT_EQ(pane.FileList().GetCount(), 5);
}

TEST_F(ChangeFolderTest, NavigationButtons)
{
    for (int i = 0; i < 119; ++i)
        f.home.AddFile("C:/BIG/F" + std::to_string(1000 + i) + ".TXT");
    f.home.AddFolder("C:/BIG/SUB");
    FilePane& pane = f.MakePane(1, 700, 500);
    ChangeFolder(pane, "C:\\BIG\\SUB");
    ChangeFolder(pane, "..");
    OwnerDrawList& list = pane.FileList();
    ASSERT_EQ(list.GetCount(), 121); // "..", SUB and 119 files
    list.DeleteString(1); // 120 items
    ASSERT_EQ(list.GetCount(), 120);

    auto press = [&](int button) {
        pane.NavigationList().SetCurSel(button);
        pane.SendMessage(kListNotifyMessage, kNavigationListId, kNotifySelChange << 16);
    };
    // Text mode 5 in a 640 x 395 list: two columns of 21 rows, a page of 42.
    const ListGeometry geometry = list.Geometry();
    ASSERT_EQ(geometry.VisibleRows(), 21);
    ASSERT_EQ(geometry.VisibleColumns(), 2);

    press(7);
    EXPECT_EQ(list.GetTopIndex(), 42);
    press(6);
    EXPECT_EQ(list.GetTopIndex(), 63);
    press(5);
    EXPECT_EQ(list.GetTopIndex(), 42);
    press(4);
    EXPECT_EQ(list.GetTopIndex(), 0);
    press(8);
    // The last item is brought to the top as far as the list scrolls: its column is the last
    // one shown, and no emptier view than that.
    EXPECT_EQ(list.GetTopIndex(), geometry.MaxTopItem(120));
    EXPECT_FALSE(list.Geometry().ItemRect(119, list.GetTopIndex()).IsEmpty());
    press(3);
    EXPECT_EQ(list.GetTopIndex(), 0);
    EXPECT_TRUE(list.HasFocus());

    press(2);
    EXPECT_EQ(pane.Folder(), "C:");
    EXPECT_EQ(CaretName(pane), "BIG");
    ChangeFolder(pane, "C:\\A\\B");
    press(1);
    EXPECT_EQ(pane.Folder(), "C:");
    EXPECT_EQ(pane.FileList().GetCaretIndex(), 0);
}

TEST_F(ChangeFolderTest, ButtonEightOnAOneCellListMakesTheLastItemTheTop)
{
    for (int i = 0; i < 118; ++i)
        f.home.AddFile("C:/BIG/F" + std::to_string(1000 + i) + ".TXT");
    f.home.AddFolder("C:/BIG/SUB");
    // Picture mode 0 in a pane whose file list holds exactly one cell: every item is a column.
    FilePane& pane = f.MakePane(1, 60 + 160, 4 * 23 + 13 + 120);
    pane.SetDisplayMode(0);
    ChangeFolder(pane, "C:\\BIG");
    ASSERT_EQ(pane.FileList().GetCount(), 120);
    pane.NavigationList().SetCurSel(8);
    pane.SendMessage(kListNotifyMessage, kNavigationListId, kNotifySelChange << 16);
    EXPECT_EQ(pane.FileList().GetTopIndex(), 119);
}

// The same through the mouse: presses and releases on the real lists.
void ClickAt(QWidget& widget, QPoint local)
{
    for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, QPointF(local), QPointF(widget.mapToGlobal(local)), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
    QApplication::processEvents();
}

QPoint CellPoint(OwnerDrawList& list, int index, int dx, int dy)
{
    const auto cell = list.Geometry().ItemRect(index, list.GetTopIndex());
    return QPoint(cell.left + dx, cell.top + dy);
}

TEST_F(ChangeFolderTest, ClicksOnTheListsNavigate)
{
    f.home.AddDrive('D');
    f.home.AddFile("D:/D.TXT");
    FilePane& pane = f.MakePane(1);
    ChangeFolder(pane, "C:\\A");
    OwnerDrawList& list = pane.FileList();
    const Names names = PaneFixture::Names(list);
    const int b = static_cast<int>(std::find(names.begin(), names.end(), "B") - names.begin());
    ClickAt(list, CellPoint(list, b, 60, 5));
    EXPECT_EQ(pane.Folder(), "C:\\A\\B");

    // Navigation button 2: the parent folder, with the caret on B.
    ClickAt(pane.NavigationList(), CellPoint(pane.NavigationList(), 2, 10, 5));
    EXPECT_EQ(pane.Folder(), "C:\\A");
    EXPECT_EQ(CaretName(pane), "B");
    EXPECT_TRUE(list.HasFocus());

    // The drive list's second button: D:.
    ClickAt(pane.DriveList(), CellPoint(pane.DriveList(), 1, 10, 5));
    EXPECT_EQ(pane.Folder(), "D:");
    EXPECT_EQ(PaneFixture::Names(list), (Names { "D.TXT" }));
}

} // namespace
