#include "app/PaneWiring.h"

#include "app/CKorvaApp.h"
#include "app/CMainFrame.h"
#include "dialogs/NameDialog.h"
#include "fileops/CopyProgress.h"
#include "launcher/ExtensionMenu.h"
#include "options/ColourOptions.h"
#include "options/SystemCommands.h"
#include "panes/ChangeFolder.h"
#include "panes/ChoicePopup.h"
#include "panes/FilePane.h"
#include "panes/OwnerDrawList.h"
#include "platform/ColourDialog.h"
#include "platform/Dialog.h"
#include "platform/FontDialog.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "support/FileContents.h"
#include "support/OtherUser.h"
#include "support/PaneFixture.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A started application with a pane that hands up to the main frame's wiring: its popups list
// the settings file's values, and its choices reach the options.
class PaneWiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<CKorvaApp>();
        app->InitInstance();
        frame = dynamic_cast<CMainFrame*>(app->MainWindow());
        ASSERT_NE(frame, nullptr);
        wiring = std::make_unique<PaneWiring>(*frame);
        pane = &f.MakePane(1, *app, *wiring, 700, 400);
    }

    void TearDown() override
    {
        // The panes go before the application object they read from.
        f.hosts.clear();
        app.reset();
    }

    ChoicePopup& Popup(int kind) { return *pane->Popup(kind); }

    // Both shown states, as "12", "1-", "-2" or "--".
    std::string Shown()
    {
        std::string shown;
        shown += Popup(1).IsShown() ? '1' : '-';
        shown += Popup(2).IsShown() ? '2' : '-';
        return shown;
    }

    void Choose(ChoicePopup& popup, int index)
    {
        popup.ChoiceList().SetCurSel(index);
        popup.SendMessage(kListNotifyMessage, kChoiceListId, kNotifySelChange << 16);
    }

    std::string Setting(const char* section, const std::string& key)
    {
        return app->GetProfileString(section, key, "<missing>");
    }

    // Appends sections to the settings file as a user would edit it.
    void AddSettings(const std::string& text)
    {
        std::ofstream(app->ProfilePath(), std::ios::binary | std::ios::app) << text;
        platform::ForgetProfileCache();
    }

    PaneFixture f;
    TempKorvaHome& home = f.home;
    std::unique_ptr<CKorvaApp> app;
    CMainFrame* frame = nullptr;
    std::unique_ptr<PaneWiring> wiring;
    FilePane* pane = nullptr;
};

TEST_F(PaneWiringTest, TheQuickFolderSetListsAllTenStoredFolders)
{
    app->WriteProfileString("QuickDir", "DIR02", "C:\\WINDOWS");
    app->WriteProfileString("QuickDir", "DIR10", "D:");
    OwnerDrawList& list = Popup(1).ChoiceList();

    Popup(1).Fill(kChoiceQuickFolders);
    std::vector<std::string> expected(10);
    expected[1] = "C:\\WINDOWS";
    expected[9] = "D:";
    EXPECT_EQ(PaneFixture::Items(list), expected);
}

TEST_F(PaneWiringTest, TheMaskSetListsTheStoredMasksAllFilesWhenMissing)
{
    Popup(2).Fill(kChoiceMasks);
    EXPECT_EQ(PaneFixture::Items(Popup(2).ChoiceList()), std::vector<std::string>(15, "*.*"));

    app->WriteProfileString("Mask", "MASK03", "*.TXT");
    app->WriteProfileString("Mask", "MASK15", "");
    Popup(2).Fill(kChoiceMasks);
    const std::vector<std::string> items = PaneFixture::Items(Popup(2).ChoiceList());
    ASSERT_EQ(items.size(), 15u);
    EXPECT_EQ(items[2], "*.TXT");
    EXPECT_EQ(items[14], ""); // an empty stored value is listed empty, not as the default
    EXPECT_EQ(items[3], "*.*");
}

