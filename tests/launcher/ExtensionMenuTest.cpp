// The extension menu through its real window: filling from the settings file, placing, running
// entries and the file itself (recorded), drops of every kind with synthesised drags, editing
// through the dialog seam, the Del-button delete, saving and painting.
#include "launcher/ExtensionMenu.h"

#include "launcher/EntryDialog.h"
#include "model/FileEntry.h"
#include "panes/ChangeFolder.h"
#include "panes/FilePane.h"
#include "platform/DropFiles.h"
#include "platform/ModalAnswerer.h"
#include "platform/Profile.h"
#include "platform/ProgramStart.h"
#include "platform/Text.h"
#include "support/FileContents.h"
#include "support/FileSizeLimit.h"
#include "support/ListInput.h"
#include "support/PaneFixture.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Items = std::vector<std::string>;

class ExtensionMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        menu = std::make_unique<ExtensionMenu>(f.environment, nullptr);
        QCursor::setPos(100, 100);
    }

    std::string Value(const std::string& section, const std::string& key)
    {
        return f.environment.GetProfileString(section, key, "(none)");
    }
    void Write(const std::string& section, const std::string& key, const std::string& value)
    {
        f.environment.WriteProfileString(section, key, value);
    }
    // Writes entries to a section as four keys each, and "Count".
    void WriteSection(const std::string& section, const Items& entries)
    {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const EntryFields fields = SplitEntry(entries[i]);
            const std::string n = std::to_string(i);
            Write(section, "Program" + n, fields.program);
            Write(section, "Title" + n, fields.title);
            Write(section, "Param" + n, fields.parameters);
            Write(section, "Dir" + n, fields.folder);
        }
        f.environment.WriteProfileInt(section, "Count", static_cast<int>(entries.size()));
    }

    OwnerDrawList& List() { return menu->EntryList(); }
    // The centre of entry i in the list (one column, 45 pixels a row).
    static QPoint EntryAt(int i) { return { 75, i * 45 + 22 }; }

    // A drop of `paths` on the entry list at a client point, from a drag of `kind`.
    void DropPaths(const Items& paths, QPoint at, DragSourceKind kind)
    {
        f.environment.SetDragSource(kind);
        List().SendMessage(platform::kDropFilesMessage,
            platform::BuildDropBlock(paths,
                { static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()), false }));
    }

    // A drag of entry `from` within the list, released over the client point `to`.
    void DragWithin(int from, QPoint to)
    {
        Press(&List(), EntryAt(from));
        SendMouse(&List(), QEvent::MouseMove, to, Qt::LeftButton);
        Release(&List(), to);
        QCoreApplication::processEvents();
    }

    PaneFixture f;
    std::unique_ptr<ExtensionMenu> menu;
};

TEST_F(ExtensionMenuTest, ADoubleClickedFileShowsItsSectionAndAPressRunsTheEntryForIt)
{
    f.home.AddFile("C:/PIC/CAT.BMP");
    f.home.AddFile("C:/PIC/SUB/X.TXT");
    Write("BMP", "Program0", "C:\\BV\\BV.EXE");
    Write("BMP", "Title0", "BMP##Viewer");
    FilePane& pane = f.MakePane(1);
    ChangeFolder(pane, "C:\\PIC");
    const Items names = PaneFixture::Names(pane.FileList());
    const int cat
        = static_cast<int>(std::find(names.begin(), names.end(), "CAT.BMP") - names.begin());
    const int sub = static_cast<int>(std::find(names.begin(), names.end(), "SUB") - names.begin());

    // A folder opens no menu.
    pane.FileList().SetCaretIndex(sub);
    OpenExtensionMenu(pane, *menu);
    EXPECT_FALSE(menu->isVisible());

    pane.FileList().SetCaretIndex(cat);
    OpenExtensionMenu(pane, *menu);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(PaneFixture::Items(List()), (Items { "BMP##Viewer|C:\\BV\\BV.EXE||" }));
    EXPECT_EQ(menu->FilePath(), "C:\\PIC\\CAT.BMP");
    EXPECT_TRUE(menu->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(List().geometry(), QRect(5, 28, 150, 200));

    platform::ScopedProgramStartRecorder recorder;
    Click(&List(), EntryAt(0));
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(recorder.Lines(), (Items { "C:\\BV\\BV.EXE C:\\PIC\\CAT.BMP" }));
}

TEST_F(ExtensionMenuTest, PlacedAtThePointerAndHigherNearTheBottom)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct {
        QPoint pointer;
        QPoint place;
    } cases[] = {
        { { 100, 100 }, { 100, 100 } },
        { { 30, screen.height() - 200 }, { 30, screen.height() - 200 } },
        { { 30, screen.height() - 199 }, { 30, screen.height() - 220 } },
        { { 30, screen.height() - 5 }, { 30, screen.height() - 220 } },
    };
    for (const auto& c : cases) {
        QCursor::setPos(c.pointer);
        menu->FillMenu("C:\\PIC", "CAT", ".BMP");
        EXPECT_EQ(menu->pos(), c.place) << c.pointer.y();
        EXPECT_EQ(menu->size(), QSize(160, 240));
    }
}

