#include "samples/StoreRegister.h"
#include "samples/DiscKey.h"

#include "model/DirectoryModel.h"
#include "support/TempKorvaHome.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace {

std::string Read(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StoreRegister, LookUpAndAppendNumberTheLinesFromZero)
{
    TempKorvaHome home;
    home.AddFolder("C:/S");
    const std::string path = "C:\\S\\DR.SRC";
    EXPECT_EQ(LookUpRegister(path, "\\PICS"), -1) << "a missing register";
    EXPECT_EQ(AppendToRegister(path, "\\PICS"), 0);
    EXPECT_EQ(AppendToRegister(path, "\\PICS\\A"), 1);
    EXPECT_EQ(RegisterNumber(path, "\\PICS\\A"), 1) << "found, not appended again";
    EXPECT_EQ(RegisterNumber(path, "\\MORE"), 2);
    EXPECT_EQ(LookUpRegister(path, "\\pics"), -1) << "the comparison is exact";
    EXPECT_EQ(Read(home.Native("C:/S/DR.SRC")), "\\PICS\r\n\\PICS\\A\r\n\\MORE\r\n");
}

TEST(StoreRegister, LinesOfAnyLengthAreComparedWhole)
{
    TempKorvaHome home;
    home.AddFolder("C:/S");
    const std::string path = "C:\\S\\CD.SRC";
    const std::string key(1500, 'K');
    // A line that matches the key's first 999 characters must not be taken for it.
    home.AddFile("C:/S/CD.SRC", FixtureFile().Content(std::string(999, 'K') + "\r\n"));
    EXPECT_EQ(LookUpRegister(path, key), -1);
    EXPECT_EQ(AppendToRegister(path, key), 1);
    EXPECT_EQ(LookUpRegister(path, key), 1);
    EXPECT_EQ(LookUpRegister(path, std::string(999, 'K')), 0);
}

TEST(StoreRegister, ALastLineWithoutItsLineEndKeepsItsCharactersAndGetsOneBeforeTheNext)
{
    TempKorvaHome home;
    home.AddFile("C:/S/DR.SRC", FixtureFile().Content("\\A\r\n\\B"));
    EXPECT_EQ(LookUpRegister("C:\\S\\DR.SRC", "\\B"), 1);
    EXPECT_EQ(AppendToRegister("C:\\S\\DR.SRC", "\\C"), 2);
    EXPECT_EQ(Read(home.Native("C:/S/DR.SRC")), "\\A\r\n\\B\r\n\\C\r\n");
}

TEST(StoreRegister, ARegisterThatCannotBeMadeGivesMinusOne)
{
    TempKorvaHome home;
    // A file where the register's folder should be: nothing can be made inside it, whatever the
    // rights of the test.
    home.AddFile("C:/BLOCKED", FixtureFile().Content("x"));
    EXPECT_EQ(AppendToRegister("C:\\BLOCKED\\CD.SRC", "TWO"), -1);
    EXPECT_EQ(LookUpRegister("C:\\BLOCKED\\CD.SRC", "TWO"), -1);
    EXPECT_EQ(Read(home.Native("C:/BLOCKED")), "x");
    EXPECT_EQ(AppendToRegister("Q:\\NO\\CD.SRC", "TWO"), -1) << "no such drive";
}

TEST(DiscKey, TheFirstFiveRootFoldersSortedByExtensionAndName)
{
    TempKorvaHome home;
    home.AddDrive('E', platform::kDriveRemote);
    home.AddFolder("E:/ZOO", platform::DosDateTime { 1996, 5, 6, 7, 8 });
    home.AddFolder("E:/ALPHA", platform::DosDateTime { 1997, 1, 2, 3, 4 });
    home.AddFolder("E:/MIDDLE", platform::DosDateTime { 1998, 9, 10, 11, 12 });
    home.AddFile("E:/FILE.TXT");
    const std::string key = DiscKey("E:");
    ASSERT_EQ(key.size(), 129u);
    EXPECT_EQ(key.substr(6, 6), "ALPHA ");
    EXPECT_EQ(key.substr(29, 14), "97-01-02 03:04");
    EXPECT_EQ(key.substr(43 + 6, 6), "MIDDLE");
    EXPECT_EQ(key.substr(86 + 6, 3), "ZOO");
    EXPECT_EQ(key.substr(86 + 29, 14), "96-05-06 07:08");
}

TEST(DiscKey, SevenFoldersGiveTheFirstFiveInSearchOrderAndNoFoldersNoKey)
{
    TempKorvaHome home;
    home.AddDrive('E', platform::kDriveRemote);
    EXPECT_EQ(DiscKey("E:"), "");
    for (const char* name : { "A1", "B2", "C3", "D4", "E5", "F6", "G7" })
        home.AddFolder(std::string("E:/") + name);
    std::vector<std::string> first = FolderPassLines("E:");
    first.resize(5);
    std::sort(first.begin(), first.end());
    std::string expected;
    for (const std::string& line : first)
        expected += line;
    EXPECT_EQ(DiscKey("E:"), expected);
}

} // namespace
