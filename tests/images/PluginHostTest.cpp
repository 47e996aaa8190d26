// The plug-in host window: created hidden, its plug-ins loaded when first asked for (or ahead), its
// template's size and button, the picture frame, and the cancel flag that its button sets.

#include "images/PluginHost.h"

#include "platform/Text.h"
#include "support/TempKorvaHome.h"

#include <QAbstractButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(PluginHost, IsCreatedHiddenAndLoadsThePluginsOfItsFoldersWhenFirstAskedFor)
{
    TempKorvaHome home;
    const std::string folder = home.AddFolder("C:/KORVA");
    std::filesystem::copy_file(
        std::string(KORVA_TEST_PLUGIN_DIR) + "/good-jpg.plg", folder + "/GOOD.PLG");
    PluginHost host(nullptr, { "C:\\KORVA" });
    EXPECT_FALSE(host.isVisible());
    // Loaded when first asked for: a plug-in put there after the window was made is found.
    std::filesystem::copy_file(
        std::string(KORVA_TEST_PLUGIN_DIR) + "/good-xyz.plg", folder + "/LATE.PLG");
    EXPECT_TRUE(host.Plugins().FindSlot(".JPG").has_value());
    EXPECT_TRUE(host.Plugins().FindSlot(".XYZ").has_value());
    EXPECT_EQ(
        host.windowTitle(), platform::FromCp932(platform::Cp932FromUtf8("サンプル表示ダイアログ")));
    // 185 x 96 dialog units of 2 x 2 pixels; the picture frame lies inside.
    EXPECT_EQ(host.ClientRect().Width(), 370);
    EXPECT_EQ(host.ClientRect().Height(), 192);
    EXPECT_EQ(PluginHost::kPictureFrame.Width(), 150);
    EXPECT_EQ(PluginHost::kPictureFrame.Height(), 90);
    EXPECT_EQ(PluginHost::kPictureFrame.left, 50);
    EXPECT_EQ(PluginHost::kPictureFrame.top, 20);
    QWidget* cancel = host.Item(platform::IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->geometry(), QRect(260, 152, 100, 28));
    EXPECT_EQ(host.ItemText(platform::IDCANCEL), platform::Cp932FromUtf8("ｷｬﾝｾﾙ"));
}

// Loading ahead on a thread gives the same plug-ins as loading when first asked for, and a host
// destroyed before it asks waits for the loading.
TEST(PluginHost, LoadingAheadGivesThePluginsOfItsFolders)
{
    TempKorvaHome home;
    const std::string folder = home.AddFolder("C:/KORVA");
    std::filesystem::copy_file(
        std::string(KORVA_TEST_PLUGIN_DIR) + "/good-jpg.plg", folder + "/GOOD.PLG");
    std::filesystem::copy_file(
        std::string(KORVA_TEST_PLUGIN_DIR) + "/good-xyz.plg", folder + "/OTHER.PLG");
    PluginHost host(nullptr, { "C:\\KORVA" });
    host.LoadAhead();
    host.LoadAhead();
    EXPECT_TRUE(host.Plugins().FindSlot(".JPG").has_value());
    EXPECT_TRUE(host.Plugins().FindSlot(".XYZ").has_value());
    EXPECT_FALSE(host.Plugins().FindSlot(".GIF").has_value());
    PluginHost abandoned(nullptr, { "C:\\KORVA" });
    abandoned.LoadAhead();
}

TEST(PluginHost, CancelHidesTheWindowAndSetsTheFlagThatTheNextRunClears)
{
    TempKorvaHome home;
    PluginHost host(nullptr, { "C:\\" });
    EXPECT_EQ(host.CancelFlag(), 0);
    host.ShowForRun();
    EXPECT_TRUE(host.isVisible());
    host.Click(platform::IDCANCEL);
    EXPECT_EQ(host.CancelFlag(), 1);
    EXPECT_FALSE(host.isVisible());
    host.ShowForRun();
    EXPECT_EQ(host.CancelFlag(), 0);
    host.close();
    EXPECT_EQ(host.CancelFlag(), 1) << "the close box is Cancel";
}

} // namespace
