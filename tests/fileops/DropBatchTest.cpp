// The drop batches on real files: copies and moves with their questions before and after, the
// faults that must stop a move before any source goes, and the delete batch of "Del" with the
// trash.
#include "fileops/DropBatch.h"

#include "dialogs/ConfirmDialog.h"
#include "fileops/ConfirmCopyLoopControl.h"
#include "fileops/CopyProgress.h"
#include "fileops/ScriptedCopyLoopControl.h"
#include "platform/FileIo.h"
#include "platform/ModalAnswerer.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "support/AliasOf.h"
#include "support/FileContents.h"
#include "support/OtherUser.h"
#include "support/SmallTmpfs.h"
#include "support/TempKorvaHome.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using platform::IDCANCEL;
using platform::IDOK;

namespace {

// Answers the questions from a script (OK once it is used up) and keeps the message kind of
// each, 0 for a message box.
class KindRecorder {
public:
    explicit KindRecorder(std::vector<int> script = {})
        : script_(std::move(script))
        , answerer_([this](const platform::ModalQuestion& question) {
            const auto* dialog = dynamic_cast<const ConfirmDialog*>(question.dialog);
            kinds_.push_back(dialog ? static_cast<int>(dialog->Kind()) : 0);
            return next_ < script_.size() ? script_[next_++] : IDOK;
        })
    {
    }
    const std::vector<int>& Kinds() const { return kinds_; }
    const std::vector<platform::ModalQuestion>& Questions() const { return answerer_.Questions(); }
    std::vector<std::string> Texts() const { return answerer_.Texts(); }

private:
    std::vector<int> script_;
    std::size_t next_ = 0;
    std::vector<int> kinds_;
    platform::ScopedModalAnswerer answerer_;
};

class DropBatchTest : public ::testing::Test {
protected:
    TempKorvaHome home;
    std::string d = home.AddDrive('D');
    TestEnvironment environment;
    ScriptedCopyLoopControl control;

    void SetUp() override
    {
        environment.SetDragSource(DragSourceKind::FileList);
        home.AddFile("D:/SRC/photo 1.jpg", FixtureFile().Content("one"));
        home.AddFile("D:/SRC/TWO.TXT", FixtureFile().Content("two"));
        home.AddFile("D:/SRC/ALBUM/inner.txt", FixtureFile().Content("inner"));
        home.AddFolder("D:/DEST");
    }

