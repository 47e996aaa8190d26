#include "fileops/SetAttributes.h"

#include "fileops/AttributeDialog.h"
#include "fileops/DateText.h"
#include "platform/Dialog.h"
#include "platform/DosFs.h"
#include "platform/Text.h"
#include "support/TempKorvaHome.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace platform {

// Found by argument-dependent lookup, also inside std::optional's comparison.
bool operator==(const DosDateTime& a, const DosDateTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour
        && a.minute == b.minute && a.second == b.second;
}

std::ostream& operator<<(std::ostream& out, const DosDateTime& t)
{
    return out << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute
               << ":" << t.second;
}

} // namespace platform

namespace {

using platform::DosDateTime;

TEST(DateText, WritesTwoDigitsAndReadsYearsOfTheFilesTimes)
{
    EXPECT_EQ(DateText({ 1996, 5, 17, 13, 45, 0 }), "96-05-17 13:45:00");
    EXPECT_EQ(DateText({ 2024, 3, 5, 7, 8, 9 }), "24-03-05 07:08:09");

    struct Case {
        const char* text;
        std::optional<DosDateTime> time;
    };
    const Case cases[] = {
        { "96-05-17 13:45:00", DosDateTime { 1996, 5, 17, 13, 45, 0 } },
        { "24-03-05 07:08:09", DosDateTime { 2024, 3, 5, 7, 8, 9 } },
        { "00-01-01 00:00:00", DosDateTime { 2000, 1, 1, 0, 0, 0 } },
        { "69-12-31 23:59:59", DosDateTime { 2069, 12, 31, 23, 59, 59 } },
        { "70-01-01 00:00:00", DosDateTime { 1970, 1, 1, 0, 0, 0 } },
        { " 24-02-29 12:00:00 ", DosDateTime { 2024, 2, 29, 12, 0, 0 } }, // a leap day
        { "23-02-29 12:00:00", std::nullopt },
        { "24-04-31 12:00:00", std::nullopt },
        { "24-13-01 12:00:00", std::nullopt },
        { "24-00-01 12:00:00", std::nullopt },
        { "24-01-00 12:00:00", std::nullopt },
        { "24-01-01 24:00:00", std::nullopt },
        { "24-01-01 12:60:00", std::nullopt },
        { "24-01-01 12:00:60", std::nullopt },
        { "2024-01-01 12:00", std::nullopt },
        { "24-1-1 12:00:00", std::nullopt },
        { "24/01/01 12:00:00", std::nullopt },
        { "ab-01-01 12:00:00", std::nullopt },
        { "24-01-01 12:00:00x", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDateText(c.text), c.time) << '"' << c.text << '"';
}

// The dialog answered by a function that changes its controls, then presses a button; message
// boxes after it are answered OK and kept.
class SetAttributesTest : public ::testing::Test {
protected:
    struct Edit {
        std::optional<std::string> date;
        std::optional<bool> readOnly, hidden, system, archive;
        int button = platform::IDOK;
    };

    std::vector<std::string> Run(const std::string& path, const Edit& edit)
    {
        std::vector<std::string> messages;
        platform::ScopedModalAnswerer answers([&](const platform::ModalQuestion& question) {
            auto* dialog = dynamic_cast<AttributeDialog*>(question.dialog);
            if (!dialog) {
                messages.push_back(platform::Utf8FromCp932(question.text));
                return int(platform::IDOK);
            }
            shown = { dialog->ItemText(kAttributeDateId), dialog->IsChecked(kAttributeReadOnlyId),
                dialog->IsChecked(kAttributeHiddenId), dialog->IsChecked(kAttributeSystemId),
                dialog->IsChecked(kAttributeArchiveId) };
            flagWhileOpen = environment.DialogOpen();
            if (edit.date)
                dialog->SetItemText(kAttributeDateId, *edit.date);
            if (edit.readOnly)
                dialog->SetChecked(kAttributeReadOnlyId, *edit.readOnly);
            if (edit.hidden)
                dialog->SetChecked(kAttributeHiddenId, *edit.hidden);
            if (edit.system)
                dialog->SetChecked(kAttributeSystemId, *edit.system);
            if (edit.archive)
                dialog->SetChecked(kAttributeArchiveId, *edit.archive);
            if (beforeAnswer)
                beforeAnswer();
            return edit.button;
        });
        SetAttributes(environment, nullptr, path);
        return messages;
    }

    DosDateTime Modified(const std::string& path)
    {
        platform::DosFileStatus status;
        EXPECT_EQ(platform::GetFileStatus(path, status), 0);
        return status.modified;
    }
    int Attributes(const std::string& path) { return platform::GetFileAttributes(path); }

    struct Shown {
        std::string date;
        bool readOnly, hidden, system, archive;
    };

    TempKorvaHome home;
    TestEnvironment environment;
    Shown shown {};
    bool flagWhileOpen = false;
    std::function<void()> beforeAnswer;
};

TEST_F(SetAttributesTest, ShowsTheStateAndKeepsAnUnchangedDateAsItWas)
{
    const std::string native
        = home.AddFile("C:/A.TXT", FixtureFile().Modified({ 2024, 3, 5, 7, 8, 9 }));
    struct stat before { };
    ASSERT_EQ(::stat(native.c_str(), &before), 0);

    EXPECT_TRUE(Run("C:\\A.TXT", {}).empty());
    EXPECT_EQ(shown.date, "24-03-05 07:08:09");
    EXPECT_FALSE(shown.readOnly);
    EXPECT_FALSE(shown.hidden);
    EXPECT_FALSE(shown.system);
    EXPECT_TRUE(shown.archive);
    EXPECT_TRUE(flagWhileOpen);
    EXPECT_FALSE(environment.DialogOpen());

    struct stat after { };
    ASSERT_EQ(::stat(native.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec); // 2024, not 1924
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(Attributes("C:\\A.TXT"), 0x20);
}

TEST_F(SetAttributesTest, AnEditedDateMovesTheTimeAndTheBoxesSetTheirBits)
{
    home.AddFile("C:/A.TXT", FixtureFile().Modified({ 1996, 5, 17, 13, 45, 0 }));
    EXPECT_TRUE(Run("C:\\A.TXT", { .date = "96-05-18 13:45:00" }).empty());
    EXPECT_EQ(Modified("C:\\A.TXT"), (DosDateTime { 1996, 5, 18, 13, 45, 0 }));
    EXPECT_TRUE(Run("C:\\A.TXT", { .date = "24-12-31 23:59:58" }).empty());
    EXPECT_EQ(Modified("C:\\A.TXT"), (DosDateTime { 2024, 12, 31, 23, 59, 58 }));

    // Read-only and system set, archive unticked: the archive bit stays.
    EXPECT_TRUE(Run("C:\\A.TXT", { .readOnly = true, .system = true, .archive = false }).empty());
    EXPECT_EQ(Attributes("C:\\A.TXT"), 0x25);
    EXPECT_TRUE(shown.archive);
    Run("C:\\A.TXT", { .readOnly = false, .hidden = true, .system = false });
    EXPECT_EQ(Attributes("C:\\A.TXT"), 0x22);

    // Cancel changes nothing.
    Run("C:\\A.TXT",
        { .date = "01-01-01 00:00:00", .hidden = false, .button = platform::IDCANCEL });
    EXPECT_EQ(Attributes("C:\\A.TXT"), 0x22);
    EXPECT_EQ(Modified("C:\\A.TXT"), (DosDateTime { 2024, 12, 31, 23, 59, 58 }));
}

TEST_F(SetAttributesTest, AReadOnlyFolderStaysWritable)
{
    const std::string folder = home.AddFolder("C:/F");
    const std::vector<std::string> messages = Run("C:\\F", { .readOnly = true });
    if (!messages.empty())
        GTEST_SKIP() << "the test file system keeps no extended attributes: " << messages[0];
    EXPECT_EQ(Attributes("C:\\F"), 0x11);
    struct stat st { };
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "files can still be made in it";
    Run("C:\\F", {});
    EXPECT_TRUE(shown.readOnly);
    EXPECT_TRUE(Run("C:\\F", { .readOnly = false }).empty());
    EXPECT_EQ(Attributes("C:\\F"), 0x10);

    // A folder the owner may not write shows as read-only; unticking gives the permission back.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    EXPECT_EQ(Attributes("C:\\F"), 0x11);
    EXPECT_TRUE(Run("C:\\F", { .readOnly = false }).empty());
    EXPECT_EQ(Attributes("C:\\F"), 0x10);
}

TEST_F(SetAttributesTest, ADateThatIsNoDateIsRefusedWithAMessageAndChangesNothing)
{
    home.AddFile("C:/A.TXT", FixtureFile().Modified({ 2024, 3, 5, 7, 8, 9 }));
    const std::vector<std::string> messages
        = Run("C:\\A.TXT", { .date = "24-02-30 07:08:09", .readOnly = true });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("日付が正しくありません"), std::string::npos) << messages[0];
    EXPECT_EQ(Attributes("C:\\A.TXT"), 0x20);
    EXPECT_EQ(Modified("C:\\A.TXT"), (DosDateTime { 2024, 3, 5, 7, 8, 9 }));
    EXPECT_FALSE(environment.DialogOpen());
}

TEST_F(SetAttributesTest, FailuresToSetTheTimeOrTheAttributesAreReported)
{
    const std::string native = home.AddFile("C:/A.TXT");
    // The entry goes while the dialog is open, so both changes fail.
    beforeAnswer = [&] { std::filesystem::remove(native); };
    const std::vector<std::string> messages
        = Run("C:\\A.TXT", { .date = "20-01-01 00:00:00", .readOnly = true });
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "日付を変更できませんでした。\nC:\\A.TXT");
    EXPECT_EQ(messages[1], "属性を変更できませんでした。\nC:\\A.TXT");

    // A missing entry opens no dialog.
    beforeAnswer = nullptr;
    shown = {};
    EXPECT_TRUE(Run("C:\\NOSUCH.TXT", { .readOnly = true }).empty());
    EXPECT_EQ(shown.date, "");
}

} // namespace