// The edit request of the two stored sets, answered in the NameDialog.
TEST_F(PaneWiringTest, EditRequestWritesTheSettingAndRefills)
{
    const struct {
        int kind;
        int set;
        int index;
        const char* section;
        const char* key;
        const char* typed;
    } cases[] = {
        { 2, kChoiceMasks, 3, "Mask", "MASK04", "*.BMP" },
        { 2, kChoiceMasks, 14, "Mask", "MASK15", "" },
        { 1, kChoiceQuickFolders, 0, "QuickDir", "DIR01", "C:\\KORVA" },
        { 1, kChoiceQuickFolders, 9, "QuickDir", "DIR10", "D:\\\x95\x5C" },
    };
    for (const auto& c : cases) {
        ChoicePopup& popup = Popup(c.kind);
        popup.Fill(c.set);
        popup.ShowPopup();
        int asked = 0;
        {
            platform::ScopedModalAnswerer answer([&](const platform::ModalQuestion& question) {
                ++asked;
                EXPECT_NE(dynamic_cast<NameDialog*>(question.dialog), nullptr);
                EXPECT_TRUE(app->DialogOpen());
                EXPECT_EQ(question.edits.at(kNameEditId), ""); // always opened empty
                question.dialog->SetItemText(kNameEditId, c.typed);
                return platform::IDOK;
            });
            popup.SendMessage(kListRightPressMessage, static_cast<platform::WParam>(c.index), 0);
        }
        EXPECT_EQ(asked, 1) << c.key;
        EXPECT_FALSE(app->DialogOpen()) << c.key;
        platform::ForgetProfileCache();
        EXPECT_EQ(Setting(c.section, c.key), c.typed) << c.key;
        EXPECT_EQ(popup.CurrentSet(), c.set);
        EXPECT_EQ(popup.ChoiceList().GetText(c.index), c.typed) << c.key;
        EXPECT_TRUE(popup.IsShown()) << c.key;
    }
}

