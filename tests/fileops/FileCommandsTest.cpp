#include "fileops/FileCommands.h"

#include "dialogs/NameDialog.h"
#include "model/FileEntry.h"
#include "panes/ChangeFolder.h"
#include "platform/Dialog.h"
#include "platform/Text.h"
#include "support/AliasOf.h"
#include "support/ListInput.h"
#include "support/PaneFixture.h"

#include <QApplication>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A pane host that renames an item on a right press, as the application's wiring does.
struct RenamingHost : RecordingPaneHost {
    void RenameItem(FilePane& pane, int item) override { ::RenameItem(pane, item); }
};

class FileCommandsTest : public ::testing::Test {
protected:
    FilePane& PaneOn(const std::string& folder)
    {
        FilePane& pane = f.MakePane(1, host);
        ChangeFolder(pane, folder);
        return pane;
    }

    static Names Selected(OwnerDrawList& list)
    {
        Names names;
        for (const int item : list.GetSelItems())
            names.push_back(ParseEntry(list.GetText(item)).FileName());
        return names;
    }

    bool NativeExists(const std::string& fixturePath)
    {
        return std::filesystem::exists(f.home.Native(fixturePath));
    }

    PaneFixture f;
    RenamingHost host;
};

TEST_F(FileCommandsTest, SelectAllSelectsEverythingButTheParentEntryOrClearsTheSelection)
{
    f.home.AddFile("C:/A/X.TXT");
    f.home.AddFile("C:/A/Y.TXT");
    f.home.AddFolder("C:/A/SUB");
    FilePane& pane = PaneOn("C:\\A");
    OwnerDrawList& list = pane.FileList();
    ASSERT_EQ(PaneFixture::Names(list), (Names { "..", "SUB", "X.TXT", "Y.TXT" }));

    SelectAll(pane);
    EXPECT_EQ(Selected(list), (Names { "SUB", "X.TXT", "Y.TXT" }));
    SelectAll(pane);
    EXPECT_EQ(Selected(list), Names {});
}

TEST_F(FileCommandsTest, SelectAllFilesSelectsTheFilesOrKeepsOnlyTheFirstEntry)
{
    f.home.AddFile("C:/X.TXT");
    f.home.AddFile("C:/Y.TXT");
    f.home.AddFolder("C:/SUB");
    FilePane& pane = PaneOn("C:\\");
    OwnerDrawList& list = pane.FileList();
    const int first = 0;
    ASSERT_EQ(PaneFixture::Names(list)[first], "KORVA"); // a root has no parent entry

    SelectAllFiles(pane);
    EXPECT_EQ(Selected(list), (Names { "X.TXT", "Y.TXT" }));

    list.SetSel(first, true);
    SelectAllFiles(pane);
    EXPECT_EQ(Selected(list), (Names { "KORVA" }));
}

TEST_F(FileCommandsTest, NewFolderMakesTheTypedNameAsItIs)
{
    f.home.AddFolder("C:/A");
    FilePane& pane = PaneOn("C:\\A");
    bool flagWhileOpen = false;
    const std::string typed = platform::Cp932FromUtf8("New Photos 写真");
    {
        // The answerer is asked while the dialog is open.
        platform::ScopedModalAnswerer answers([&](const platform::ModalQuestion& question) {
            flagWhileOpen = f.environment.DialogOpen();
            question.dialog->SetItemText(kNameEditId, typed);
            return int(platform::IDOK);
        });
        NewFolder(pane);
    }
    EXPECT_TRUE(flagWhileOpen);
    EXPECT_FALSE(f.environment.DialogOpen());
    EXPECT_TRUE(NativeExists("C:/A/New Photos 写真"));
    EXPECT_EQ(PaneFixture::Names(pane.FileList()),
        (Names { "..", AliasOf("New Photos 写真") })); // re-read

    // Cancel, and names that are not one name, make nothing.
    for (const platform::ModalAnswer& answer :
        { platform::ModalAnswer { platform::IDCANCEL, { { kNameEditId, "X" } } },
            platform::ModalAnswer { platform::IDOK, { { kNameEditId, "" } } },
            platform::ModalAnswer { platform::IDOK, { { kNameEditId, "..\\\\OUT" } } },
            platform::ModalAnswer { platform::IDOK, { { kNameEditId, "B/C" } } } }) {
        platform::ScopedModalAnswerer answers({ answer });
        NewFolder(pane);
    }
    EXPECT_EQ(PaneFixture::Names(pane.FileList()), (Names { "..", AliasOf("New Photos 写真") }));
    EXPECT_FALSE(NativeExists("C:/OUT"));
    EXPECT_FALSE(NativeExists("C:/A/X"));
}

