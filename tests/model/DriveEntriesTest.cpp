#include "model/DriveEntries.h"

#include "support/TempKorvaHome.h"

#include <gtest/gtest.h>

namespace {

TEST(DriveEntries, OneEntryPerDriveWithItsType)
{
    TempKorvaHome home; // maps C: alone
    home.AddDrive('E', platform::kDriveRemote);
    home.AddDrive('D');
    home.MapDrive('A', home.Root() + "/no-medium", platform::kDriveRemovable);
    EXPECT_EQ(DriveEntries(), (std::vector<std::string> { "2/A:", "3/C:", "3/D:", "4/E:" }));
}

} // namespace