TEST_F(ExtensionMenuTest, ReadingStopsAtTheFirstMissingProgramAndSavingDeletesUpToTheOldCount)
{
    for (const int oldCount : { 2, 3 }) {
        platform::DeleteProfileSection(f.environment.profilePath, "BMP");
        Write("BMP", "Program0", "A.EXE");
        Write("BMP", "Program2", "C.EXE");
        Write("BMP", "Title2", "C");
        f.environment.WriteProfileInt("BMP", "Count", oldCount);
        menu->FillMenu("C:\\PIC", "CAT", ".BMP");
        EXPECT_EQ(PaneFixture::Items(List()), (Items { "|A.EXE||" }));
        menu->SaveMenu();
        EXPECT_EQ(Value("BMP", "Program0"), "A.EXE");
        EXPECT_EQ(Value("BMP", "Count"), "1");
        EXPECT_EQ(Value("BMP", "Program2"), oldCount >= 3 ? "(none)" : "C.EXE") << oldCount;
        EXPECT_EQ(Value("BMP", "Title2"), oldCount >= 3 ? "(none)" : "C") << oldCount;
    }
}

// A menu that cannot be saved (a folder stands where the settings file should be) is named in a
// message.
TEST_F(ExtensionMenuTest, AMenuThatCannotBeSavedNamesTheSettingsFile)
{
    WriteSection("BMP", { "VIEW|C:\\TOOLS\\VIEW.EXE" });
    menu->FillMenu("C:\\PIC", "CAT", ".BMP");
    f.environment.profilePath = f.home.AddFolder("C:/LOCKED.INI");
    platform::ScopedModalAnswerer answers;
    menu->SaveMenu();
    EXPECT_EQ(answers.Texts(),
        (Items { platform::Cp932FromUtf8("設定ファイルに書き込めません。\n") + "C:\\LOCKED.INI ("
            + f.environment.profilePath + ")" }));
}

// A disk that fills while a menu is saved keeps the menu the file held, never a part of the new
// one (a program without its title and a count that counts it), and says that it could not save.
TEST_F(ExtensionMenuTest, AMenuThatDoesNotFitTheDiskKeepsTheSavedOneWhole)
{
    WriteSection("BMP", { "VIEW|C:\\TOOLS\\VIEW.EXE||" });
    menu->FillMenu("C:\\PIC", "CAT", ".BMP");
    List().Add(EncodeEntry("PAINT", "C:\\TOOLS\\PAINT.EXE", "%F", "C:\\TOOLS"));
    const std::string before = ReadContents(f.environment.profilePath);
    platform::ScopedModalAnswerer answers;
    {
        // Room for the new program's line, not for its other three.
        ScopedFileSizeLimit full(
            before.size() + std::string("Program1=C:\\TOOLS\\PAINT.EXE\r\n").size());
        menu->SaveMenu();
    }
    EXPECT_EQ(ReadContents(f.environment.profilePath), before);
    ASSERT_EQ(answers.Texts().size(), 1u);
    EXPECT_EQ(
        answers.Texts()[0].rfind(platform::Cp932FromUtf8("設定ファイルに書き込めません。\n"), 0),
        0u);
}

// A section never saved offers one entry, so that a new user can open a file at once: MIRSA for
// pictures, the desktop's default application for every other file. Saved without it, it stays
// away.
TEST_F(ExtensionMenuTest, ASectionNeverSavedOffersAFirstEntry)
{
    const struct {
        const char* extension;
        const char* entry;
    } cases[] = {
        { ".BMP", "MIRSA|MIRSA|%P|" },
        { ".JPG", "MIRSA|MIRSA|%P|" },
        { ".TXT", "既定のアプリで開く|xdg-open|%P|" },
        { "", "既定のアプリで開く|xdg-open|%P|" },
    };
    for (const auto& c : cases) {
        menu->FillMenu("C:\\PIC", "CAT", c.extension);
        EXPECT_EQ(PaneFixture::Items(List()), (Items { platform::Cp932FromUtf8(c.entry) }))
            << c.extension;
    }
    WriteSection("TXT", {});
    menu->FillMenu("C:\\PIC", "CAT", ".TXT");
    EXPECT_EQ(List().GetCount(), 0) << "removed by the user";
}