// The texts of the message boxes among the questions (UTF-8), in order.
Names MessageTexts(const platform::ScopedModalAnswerer& answers)
{
    Names texts;
    for (const platform::ModalQuestion& question : answers.Questions())
        if (question.edits.empty())
            texts.push_back(platform::Utf8FromCp932(question.text));
    return texts;
}

TEST_F(FileCommandsTest, ARefusedNameIsToldWhy)
{
    f.home.AddFile("C:/A/cat.jpg");
    f.home.AddFile("C:/A/dog.jpg");
    f.home.AddFolder("C:/A/Old");
    FilePane& pane = PaneOn("C:\\A");
    OwnerDrawList& list = pane.FileList();
    const std::string badName
        = "その名前は付けられません（「\\」「/」を含む名前と「.」「..」は使えません）：\n";
    const std::string taken = "同じ名前のファイルかフォルダーがあります：\n";
    struct Case {
        const char* typed;
        std::string message; // empty: none
    };
    const Case renames[] = {
        { "DOG.JPG", taken + "DOG.JPG" }, { "old", taken + "old" },
        { "a\\b.jpg", badName + "a\\b.jpg" }, { "a/b.jpg", badName + "a/b.jpg" },
        { "..", badName + ".." }, { "CAT.JPG", "" }, // its own name in another letter case: renamed
    };
    for (const Case& c : renames) {
        list.SetCaretIndex(PaneFixture::IndexOf(list, "CAT.JPG"));
        platform::ScopedModalAnswerer answers({ { platform::IDOK, { { kNameEditId, c.typed } } } });
        RenameEntries(pane);
        EXPECT_EQ(MessageTexts(answers), c.message.empty() ? Names {} : Names { c.message })
            << c.typed;
    }
    EXPECT_TRUE(NativeExists("C:/A/CAT.JPG"));
    EXPECT_TRUE(NativeExists("C:/A/dog.jpg"));

    // The right-press rename says the same.
    {
        platform::ScopedModalAnswerer answers(
            { { platform::IDOK, { { kNameEditId, "Dog.jpg" } } } });
        RenameItem(pane, PaneFixture::IndexOf(list, "CAT.JPG"));
        EXPECT_EQ(MessageTexts(answers), (Names { taken + "Dog.jpg" }));
    }

    const Case folders[] = {
        { "..", badName + ".." }, { "OLD", taken + "OLD" }, { "x/y", badName + "x/y" },
        { "", "" }, // nothing typed, nothing to say
    };
    for (const Case& c : folders) {
        platform::ScopedModalAnswerer answers({ { platform::IDOK, { { kNameEditId, c.typed } } } });
        NewFolder(pane);
        EXPECT_EQ(MessageTexts(answers), c.message.empty() ? Names {} : Names { c.message })
            << c.typed;
    }
    EXPECT_EQ(PaneFixture::Names(list), (Names { "..", "OLD", "CAT.JPG", "DOG.JPG" }));
}

TEST_F(FileCommandsTest, RenameAsksWithTheLongNameAndCancelStopsAtOnceWithoutARead)
{
    f.home.AddFile("C:/A/one.txt");
    f.home.AddFile("C:/A/photo 2.jpg");
    f.home.AddFile("C:/A/three.txt");
    FilePane& pane = PaneOn("C:\\A");
    OwnerDrawList& list = pane.FileList();
    const Names before = PaneFixture::Items(list);
    list.SetSel(PaneFixture::IndexOf(list, "ONE.TXT"), true);
    list.SetSel(PaneFixture::IndexOf(list, AliasOf("photo 2.jpg")), true);
    list.SetSel(PaneFixture::IndexOf(list, "THREE.TXT"), true);

    // In list order (by extension): the picture, then the two texts.
    platform::ScopedModalAnswerer answers(
        { { platform::IDOK, { { kNameEditId, "First.jpg" } } }, { platform::IDCANCEL, {} } });
    RenameEntries(pane);

    ASSERT_EQ(answers.Questions().size(), 2u);
    EXPECT_EQ(answers.Questions()[0].edits.at(kNameEditId), "photo 2.jpg");
    EXPECT_EQ(answers.Questions()[1].edits.at(kNameEditId), "one.txt");
    EXPECT_TRUE(NativeExists("C:/A/First.jpg"));
    EXPECT_FALSE(NativeExists("C:/A/photo 2.jpg"));
    EXPECT_TRUE(NativeExists("C:/A/one.txt"));
    EXPECT_TRUE(NativeExists("C:/A/three.txt"));
    EXPECT_EQ(PaneFixture::Items(list), before); // not re-read
    EXPECT_EQ(list.GetCaretIndex(), PaneFixture::IndexOf(list, "ONE.TXT"));
}