TEST_F(PaneWiringTest, EditRequestCancelledWritesNothing)
{
    int asked = 0;
    platform::ScopedModalAnswerer answer([&](const platform::ModalQuestion& question) {
        ++asked;
        question.dialog->SetItemText(kNameEditId, "*.XXX");
        return platform::IDCANCEL;
    });

    Popup(2).OpenChoice(kChoiceMasks);
    Popup(2).SendMessage(kListRightPressMessage, 0, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(app->DialogOpen());
    EXPECT_EQ(Setting("Mask", "MASK01"), "<missing>");
    EXPECT_EQ(Popup(2).ChoiceList().GetText(0), "*.*");
}

// Every setting that cannot be written to a settings file the user made read-only is told with
// the one message that names the file, and the file stays as it was: a mask, a quick folder, a
// colour, a font, the CD sample folder, an extension menu, a group name and the window's place.
// Written as an ordinary user, whom permissions stop.
TEST_F(PaneWiringTest, EverySettingThatCannotBeWrittenIsToldAndTheFileStaysAsItWas)
{
    const std::string profile = app->ProfilePath();
    const std::string unsaved = platform::Cp932FromUtf8("設定ファイルに書き込めません。\n")
        + "C:\\WINDOWS\\KORVA.INI (" + profile + ")";
    const struct {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        { "mask", [&] { wiring->EditChoice(kChoiceMasks, 3, pane); } },
        { "quick folder", [&] { wiring->EditChoice(kChoiceQuickFolders, 0, pane); } },
        { "colour", [&] { ChooseColour(static_cast<int>(ColourRole::Text), *pane); } },
        { "font", [&] { ChooseFont(0, *pane); } },
        { "CD sample folder", [&] { ChooseSampleFolder(*pane); } },
        { "extension menu",
            [&] {
                ExtensionMenu& menu = frame->ExtensionMenuWindow();
                menu.FillMenu("C:\\KORVA", "CAT", ".BMP");
                menu.EntryList().Add("VIEW|C:\\TOOLS\\VIEW.EXE||");
                menu.SaveMenu();
            } },
        { "group name",
            [&] {
                ProgramGroups& groups = frame->ProgramGroupsWindow();
                groups.LoadGroups();
                groups.SendMessage(kListRightPressMessage, 0, 0);
            } },
        { "window place",
            [&] {
                frame->setGeometry(70, 60, 640, 420);
                EXPECT_TRUE(frame->close());
            } },
    };
    if (::geteuid() == 0)
        ::chown(profile.c_str(), kOtherUser, kOtherUser);
    ASSERT_EQ(::chmod(profile.c_str(), 0444), 0);
    const std::string before = ReadContents(profile);
    for (const auto& c : cases) {
        std::vector<std::string> boxes;
        platform::ScopedModalAnswerer answerer([&](const platform::ModalQuestion& question) {
            if (question.standard) {
                if (!platform::SetDialogColour(question, platform::Rgb(1, 2, 3)))
                    platform::SetDialogFont(question, platform::DialogFontFamily(question), 21);
            } else if (question.dialog) {
                question.dialog->SetItemText(kNameEditId, "C:\\KORVA");
            } else {
                boxes.push_back(question.text);
            }
            return platform::IDOK;
        });
        AsOtherUser other(home);
        if (!other.Usable())
            GTEST_SKIP() << "the folders above the temporary folder let no other user through";
        c.write();
        EXPECT_EQ(boxes, std::vector<std::string> { unsaved }) << c.what;
    }
    ::chmod(profile.c_str(), 0644);
    EXPECT_EQ(ReadContents(profile), before);
}

TEST_F(PaneWiringTest, ChoosingAMaskMakesItThePanesMaskAndHidesBoth)
{
    app->WriteProfileString("Mask", "MASK03", "*.TXT");
    Popup(1).OpenChoice(kChoiceManuals);
    Popup(2).OpenChoice(kChoiceMasks);
    ASSERT_EQ(Shown(), "12");

    Choose(Popup(2), 2);
    EXPECT_EQ(pane->Mask(), "*.TXT");
    EXPECT_EQ(Shown(), "--");
}

TEST_F(PaneWiringTest, ChoosingAQuickFolderOpensIt)
{
    home.AddFolder("C:/WORK");
    app->WriteProfileString("QuickDir", "DIR04", "C:\\WORK");
    Popup(1).OpenChoice(kChoiceQuickFolders);
    Choose(Popup(1), 3);
    EXPECT_EQ(pane->Folder(), "C:\\WORK");
    EXPECT_EQ(Shown(), "--");
}

// The popups as the pane opens them: navigation button 0 and command 20.
TEST_F(PaneWiringTest, ThePanesPopupsOfferAndUseTheStoredValues)
{
    home.AddFolder("C:/PICS/SUB");
    home.AddFile("C:/PICS/A.BMP");
    home.AddFile("C:/PICS/B.TXT");
    home.AddFile("C:/PICS/C.TXT");
    AddSettings("[Mask]\r\nMASK02=*.BMP\r\n[QuickDir]\r\nDIR03=C:\\PICS\\SUB\r\n");
    ChangeFolder(*pane, "C:\\PICS");
    ChoicePopup& quick = Popup(1);
    ChoicePopup& masks = Popup(2);
    EXPECT_EQ(pane->Popup(3), nullptr);
    EXPECT_FALSE(quick.IsShown());
    EXPECT_FALSE(masks.IsShown());

    auto press = [&](int button) {
        pane->NavigationList().SetCurSel(button);
        pane->SendMessage(kListNotifyMessage, kNavigationListId, kNotifySelChange << 16);
    };
    press(0);
    EXPECT_TRUE(quick.IsShown());
    EXPECT_EQ(quick.CurrentSet(), kChoiceQuickFolders);
    ASSERT_EQ(quick.ChoiceList().GetCount(), 10);
    EXPECT_EQ(quick.ChoiceList().GetText(2), "C:\\PICS\\SUB");
    quick.Choose(2);
    EXPECT_FALSE(quick.IsShown());
    EXPECT_EQ(pane->Folder(), "C:\\PICS\\SUB");

    pane->RunCommand(Command::ChooseMask);
    EXPECT_TRUE(masks.IsShown());
    EXPECT_EQ(masks.CurrentSet(), kChoiceMasks);
    ASSERT_EQ(masks.ChoiceList().GetCount(), 15);
    EXPECT_EQ(masks.ChoiceList().GetText(1), "*.BMP");
    // Navigation hides the popup again.
    press(2);
    EXPECT_FALSE(masks.IsShown());
    EXPECT_EQ(pane->Folder(), "C:\\PICS");

    pane->RunCommand(Command::ChooseMask);
    masks.Choose(1);
    EXPECT_FALSE(masks.IsShown());
    EXPECT_EQ(pane->Mask(), "*.BMP");
    EXPECT_EQ(PaneFixture::Names(pane->FileList()), (Names { "..", "SUB", "A.BMP" }));

    // A press and release that the lists report with -1 hides both popups; so do the other
    // commands and a drive choice.
    press(0);
    pane->SendMessage(kPaneOpenCaretMessage, 0xFFFF, 0);
    EXPECT_FALSE(quick.IsShown());
    EXPECT_EQ(pane->Folder(), "C:\\PICS");
    pane->RunCommand(Command::ChooseMask);
    pane->RunCommand(Command::TextView2);
    EXPECT_FALSE(masks.IsShown());
    press(0);
    pane->DriveList().SetCurSel(0);
    pane->SendMessage(kListNotifyMessage, kDriveListId, kNotifySelChange << 16);
    EXPECT_FALSE(quick.IsShown());
    EXPECT_TRUE(pane->FileList().HasFocus());
}

TEST_F(PaneWiringTest, ADoubleClickedFileOpensTheFramesExtensionMenuAndTheDelButtonDeletesFromIt)
{
    home.AddFile("C:/PIC/CAT.BMP");
    app->WriteProfileString("BMP", "Program0", "C:\\BV\\BV.EXE");
    app->WriteProfileString("BMP", "Program1", "C:\\BV\\EDIT.EXE");
    ChangeFolder(*pane, "C:\\PIC");
    const Names names = PaneFixture::Names(pane->FileList());
    pane->FileList().SetCaretIndex(
        static_cast<int>(std::find(names.begin(), names.end(), "CAT.BMP") - names.begin()));
    ExtensionMenu& menu = frame->ExtensionMenuWindow();
    EXPECT_FALSE(menu.isVisible()) << "made hidden with the frame";
    pane->SendMessage(kListNotifyMessage, kFileListId, kNotifyDoubleClick << 16);
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.FilePath(), "C:\\PIC\\CAT.BMP");
    EXPECT_EQ(PaneFixture::Items(menu.EntryList()),
        (Names { "|C:\\BV\\BV.EXE||", "|C:\\BV\\EDIT.EXE||" }));

    // An entry dropped on the pane's Del button comes back to the menu as 0x0404.
    menu.EntryList().SetCurSel(0);
    wiring->ToFrame(*pane, kPaneExtensionMenuMessage, 0, 0);
    EXPECT_EQ(PaneFixture::Items(menu.EntryList()), (Names { "|C:\\BV\\EDIT.EXE||" }));
}