    CopyBatch Batch(SourcesAfterCopy afterCopy = SourcesAfterCopy::Ask)
    {
        CopyBatch batch;
        batch.sources
            = { "D:\\SRC\\" + AliasOf("photo 1.jpg"), "D:\\SRC\\TWO.TXT", "D:\\SRC\\ALBUM" };
        batch.destination = "D:\\DEST";
        batch.afterCopy = afterCopy;
        return batch;
    }
};

TEST_F(DropBatchTest, ACopyAsksFirstAndKeepsTheSourcesOnOk)
{
    KindRecorder answerer; // OK to everything
    EXPECT_EQ(CopyDroppedEntries(environment, nullptr, control, Batch()), BatchResult::Done);
    ASSERT_EQ(answerer.Questions().size(), 2u);
    EXPECT_EQ(answerer.Questions()[0].text,
        platform::Cp932FromUtf8(
            "ファイル（複数）をコピーします。\n    D:\\SRC\\ALBUM....\n--->D:\\DEST...."));
    EXPECT_EQ(answerer.Questions()[1].text.substr(0, 8), platform::Cp932FromUtf8("送り元を"));
    EXPECT_EQ(TreeOf(home.Native("D:/DEST")),
        (std::vector<std::string> { "ALBUM", "ALBUM/inner.txt", "TWO.TXT", "photo 1.jpg" }));
    EXPECT_EQ(TreeOf(home.Native("D:/SRC")).size(), 4u) << "kept";
    EXPECT_EQ(control.ProgressWindow(), (std::vector<bool> { true, false }));
}

// A batch holds the dialog-open flag while it copies, so that the lists take no press (and no
// second drop) until it is done, and puts the flag back afterwards.
TEST_F(DropBatchTest, TheListsAreHeldWhileTheBatchCopies)
{
    struct Watching : ScriptedCopyLoopControl {
        explicit Watching(const TestEnvironment& watched)
            : environment(watched)
        {
        }
        void UpdateProgress(int percent) override
        {
            open.push_back(environment.DialogOpen());
            ScriptedCopyLoopControl::UpdateProgress(percent);
        }
        const TestEnvironment& environment;
        std::vector<bool> open;
    } watching(environment);
    KindRecorder answerer;
    EXPECT_EQ(CopyDroppedEntries(environment, nullptr, watching, Batch()), BatchResult::Done);
    ASSERT_FALSE(watching.open.empty());
    EXPECT_EQ(std::count(watching.open.begin(), watching.open.end(), false), 0);
    EXPECT_FALSE(environment.DialogOpen());
}

TEST_F(DropBatchTest, CancelAtTheFirstQuestionDoesNothing)
{
    KindRecorder answerer({ IDCANCEL });
    CopyBatch batch = Batch();
    batch.sources.resize(1);
    EXPECT_EQ(CopyDroppedEntries(environment, nullptr, control, batch), BatchResult::Declined);
    EXPECT_EQ(answerer.Texts(),
        (std::vector<std::string> { platform::Cp932FromUtf8(
            "ファイルをコピーします。\n    D:\\SRC\\photo 1.jpg\n--->D:\\DEST") }));
    EXPECT_TRUE(TreeOf(home.Native("D:/DEST")).empty());
    EXPECT_TRUE(control.ProgressWindow().empty());
}

TEST_F(DropBatchTest, CancelAfterTheCopyMovesEverySourceCopiedCompletely)
{
    KindRecorder answerer({ IDOK, IDCANCEL });
    EXPECT_EQ(CopyDroppedEntries(environment, nullptr, control, Batch()), BatchResult::Done);
    EXPECT_EQ(TreeOf(home.Native("D:/SRC")), std::vector<std::string> {});
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/ALBUM/inner.txt")), "inner");
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/photo 1.jpg")), "one");
}

TEST_F(DropBatchTest, AMoveLeavesADeclinedSourceAndTheRestGo)
{
    home.AddFile("D:/DEST/TWO.TXT", FixtureFile().Content("old two"));
    ScriptedCopyLoopControl declining({ ConflictAnswer::Skip });
    KindRecorder answerer;
    EXPECT_EQ(CopyDroppedEntries(environment, nullptr, declining, Batch(SourcesAfterCopy::Delete)),
        BatchResult::Incomplete);
    EXPECT_EQ(TreeOf(home.Native("D:/SRC")), (std::vector<std::string> { "TWO.TXT" }));
    EXPECT_EQ(ReadContents(home.Native("D:/SRC/TWO.TXT")), "two");
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/TWO.TXT")), "old two");
}

TEST_F(DropBatchTest, AFailureStopsTheMoveBeforeAnySourceIsDeleted)
{
    // The second file fails; the first stays copied, no question 11 comes, and nothing goes.
    home.AddFile("D:/SRC/ALBUM/big.bin", FixtureFile().Content(std::string(5000, 'b')));
    KindRecorder answerer;
    platform::ScopedWriteFault fault(platform::WriteStatus::DiskFull, 3 + 3 + 100);
    ConfirmCopyLoopControl confirming(environment, nullptr, nullptr);
    EXPECT_EQ(CopyDroppedEntries(environment, nullptr, confirming, Batch(SourcesAfterCopy::Ask)),
        BatchResult::Stopped);
    EXPECT_EQ(answerer.Kinds(), (std::vector<int> { 6, 14 }));
    EXPECT_EQ(TreeOf(home.Native("D:/SRC")),
        (std::vector<std::string> {
            "ALBUM", "ALBUM/big.bin", "ALBUM/inner.txt", "TWO.TXT", "photo 1.jpg" }));
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/photo 1.jpg")), "one");
}

// An unreadable subfolder used to arrive empty, and the move then said that the copy was
// complete while it kept the source.
TEST_F(DropBatchTest, AMoveOfAFolderWithAnUnreadableEntryStopsWithTheReadErrorAndKeepsItAll)
{
    const std::string locked = home.AddFolder("D:/SRC/ALBUM/LOCKED");
    home.AddFile("D:/SRC/ALBUM/LOCKED/secret.txt", FixtureFile().Content("secret"));
    ::chmod(home.Native("D:/DEST").c_str(), 0777);
    ::chmod(locked.c_str(), 0);
    KindRecorder answerer;
    ConfirmCopyLoopControl confirming(environment, nullptr, nullptr);
    BatchResult result = BatchResult::Done;
    {
        AsOtherUser other(home);
        if (!other.Usable()) {
            ::chmod(locked.c_str(), 0755);
            GTEST_SKIP() << "the folders above the temporary folder let no other user through";
        }
        result = CopyDroppedEntries(environment, nullptr, confirming, Batch(SourcesAfterCopy::Ask));
    }
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(result, BatchResult::Stopped);
    EXPECT_EQ(answerer.Kinds(), (std::vector<int> { 6, 13 })) << "no question after, no message";
    EXPECT_EQ(TreeOf(home.Native("D:/SRC")),
        (std::vector<std::string> { "ALBUM", "ALBUM/LOCKED", "ALBUM/LOCKED/secret.txt",
            "ALBUM/inner.txt", "TWO.TXT", "photo 1.jpg" }));
}

TEST_F(DropBatchTest, ASourceThatVanishedStopsTheBatchAndNothingIsLost)
{
    fs::remove(home.Native("D:/SRC/TWO.TXT"));
    KindRecorder answerer({ IDOK, IDCANCEL });
    EXPECT_EQ(CopyDroppedEntries(environment, nullptr, control, Batch()), BatchResult::Stopped);
    EXPECT_EQ(answerer.Questions().size(), 1u) << "no question after the copy";
    EXPECT_TRUE(fs::exists(home.Native("D:/SRC/photo 1.jpg")));
    EXPECT_TRUE(fs::exists(home.Native("D:/SRC/ALBUM/inner.txt")));
}

TEST_F(DropBatchTest, CancelOfTheCopyWindowStopsTheBatchAndKeepsEverySource)
{
    home.AddFile("D:/SRC/ALBUM/huge.bin", FixtureFile().Content(std::string(40 << 20, 'h')));
    CopyProgress window(environment, nullptr);
    ConfirmCopyLoopControl confirming(environment, nullptr, &window);
    // The user presses Cancel while the large file is being copied.
    struct Presser : CopyLoopControl {
        ConfirmCopyLoopControl& inner;
        CopyProgress& window;
        int chunks = 0;
        Presser(ConfirmCopyLoopControl& c, CopyProgress& w)
            : inner(c)
            , window(w)
        {
        }
        ConflictAnswer OverwriteOnConflict(std::string_view d) override
        {
            return inner.OverwriteOnConflict(d);
        }
        void FileError(CopyError e, std::string_view a, std::string_view b) override
        {
            inner.FileError(e, a, b);
        }
        void UpdateProgress(int percent) override
        {
            inner.UpdateProgress(percent);
            if (percent > 0 && percent < 100)
                window.Click(platform::IDCANCEL);
        }
        void UpdateStatusLine(int line, std::string_view text) override
        {
            inner.UpdateStatusLine(line, text);
        }
        bool UserCancelled() override { return inner.UserCancelled(); }
        void ShowProgressWindow(bool shown) override { inner.ShowProgressWindow(shown); }
    } presser(confirming, window);
    KindRecorder answerer({ IDOK, IDCANCEL });
    EXPECT_EQ(CopyDroppedEntries(environment, nullptr, presser, Batch()), BatchResult::Stopped);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(answerer.Questions().size(), 1u) << "no error, no question after";
    EXPECT_EQ(TreeOf(home.Native("D:/SRC")).size(), 5u);
    EXPECT_FALSE(fs::exists(home.Native("D:/DEST/ALBUM/huge.bin")));
    for (const std::string& name : TreeOf(home.Native("D:/DEST")))
        EXPECT_EQ(name.find(".~"), std::string::npos) << "no temporary file stays: " << name;
}

TEST_F(DropBatchTest, AMoveSaysWhichSourcesItCouldNotDelete)
{
    ::chmod(home.Native("D:/SRC/TWO.TXT").c_str(), 0444);
    KindRecorder answerer;
    EXPECT_EQ(CopyDroppedEntries(environment, nullptr, control, Batch(SourcesAfterCopy::Delete)),
        BatchResult::Incomplete);
    ASSERT_EQ(answerer.Questions().size(), 2u);
    EXPECT_NE(answerer.Questions()[1].text.find("D:\\SRC\\TWO.TXT"), std::string::npos)
        << answerer.Questions()[1].text;
    EXPECT_EQ(TreeOf(home.Native("D:/SRC")), (std::vector<std::string> { "TWO.TXT" }));
    EXPECT_EQ(ReadContents(home.Native("D:/DEST/TWO.TXT")), "two");
}

TEST_F(DropBatchTest, DeletingAsksOnceByTheFirstEntryAndSendsItToTheTrash)
{
    struct Case {
        std::vector<std::string> paths;
        int kind;
    };
    for (const Case& c : { Case { { "D:\\SRC\\TWO.TXT" }, 19 },
             Case { { "D:\\SRC\\GONE.TXT", "D:\\SRC\\ALBUM", "D:\\SRC\\TWO.TXT" }, 22 },
             Case { { "D:\\SRC\\ALBUM" }, 21 }, Case { { "D:\\SRC\\TWO.TXT", "D:\\SRC" }, 20 } }) {
        KindRecorder answerer({ IDCANCEL });
        EXPECT_EQ(DeleteDroppedEntries(environment, nullptr, c.paths), BatchResult::Declined);
        EXPECT_EQ(answerer.Kinds(), (std::vector<int> { c.kind })) << c.paths[0];
    }
    EXPECT_EQ(TreeOf(home.Native("D:/SRC")).size(), 4u) << "declined: nothing goes";

    KindRecorder answerer;
    EXPECT_EQ(DeleteDroppedEntries(environment, nullptr, { "D:\\SRC\\ALBUM", "D:\\SRC\\TWO.TXT" }),
        BatchResult::Done);
    EXPECT_EQ(answerer.Texts(),
        (std::vector<std::string> {
            platform::Cp932FromUtf8("フォルダーを消しますか？\nごみ箱へ移します：~/.local/share/"
                                    "Trash\nD:\\SRC\\ALBUM....") }));
    EXPECT_EQ(TreeOf(home.Native("D:/SRC")), (std::vector<std::string> { "photo 1.jpg" }));
    const std::string trash = home.Root() + "/home/.local/share/Trash";
    EXPECT_EQ(ReadContents(trash + "/files/ALBUM/inner.txt"), "inner");
    EXPECT_EQ(ReadContents(trash + "/files/TWO.TXT"), "two");
    EXPECT_TRUE(fs::exists(trash + "/info/TWO.TXT.trashinfo"));
}

TEST_F(DropBatchTest, DelToTrashZeroDeletesOutrightAndReadOnlyFilesStay)
{
    environment.profilePath = home.Root() + "/KORVA.INI";
    platform::WriteProfileString(environment.profilePath, "TessmereMode", "DelToTrash", "0");
    home.AddFile("D:/RO.TXT", FixtureFile().Content("read-only"));
    ::chmod(home.Native("D:/RO.TXT").c_str(), 0444);
    KindRecorder answerer;
    EXPECT_EQ(DeleteDroppedEntries(environment, nullptr, { "D:\\SRC", "D:\\RO.TXT" }),
        BatchResult::Incomplete);
    EXPECT_FALSE(fs::exists(home.Native("D:/SRC")));
    EXPECT_TRUE(fs::exists(home.Native("D:/RO.TXT")));
    EXPECT_FALSE(fs::exists(home.Root() + "/.local/share/Trash/files/SRC"));
    EXPECT_EQ(answerer.Kinds(), (std::vector<int> { 22, 0 }));
    EXPECT_EQ(
        answerer.Texts()[0], platform::Cp932FromUtf8("フォルダーを消しますか？\n\nD:\\SRC...."))
        << "deleted for good: the second line stays empty";
    EXPECT_EQ(answerer.Texts()[1],
        platform::Cp932FromUtf8("消せませんでした：\nD:\\RO.TXT（リードオンリー）"))
        << "the read-only file is named";

    environment.SetDragSource(DragSourceKind::MenuEntry);
    EXPECT_EQ(DeleteDroppedEntries(environment, nullptr, { "D:\\RO.TXT" }), BatchResult::Declined);
}

TEST_F(DropBatchTest, AReadOnlyFileAndADriveRootAreNamedAndStay)
{
    home.AddFile("D:/RO.TXT", FixtureFile().Content("read-only"));
    ::chmod(home.Native("D:/RO.TXT").c_str(), 0444);
    // E: is a folder of D:, which holds it.
    home.MapDrive('E', home.Native("D:/SRC/ALBUM"));
    environment.profilePath = home.Root() + "/KORVA.INI";
    for (const char* toTrash : { "1", "0" }) {
        platform::WriteProfileString(
            environment.profilePath, "TessmereMode", "DelToTrash", toTrash);
        KindRecorder answerer;
        EXPECT_EQ(
            DeleteDroppedEntries(environment, nullptr, { "D:\\RO.TXT" }), BatchResult::Incomplete);
        EXPECT_EQ(answerer.Kinds(), (std::vector<int> { 19, 0 })) << toTrash;
        EXPECT_EQ(answerer.Texts().back(),
            platform::Cp932FromUtf8("消せませんでした：\nD:\\RO.TXT（リードオンリー）"));

        KindRecorder roots;
        EXPECT_EQ(DeleteDroppedEntries(environment, nullptr, { "E:", "D:\\", "D:\\SRC" }),
            BatchResult::Incomplete);
        EXPECT_EQ(roots.Kinds(), (std::vector<int> { 0 })) << "nothing to ask about";
        EXPECT_EQ(roots.Texts()[0],
            platform::Cp932FromUtf8(
                "消せませんでした：\nE:\\（ドライブのルート）\nD:\\（ドライブのルート）\n"
                "D:\\SRC（ドライブのルート）"));
        EXPECT_EQ(ReadContents(home.Native("D:/SRC/ALBUM/inner.txt")), "inner") << toTrash;
        EXPECT_EQ(ReadContents(home.Native("D:/RO.TXT")), "read-only") << toTrash;
    }
}

// A disk of its own whose top folder holds no usable trash directory, each way one can be
// unusable. Nothing of it is deleted for good unless the user agrees.
TEST_F(DropBatchTest, WhereNoTrashCanBeUsedItAsksBeforeDeletingForGood)
{
    SmallTmpfs disk(home.Native("D:"), 1 << 20);
    if (!disk.Mounted())
        GTEST_SKIP() << SmallTmpfs::SkipReason();
    const std::string own = disk.Folder() + "/.Trash-" + std::to_string(::getuid());
    const std::string elsewhere = home.AddFolder("D:/ELSEWHERE");
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        { "cannot be made", [&] { WriteContents(own, "x"); } },
        { "made by another user",
            [&] {
                fs::create_directory(own);
                ASSERT_EQ(::chown(own.c_str(), 4242, 4242), 0);
            } },
        { "a link", [&] { fs::create_directory_symlink(elsewhere, own); } },
    };
    const std::string a = platform::Cp932FromUtf8("D:\\TMPFS\\A.TXT");
    const std::string shownA = "D:\\tmpfs\\A.TXT"; // by its long names
    for (const Case& c : cases) {
        fs::remove_all(own);
        c.plant();
        WriteContents(disk.Folder() + "/A.TXT", "a");
        {
            KindRecorder answerer({ IDCANCEL });
            EXPECT_EQ(DeleteDroppedEntries(environment, nullptr, { a }), BatchResult::Declined)
                << c.what;
            EXPECT_EQ(answerer.Texts(),
                (std::vector<std::string> {
                    platform::Cp932FromUtf8("ごみ箱に移せません。\n完全に消しますか？\n")
                    + shownA }))
                << c.what;
            EXPECT_EQ(ReadContents(disk.Folder() + "/A.TXT"), "a") << c.what << ": Cancel keeps it";
        }
        KindRecorder answerer({ IDOK });
        EXPECT_EQ(DeleteDroppedEntries(environment, nullptr, { a }), BatchResult::Done) << c.what;
        EXPECT_FALSE(fs::exists(disk.Folder() + "/A.TXT")) << c.what << ": OK deletes it";
        EXPECT_TRUE(fs::is_empty(elsewhere)) << c.what;
    }