TEST_F(ExtensionMenuTest, ProgramsDroppedFromAPaneAreAppendedAndSavedAtOnce)
{
    WriteSection("BMP", {});
    menu->FillMenu("C:\\PIC", "CAT", ".BMP");
    DropPaths({ "C:\\TOOLS\\VIEW.EXE", "C:\\PIC\\A.BMP", "C:\\TOOLS\\RUN.BAT" }, EntryAt(3),
        DragSourceKind::FileList);
    EXPECT_EQ(PaneFixture::Items(List()),
        (Items { "VIEW|C:\\TOOLS\\VIEW.EXE", "RUN|C:\\TOOLS\\RUN.BAT" }));
    EXPECT_EQ(Value("BMP", "Program0"), "C:\\TOOLS\\VIEW.EXE");
    EXPECT_EQ(Value("BMP", "Title0"), "VIEW");
    EXPECT_EQ(Value("BMP", "Program1"), "C:\\TOOLS\\RUN.BAT");
    EXPECT_EQ(Value("BMP", "Count"), "2");
    EXPECT_EQ(f.environment.DragSource(), DragSourceKind::None);

    // A picture alone adds nothing, but the menu is still saved.
    platform::DeleteProfileKey(f.environment.profilePath, "BMP", "Count");
    DropPaths({ "C:\\PIC\\A.BMP" }, EntryAt(0), DragSourceKind::FileList);
    EXPECT_EQ(List().GetCount(), 2);
    EXPECT_EQ(Value("BMP", "Count"), "2");
}

TEST_F(ExtensionMenuTest, ANativeProgramDroppedFromAPaneIsAppended)
{
    ::chmod(f.home.AddFile("C:/BIN/viewer", FixtureFile().Content("#!/bin/sh\n")).c_str(), 0755);
    WriteSection("BMP", {});
    menu->FillMenu("C:\\PIC", "CAT", ".BMP");
    DropPaths({ "C:\\BIN\\VIEWER" }, EntryAt(0), DragSourceKind::FileList);
    EXPECT_EQ(PaneFixture::Items(List()), (Items { "VIEWER|C:\\BIN\\VIEWER" }));
}

TEST_F(ExtensionMenuTest, AGroupsProgramIsAppendedOnlyBelowTheLastEntry)
{
    WriteSection("BMP", { "A|A.EXE||" });
    menu->FillMenu("C:\\PIC", "CAT", ".BMP");
    DropPaths({ "C:\\G\\EDIT.EXE" }, EntryAt(0), DragSourceKind::GroupEntry);
    EXPECT_EQ(List().GetCount(), 1);
    DropPaths({ "C:\\G\\EDIT.EXE" }, EntryAt(2), DragSourceKind::GroupEntry);
    EXPECT_EQ(PaneFixture::Items(List()), (Items { "A|A.EXE||", "EDIT|C:\\G\\EDIT.EXE" }));
    EXPECT_EQ(Value("BMP", "Program1"), "C:\\G\\EDIT.EXE");
    // Pages and folders add nothing.
    DropPaths({ "PAGE X" }, EntryAt(3), DragSourceKind::LauncherPage);
    DropPaths({ "C:\\G" }, EntryAt(3), DragSourceKind::FolderTree);
    DropPaths({ "C:\\G\\EDIT.EXE" }, EntryAt(3), DragSourceKind::None);
    EXPECT_EQ(List().GetCount(), 2);
}