TEST_F(FileCommandsTest, RenameOfTheCaretEntryKeepsAnUnchangedNameAndReReads)
{
    // A name that cp932 cannot hold is shown with "_"; OK on it must not rename the file so.
    f.home.AddFile("C:/A/smile \xE2\x98\xBA.txt");
    f.home.AddFile("C:/A/cat.jpg");
    FilePane& pane = PaneOn("C:\\A");
    OwnerDrawList& list = pane.FileList();
    list.SetCaretIndex(PaneFixture::IndexOf(list, AliasOf("smile \xE2\x98\xBA.txt")));
    {
        platform::ScopedModalAnswerer answers;
        RenameEntries(pane);
        ASSERT_EQ(answers.Questions().size(), 1u);
    }
    EXPECT_TRUE(NativeExists("C:/A/smile \xE2\x98\xBA.txt"));

    list.SetCaretIndex(PaneFixture::IndexOf(list, "CAT.JPG"));
    {
        platform::ScopedModalAnswerer answers(
            { { platform::IDOK, { { kNameEditId, "Cat.jpg" } } } });
        RenameEntries(pane);
    }
    EXPECT_TRUE(NativeExists("C:/A/Cat.jpg")); // a new letter case alone renames too
    EXPECT_FALSE(NativeExists("C:/A/cat.jpg"));
    EXPECT_EQ(
        PaneFixture::Names(list), (Names { "..", "CAT.JPG", AliasOf("smile \xE2\x98\xBA.txt") }));
}

TEST_F(FileCommandsTest, ARightPressRenamesTheItemAndShowsItsNewNameInPlace)
{
    f.home.AddFile("C:/A/CAT.JPG", FixtureFile().Size(1234));
    f.home.AddFile("C:/A/ZEBRA.TXT");
    FilePane& pane = PaneOn("C:\\A");
    OwnerDrawList& list = pane.FileList();
    const int cat = PaneFixture::IndexOf(list, "CAT.JPG");
    const std::string before = list.GetText(cat);

    struct Case {
        const char* typed;
        const char* native;
        const char* name; // columns 6-18 afterwards
    };
    const Case cases[] = {
        { "DOG.JPG", "DOG.JPG", "DOG      .JPG" },
        { "long dog name.jpeg", "long dog name.jpeg", "LO~C2JCI .JPE" },
        { "README", "README", "README       " },
    };
    for (const Case& c : cases) {
        platform::ScopedModalAnswerer answers({ { platform::IDOK, { { kNameEditId, c.typed } } } });
        Press(&list, PaneFixture::OnName(list, cat), Qt::RightButton);
        Release(&list, PaneFixture::OnName(list, cat), Qt::RightButton);
        QApplication::processEvents();
        ASSERT_EQ(answers.Questions().size(), 1u) << c.typed;
        EXPECT_TRUE(NativeExists(std::string("C:/A/") + c.native)) << c.typed;
        const std::string line = list.GetText(cat);
        EXPECT_EQ(line.substr(kEntryNameColumn, 13), c.name);
        EXPECT_EQ(line.substr(0, kEntryNameColumn), before.substr(0, kEntryNameColumn));
        EXPECT_EQ(line.substr(19), before.substr(19)); // size, date and time kept
    }

    // A refused name leaves the line (and says why); a right press on ".." asks nothing.
    const std::string kept = list.GetText(cat);
    {
        platform::ScopedModalAnswerer answers(
            { { platform::IDOK, { { kNameEditId, "ZEBRA.TXT" } } } });
        RenameItem(pane, cat);
        RenameItem(pane, 0);
        RenameItem(pane, list.GetCount());
        EXPECT_EQ(answers.Questions().size(), 2u) << "the name and the refusal";
    }
    EXPECT_EQ(list.GetText(cat), kept);
    EXPECT_TRUE(NativeExists("C:/A/README"));
}

} // namespace