    // With entries that the trash takes: the trash question first, then the one for the rest;
    // Cancel to the second keeps those, and the batch says it did not delete everything.
    WriteContents(disk.Folder() + "/A.TXT", "a");
    WriteContents(disk.Folder() + "/B.TXT", "b");
    KindRecorder answerer({ IDOK, IDCANCEL });
    EXPECT_EQ(DeleteDroppedEntries(environment, nullptr,
                  { a, "D:\\SRC\\TWO.TXT", platform::Cp932FromUtf8("D:\\TMPFS\\B.TXT") }),
        BatchResult::Incomplete);
    EXPECT_EQ(answerer.Kinds(), (std::vector<int> { 20, 24 }));
    EXPECT_EQ(answerer.Texts()[0],
        platform::Cp932FromUtf8("ファイルを消しますか？\nごみ箱へ移します：~/.local/share/Trash\n"
                                "D:\\SRC\\TWO.TXT...."));
    EXPECT_EQ(answerer.Texts()[1],
        platform::Cp932FromUtf8("ごみ箱に移せません。\n完全に消しますか？\n") + shownA + "....");
    EXPECT_EQ(ReadContents(home.Root() + "/home/.local/share/Trash/files/TWO.TXT"), "two");
    EXPECT_EQ(ReadContents(disk.Folder() + "/A.TXT"), "a");
    EXPECT_EQ(ReadContents(disk.Folder() + "/B.TXT"), "b");
}

} // namespace