TEST_F(ExtensionMenuTest, DraggedEntriesMoveBeforeTheEntryDroppedOn)
{
    // [A, B, C]: A onto C, C onto A, A below the last entry, B onto itself.
    const struct {
        int from;
        QPoint to;
        Items order;
    } cases[] = {
        { 0, EntryAt(2), { "B", "A", "C" } },
        { 2, EntryAt(0), { "C", "A", "B" } },
        { 0, EntryAt(3), { "B", "C", "A" } },
        { 1, EntryAt(1), { "A", "B", "C" } },
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        WriteSection("BMP", { "A|C:\\A.EXE||", "B|C:\\B.EXE||", "C|C:\\C.EXE||" });
        menu->FillMenu("C:\\PIC", "CAT", ".BMP");
        platform::ScopedProgramStartRecorder recorder;
        DragWithin(cases[n].from, cases[n].to);
        Items titles;
        for (const std::string& entry : PaneFixture::Items(List()))
            titles.push_back(SplitEntry(entry).title);
        EXPECT_EQ(titles, cases[n].order) << n;
        EXPECT_EQ(Value("BMP", "Title0"), cases[n].order[0]) << n;
        EXPECT_EQ(Value("BMP", "Title2"), cases[n].order[2]) << n;
        // A drag onto itself is a press and release: it runs the entry.
        EXPECT_EQ(recorder.Lines().size(), n == 3 ? 1u : 0u) << n;
    }
}

// The button "実行" keeps its 100 x 20 pixels at every size of the large menu font, and its
// caption stays whole inside the room its style leaves for the label: in the menu font where that
// fits, else smaller.
TEST_F(ExtensionMenuTest, TheRunButtonsCaptionFitsTheButtonAtEveryFontSize)
{
    for (const int height : { -9, -13, -16, -20, -30, -48, -72, 40 }) {
        platform::LogFont record = f.environment.FontRecord(FontRole::LargeMenu);
        record.height = static_cast<std::int16_t>(height);
        f.environment.SetFont(FontRole::LargeMenu, record);
        menu->FollowFonts();
        QPushButton& button = menu->RunButton();
        EXPECT_EQ(button.size(), QSize(100, 20));
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        const QRect room
            = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
        const QRect ink = QFontMetrics(button.font()).tightBoundingRect(button.text());
        EXPECT_LE(ink.width(), room.width()) << "font " << height;
        EXPECT_LE(ink.height(), room.height()) << "font " << height;
        if (height == -13)
            EXPECT_EQ(button.font(), f.environment.LargeMenuFont().QtFont());
    }
}

TEST_F(ExtensionMenuTest, FilesWithoutExtensionShareTheSectionWithTheEmptyName)
{
    WriteSection("", {});
    WriteSection("BMP", {});
    menu->FillMenu("C:\\X", "README", "");
    EXPECT_EQ(List().GetCount(), 0);
    EXPECT_FALSE(menu->RunButton().isEnabled());
    DropPaths({ "C:\\TOOLS\\VIEW.EXE" }, EntryAt(0), DragSourceKind::FileList);
    menu->FillMenu("C:\\Y", "MAKEFILE", "");
    EXPECT_EQ(PaneFixture::Items(List()), (Items { "VIEW|C:\\TOOLS\\VIEW.EXE||" }));
    EXPECT_EQ(Value("", "Program0"), "C:\\TOOLS\\VIEW.EXE");
    menu->FillMenu("C:\\Y", "CAT", ".BMP");
    EXPECT_EQ(List().GetCount(), 0);
}

TEST_F(ExtensionMenuTest, RunStartsTheFileItselfForPrograms)
{
    ::chmod(f.home.AddFile("C:/BIN/tool", FixtureFile().Content("#!/bin/sh\n")).c_str(), 0755);
    f.home.AddFile("C:/BIN/notes");
    const struct {
        const char* folder;
        const char* base;
        const char* extension;
        bool enabled;
    } cases[] = {
        { "C:\\SETUP", "SETUP", ".EXE", true },
        { "C:\\X", "GO", ".BAT", true },
        { "C:\\X", "GO", ".COM", true },
        { "C:\\X", "GO", ".PIF", true },
        { "C:\\PIC", "CAT", ".BMP", false },
        { "C:\\X", "GO", ".EXEC", false },
        { "C:\\BIN", "TOOL", "", true },
        { "C:\\BIN", "NOTES", "", false },
    };
    for (const auto& c : cases) {
        menu->FillMenu(c.folder, c.base, c.extension);
        EXPECT_EQ(menu->RunButton().isEnabled(), c.enabled) << c.base << c.extension;
    }
    menu->FillMenu("C:\\SETUP", "SETUP", ".EXE");
    platform::ScopedProgramStartRecorder recorder;
    menu->RunButton().click();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(recorder.Lines(), (Items { "C:\\SETUP\\SETUP.EXE" }));
}

