#include "app/StartFolder.h"

#include "platform/DosFs.h"
#include "support/AliasOf.h"
#include "support/TempKorvaHome.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::string CurrentFolder()
{
    std::string folder;
    platform::GetCurrentFolder(0, folder);
    return folder;
}

TEST(StartFolder, ANativeOrDosFolderBecomesTheCurrentOneAndAnythingElseChangesNothing)
{
    TempKorvaHome home;
    home.AddDrive('D');
    const std::string pictures = home.AddFolder("D:/Pictures of 2026");
    home.AddFolder("C:/WORK");
    home.AddFile("D:/A.TXT");
    ASSERT_EQ(platform::SetCurrentFolder("C:\\WORK"), 0);
    ASSERT_EQ(platform::SetCurrentDrive(3), 0);

    struct Case {
        std::string argument;
        bool used;
        std::string current;
    };
    const Case cases[] = {
        { pictures, true, "D:\\" + AliasOf("Pictures of 2026") },
        { "c:\\work", true, "C:\\WORK" },
        { home.Native("D:/"), true, "D:\\" },
        { home.Native("D:/A.TXT"), false, "D:\\" },
        { home.Native("D:/missing"), false, "D:\\" },
        { "Q:\\", false, "D:\\" },
        { "", false, "D:\\" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UseStartFolder(c.argument), c.used) << c.argument;
        EXPECT_EQ(CurrentFolder(), c.current) << c.argument;
    }
    // Relative to the working folder, as a shell passes it.
    ASSERT_EQ(::chdir(home.Native("D:/").c_str()), 0);
    EXPECT_TRUE(UseStartFolder("Pictures of 2026"));
    EXPECT_EQ(CurrentFolder(), "D:\\" + AliasOf("Pictures of 2026"));
}

// The file:// URIs that file managers and "gio launch" pass, escapes decoded; a URI of another
// host or with a broken escape changes nothing.
TEST(StartFolder, AFileUriOfThisMachineNamesItsNativeFolder)
{
    TempKorvaHome home;
    const std::string work = home.AddFolder("C:/WORK");
    home.AddFolder("C:/OTHER");
    const std::string escaped = work.substr(0, work.size() - 3) + "%4fRK";
    struct Case {
        std::string uri;
        bool used;
    };
    const Case cases[] = {
        { "file://" + escaped, true },
        { "file://localhost" + work, true },
        { "file://elsewhere" + work, false },
        { "file://" + work.substr(0, work.size() - 2) + "%4", false },
        { "file:" + work, false },
    };
    for (const Case& c : cases) {
        ASSERT_EQ(platform::SetCurrentFolder("C:\\OTHER"), 0);
        ASSERT_EQ(platform::SetCurrentDrive(3), 0);
        EXPECT_EQ(UseStartFolder(c.uri), c.used) << c.uri;
        EXPECT_EQ(CurrentFolder(), c.used ? "C:\\WORK" : "C:\\OTHER") << c.uri;
    }
}

} // namespace