TEST_F(PaneWiringTest, TheFileCommandsAndTheRightPressReachTheFileOperations)
{
    home.AddFile("C:/W/cat.jpg");
    home.AddFile("C:/W/dog.jpg");
    ChangeFolder(*pane, "C:\\W");
    OwnerDrawList& list = pane->FileList();

    pane->RunCommand(Command::SelectAll);
    EXPECT_EQ(list.GetSelCount(), 2);
    pane->RunCommand(Command::SelectAllFiles);
    EXPECT_EQ(list.GetSelCount(), 0);
    {
        platform::ScopedModalAnswerer answers({ { platform::IDOK, { { kNameEditId, "Sub" } } },
            { platform::IDOK, { { kNameEditId, "Cow.jpg" } } } });
        pane->RunCommand(Command::NewFolder);
        pane->SendMessage(kPaneRenameMessage, 2); // CAT.JPG, after "..", "SUB"
        EXPECT_EQ(answers.Questions().size(), 2u);
    }
    EXPECT_EQ(PaneFixture::Names(list), (Names { "..", "SUB", "COW.JPG", "DOG.JPG" }));
    EXPECT_TRUE(std::filesystem::exists(home.Native("C:/W/Sub")));
    EXPECT_TRUE(std::filesystem::exists(home.Native("C:/W/Cow.jpg")));
}

TEST_F(PaneWiringTest, FilesDroppedOnTheFramesPanesAreMovedThroughTheFileOperations)
{
    home.AddFile("C:/FROM/A.TXT");
    home.AddFolder("C:/TO");
    FilePane& from = frame->Pane(1);
    FilePane& to = frame->Pane(2);
    ChangeFolder(from, "C:\\FROM");
    ChangeFolder(to, "C:\\TO");
    app->SetDragSource(DragSourceKind::FileList);
    const QPoint below = to.FileList().mapToGlobal(QPoint(60, to.FileList().height() - 5));
    QCursor::setPos(below);
    ASSERT_TRUE(to.FileList().PostDropFiles(below, "C:\\FROM", { "A.TXT" }));
    platform::ScopedModalAnswerer answers({ { platform::IDOK }, { platform::IDCANCEL } });
    QApplication::processEvents();

    EXPECT_EQ(answers.Questions().size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(home.Native("C:/TO/A.TXT")));
    EXPECT_FALSE(std::filesystem::exists(home.Native("C:/FROM/A.TXT")));
    EXPECT_EQ(PaneFixture::Names(to.FileList()), (Names { "..", "A.TXT" }));
    EXPECT_EQ(PaneFixture::Names(from.FileList()), (Names { ".." }));
    EXPECT_FALSE(frame->CopyWindow().isVisible());
    EXPECT_EQ(app->DragSource(), DragSourceKind::None);
}

} // namespace