TEST_F(ExtensionMenuTest, ARightPressEditsTheEntryAndSaves)
{
    WriteSection("BMP", { "A|A.EXE||", "B|B.EXE||" });
    menu->FillMenu("C:\\PIC", "CAT", ".BMP");
    {
        platform::ScopedModalAnswerer answer({ { .button = platform::IDOK,
            .typed = { { kEntryTitleId, "New B" }, { kEntryParametersId, "-x %F" } } } });
        Press(&List(), EntryAt(1), Qt::RightButton);
        Release(&List(), EntryAt(1), Qt::RightButton);
        ASSERT_EQ(answer.Questions().size(), 1u);
        EXPECT_EQ(answer.Questions()[0].edits.at(kEntryProgramId), "B.EXE");
    }
    EXPECT_EQ(PaneFixture::Items(List()), (Items { "A|A.EXE||", "New##B|B.EXE|-x##%F|" }));
    EXPECT_EQ(Value("BMP", "Title1"), "New##B");
    EXPECT_EQ(Value("BMP", "Param1"), "-x##%F");
    {
        platform::ScopedModalAnswerer answer(
            { { .button = platform::IDCANCEL, .typed = { { kEntryTitleId, "Other" } } } });
        Press(&List(), EntryAt(0), Qt::RightButton);
    }
    EXPECT_EQ(List().GetText(0), "A|A.EXE||");
    // Below the last entry nothing opens.
    platform::ScopedModalAnswerer none;
    Press(&List(), EntryAt(3), Qt::RightButton);
    EXPECT_TRUE(none.Questions().empty());
}

TEST_F(ExtensionMenuTest, AnEntryWhoseProgramWasEditedAwayIsNotStoredSoLaterOnesStay)
{
    WriteSection("BMP", { "A|A.EXE||", "B|B.EXE||", "C|C.EXE||" });
    menu->FillMenu("C:\\PIC", "CAT", ".BMP");
    {
        platform::ScopedModalAnswerer answer(
            { { .button = platform::IDOK, .typed = { { kEntryProgramId, "" } } } });
        Press(&List(), EntryAt(1), Qt::RightButton);
    }
    menu->FillMenu("C:\\PIC", "CAT", ".BMP");
    EXPECT_EQ(PaneFixture::Items(List()), (Items { "A|A.EXE||", "C|C.EXE||" }));
    EXPECT_EQ(Value("BMP", "Count"), "2");
    EXPECT_EQ(Value("BMP", "Program2"), "(none)");
}

TEST_F(ExtensionMenuTest, TheDelButtonsDeleteRemovesTheCurrentEntryUntilTheNextSave)
{
    WriteSection("BMP", { "A|A.EXE||", "B|B.EXE||" });
    menu->FillMenu("C:\\PIC", "CAT", ".BMP");
    menu->SendMessage(kDeleteMenuEntryMessage); // nothing current yet
    EXPECT_EQ(List().GetCount(), 2);
    List().SetCurSel(0);
    menu->SendMessage(kDeleteMenuEntryMessage);
    EXPECT_EQ(PaneFixture::Items(List()), (Items { "B|B.EXE||" }));
    EXPECT_EQ(Value("BMP", "Program0"), "A.EXE") << "not written until the next save";
    menu->FillMenu("C:\\PIC", "CAT", ".BMP");
    EXPECT_EQ(List().GetCount(), 2) << "a new fill brings it back";

    List().SetCurSel(0);
    menu->SendMessage(kDeleteMenuEntryMessage);
    menu->close();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(Value("BMP", "Program0"), "B.EXE");
    EXPECT_EQ(Value("BMP", "Count"), "1");
    EXPECT_EQ(Value("BMP", "Program1"), "(none)");
}

TEST_F(ExtensionMenuTest, PaintsTheBackgroundInsideAThreePixelFrame)
{
    f.environment.SetColour(ColourRole::Background, platform::Rgb(0, 0, 255));
    f.environment.SetColour(ColourRole::Border, platform::Rgb(255, 0, 0));
    menu->FillMenu("C:\\PIC", "CAT", ".BMP");
    const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(160, 240));
    for (int ring = 0; ring < 3; ++ring) {
        EXPECT_EQ(image.pixel(ring, 120), qRgb(255, 0, 0)) << ring;
        EXPECT_EQ(image.pixel(159 - ring, 120), qRgb(255, 0, 0)) << ring;
        EXPECT_EQ(image.pixel(80, 239 - ring), qRgb(255, 0, 0)) << ring;
    }
    EXPECT_EQ(image.pixel(3, 120), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(156, 235), qRgb(0, 0, 255));
}

} // namespace
