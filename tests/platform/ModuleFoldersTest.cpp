// Where the program folder and the user's program folder are: a build's own program folder
// takes what KORVA writes, any other (an installed one) never does.
#include "platform/ModuleFolders.h"

#include "support/TempKorvaHome.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(ModuleFolders, AProgramFolderNamedForTheBuildTakesTheUsersFiles)
{
    TempKorvaHome home;
    const std::string programs = home.AddFolder("C:/BUILD/bin");
    ::setenv("KORVA_PROGRAM_DIR", programs.c_str(), 1);
    EXPECT_EQ(platform::NativeUserProgramFolder(), programs);
    EXPECT_EQ(platform::UserProgramFolder(), platform::ProgramFolder());
    EXPECT_FALSE(platform::UserProgramFolder().empty());
}

// The test program's folder is not the build's program folder: it stands for an installed one,
// which is never written, and the files go to C:\KORVA of the KORVA home.
TEST(ModuleFolders, AnInstalledProgramFolderLeavesTheUsersFilesInTheKorvaHome)
{
    TempKorvaHome home;
    ::unsetenv("KORVA_PROGRAM_DIR");
    home.MapDrive('P', platform::NativeProgramFolder());
    EXPECT_EQ(platform::ProgramFolder(), "P:");
    EXPECT_EQ(platform::NativeUserProgramFolder(), home.Root() + "/drive_c/KORVA");
    EXPECT_FALSE(fs::exists(home.Root() + "/drive_c/KORVA")) << "made only when asked for";
    EXPECT_EQ(platform::UserProgramFolder(), "C:\\KORVA");
    EXPECT_TRUE(fs::is_directory(home.Root() + "/drive_c/KORVA"));
}

// With a drive table of the user's own that holds no KORVA home, there is no such folder, and
// nothing is made on the user's drives.
TEST(ModuleFolders, NoDriveHoldingTheKorvaHomeMeansNoFolderAndNothingMade)
{
    TempKorvaHome home;
    ::unsetenv("KORVA_PROGRAM_DIR");
    const std::string pictures = home.Root() + "/pictures";
    fs::create_directories(pictures);
    home.WriteDriveTable("[Drives]\nDefaults=0\nD=3," + pictures + "\n");
    EXPECT_EQ(platform::UserProgramFolder(), "");
    EXPECT_FALSE(fs::exists(home.Root() + "/drive_c/KORVA"));
    EXPECT_TRUE(fs::is_empty(pictures));
}

// What is only read is looked up in the user's program folder first, then in the program folder.
TEST(ModuleFolders, LookupsGoToTheUsersFolderFirstAndThenToTheProgramFolder)
{
    using Folders = std::vector<std::string>;
    struct Case {
        const char* user;
        const char* programs;
        Folders folders;
    } cases[] = {
        { "C:\\KORVA", "P:\\LIB\\KORVA", Folders { "C:\\KORVA", "P:\\LIB\\KORVA" } },
        { "P:\\BIN", "P:\\BIN", Folders { "P:\\BIN" } }, // a build's own folder
        { "", "P:", Folders { "P:" } },
        { "C:\\KORVA", "", Folders { "C:\\KORVA" } },
        { "", "", Folders {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::LookupFolders(c.user, c.programs), c.folders) << c.user << c.programs;

    TempKorvaHome home;
    ::unsetenv("KORVA_PROGRAM_DIR");
    home.MapDrive('P', platform::NativeProgramFolder());
    EXPECT_EQ(platform::LookupFolders(), (Folders { "C:\\KORVA", "P:" }));
}

} // namespace
