#include "model/FolderText.h"
#include "support/AliasOf.h"
#include "support/TempKorvaHome.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// D: stands in /WORK, E: at its root, F: is not ready.
std::optional<std::string> FakeCurrentFolder(std::string_view drive)
{
    static const std::map<std::string, std::string, std::less<>> current
        = { { "C:", "C:\\" }, { "D:", "D:\\WORK" }, { "E:", "E:\\" } };
    auto it = current.find(drive);
    if (it == current.end())
        return std::nullopt;
    return it->second;
}

TEST(FolderText, EachFormOfTheTextGivesItsFolder)
{
    struct Case {
        const char* folder;
        const char* t;
        const char* expected;
        const char* left;
    } cases[] = {
        { "C:\\A\\B", "", "C:\\A\\B", "" },
        { "C:\\A\\B", "..", "C:\\A", "B" },
        { "C:\\A", "..", "C:", "A" },
        { "C:", "..", "C:", "" },
        { "C:\\TEMP", "D:", "D:\\WORK", "" },
        { "C:\\TEMP", "d:", "D:\\WORK", "" },
        { "C:\\TEMP", "E:", "E:", "" },
        { "C:\\TEMP", "F:", "F:", "" }, // not ready: the drive text itself
        { "D:\\WORK", "C:\\", "C:", "" },
        { "D:\\WORK", "C:\\TEMP", "C:\\TEMP", "" },
        { "C:\\TEMP", "SUB", "C:\\TEMP\\SUB", "" },
        { "C:", "SUB", "C:\\SUB", "" },
        // Texts as typed are kept in one form: no trailing, doubled or "." component, ".." folded.
        { "C:", "d:\\tr\\a", "D:\\tr\\a", "" },
        { "C:", "D:\\TEMP\\", "D:\\TEMP", "" },
        { "D:\\TEMP", "\\A", "D:\\TEMP\\A", "" },
        { "C:", "D:\\A\\.\\B\\..\\..\\..\\C", "D:\\C", "" },
        { "C:", "D:\\\\A\\\\", "D:\\A", "" },
        // A name whose double-byte character ends in 0x5C is not split at that byte.
        { "C:\\\x83\x5C", "..", "C:", "\x83\x5C" },
        { "C:\\A\\\x83\x5C"
          "B",
            "..", "C:\\A",
            "\x83\x5C"
            "B" },
    };
    for (const Case& c : cases) {
        FolderChange change = NewFolderFor(c.folder, c.t, FakeCurrentFolder);
        EXPECT_EQ(change.folder, c.expected) << c.folder << " + " << c.t;
        EXPECT_EQ(change.folderLeft, c.left) << c.folder << " + " << c.t;
    }
}

// Where the folder exists its names take the letter case the lists show.
TEST(FolderText, AnExistingFolderIsNamedAsTheListsShowIt)
{
    TempKorvaHome home;
    home.AddDrive('D');
    home.AddFolder("D:/tr/a");
    home.AddFolder("D:/Long Name");
    EXPECT_EQ(NormalFolderText("d:\\tr\\a\\"), "D:\\TR\\A");
    EXPECT_EQ(NormalFolderText("d:\\long name"), "D:\\" + AliasOf("Long Name"));
    EXPECT_EQ(NormalFolderText("d:\\"), "D:");
    EXPECT_EQ(NormalFolderText("d:\\missing\\x"), "D:\\missing\\x");
    EXPECT_EQ(NormalFolderText("SUB"), "SUB");
}

TEST(FolderText, DriveUsageInTenthsOfAPercent)
{
    struct Case {
        std::optional<std::uint64_t> total;
        std::uint64_t available;
        const char* expected;
    } cases[] = {
        { 1000, 547, "045.3" },
        { 1000, 0, "100.0" },
        { 1000, 1000, "000.0" },
        { 3, 2, "033.3" }, // truncated, not rounded
        { 0, 0, "100.0" }, // a drive of no clusters reads full
        { std::nullopt, 0, "000.0" }, // the query failed
        { 100, 250, "000.0" }, // more available than there is: empty, not wrapped
        { 4000000000000ull, 1000000000000ull, "075.0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveUsageText(c.total, c.available), c.expected);
}

} // namespace
