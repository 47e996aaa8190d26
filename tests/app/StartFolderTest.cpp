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

} // namespace
