// The plug-in slots: loading from a folder in search order, the extension scan and its stop,
// the 31st file, finding a slot, and the checks of what a plug-in hands back. The plug-ins are the
// test plug-ins of tests/plugins/NonsensePlugin.cpp, copied into a folder under chosen names.

#include "images/PluginSlots.h"

#include "platform/DosFs.h"
#include "support/TempKorvaHome.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Extensions = std::vector<std::string>;

std::string TestPlugin(const std::string& name)
{
    return std::string(KORVA_TEST_PLUGIN_DIR) + "/" + name + ".plg";
}

// A folder D:\PLUG of copied plug-ins, and a picture file for them to "decode".
class PluginFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_.AddDrive('D');
        folder_ = home_.AddFolder("D:/PLUG");
        picture_ = home_.AddFile("D:/PIC/A.JPG", FixtureFile().Content("not read"));
    }

    void Add(const std::string& plugin, const std::string& asName)
    {
        fs::copy_file(
            TestPlugin(plugin), folder_ + "/" + asName, fs::copy_options::overwrite_existing);
    }

    // The 8.3 names of the folder's plug-ins in search order.
    std::vector<std::string> SearchOrder() const
    {
        std::vector<std::string> names;
        for (const platform::DosDirEntry& entry : platform::FindFiles("D:\\PLUG\\*.PLG", 0))
            names.push_back(entry.name);
        return names;
    }

    void Load() { slots_.Load("D:\\PLUG"); }

    TempKorvaHome home_;
    std::string folder_;
    std::string picture_;
    PluginSlots slots_;
};

TEST_F(PluginFolder, ALowerCaseAnswerServesTheUpperCaseExtensionOfTheList)
{
    Add("good-jpg", "GOOD.PLG");
    Load();
    EXPECT_EQ(slots_.At(0).file, "GOOD.PLG");
    EXPECT_EQ(slots_.At(0).extensions, Extensions { ".JPG" });
    EXPECT_EQ(slots_.FindSlot(".JPG"), 0);
    EXPECT_EQ(slots_.FindSlot(".jpg"), std::nullopt);
    EXPECT_EQ(slots_.FindSlot(".GIF"), std::nullopt);
    EXPECT_TRUE(slots_.At(1).file.empty());
    EXPECT_FALSE(slots_.At(1).library);
}

TEST_F(PluginFolder, AnAnswerOfSeveralPatternsServesEachOfThem)
{
    // "*.jpg;*.xyz;;*;*.jpeg;" with a plug-in for ".XYZ" that the search may find first or second.
    Add("multi", "MULTI.PLG");
    Add("good-xyz", "XYZ.PLG");
    Load();
    const int multi = slots_.At(0).file == "MULTI.PLG" ? 0 : 1;
    EXPECT_EQ(slots_.At(multi).extensions, (Extensions { ".JPG", ".XYZ", ".JPEG" }));
    EXPECT_EQ(slots_.FindSlot(".JPG"), multi);
    EXPECT_EQ(slots_.FindSlot(".JPEG"), multi);
    EXPECT_EQ(slots_.FindSlot(".XYZ"), 0) << "the plug-in found first wins";
    EXPECT_EQ(slots_.FindSlot(".JPG;*.XYZ"), std::nullopt);
    EXPECT_EQ(slots_.FindSlot(""), std::nullopt);
}

// The user's program folder comes first; an installed plug-in of a name the user's folder has
// is passed over, the others follow.
TEST_F(PluginFolder, TheFoldersAreSearchedInTurnAndAnEarlierFileStandsForALaterOne)
{
    const std::string user = home_.AddFolder("D:/USER");
    fs::copy_file(TestPlugin("good-xyz"), user + "/GOOD.PLG");
    Add("good-jpg", "GOOD.PLG");
    Add("nopicture", "OTHER.PLG");
    slots_.Load(std::vector<std::string> { "D:\\USER", "D:\\PLUG" });
    EXPECT_EQ(slots_.At(0).file, "GOOD.PLG");
    EXPECT_EQ(slots_.At(0).extensions, Extensions { ".XYZ" });
    EXPECT_EQ(slots_.At(1).file, "OTHER.PLG");
    EXPECT_TRUE(slots_.At(2).file.empty());
    EXPECT_EQ(slots_.FindSlot(".XYZ"), 0);
    EXPECT_EQ(slots_.FindSlot(".JPG"), std::nullopt);
}

TEST_F(PluginFolder, OfTwoPluginsForOneExtensionTheOneFoundFirstWins)
{
    Add("good-jpg", "FIRST.PLG");
    Add("good-jpg", "SECOND.PLG");
    Load();
    const std::vector<std::string> order = SearchOrder();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(slots_.At(0).file, order[0]);
    EXPECT_EQ(slots_.At(1).file, order[1]);
    EXPECT_EQ(slots_.At(1).extensions, Extensions { ".JPG" });
    EXPECT_EQ(slots_.FindSlot(".JPG"), 0);
}

TEST_F(PluginFolder, AnAnswerOfNoCharactersEndsTheScan)
{
    // Five plug-ins around the silent one, which is made in the middle of them. The search
    // order is the file system's: creation order on some, newest first on tmpfs, by a hash of
    // the name on others; so the names change until the search finds the silent one in the
    // middle, with plug-ins on both sides of it.
    std::string silent;
    std::vector<std::string> order;
    for (int attempt = 0; attempt < 40; ++attempt) {
        for (const auto& entry : fs::directory_iterator(folder_))
            fs::remove(entry.path());
        const std::string tag = std::to_string(attempt);
        silent = "S" + tag + ".PLG";
        for (const char* name : { "A", "B", "-", "C", "D", "E" }) {
            if (*name == '-')
                Add("silent", silent);
            else
                Add("good-xyz", name + tag + ".PLG");
        }
        order = SearchOrder();
        const auto at = std::find(order.begin(), order.end(), silent) - order.begin();
        if (at > 0 && at < std::ptrdiff_t(order.size()) - 1)
            break;
    }
    const auto stop = std::find(order.begin(), order.end(), silent) - order.begin();
    ASSERT_GT(stop, 0);
    ASSERT_LT(stop, std::ptrdiff_t(order.size()) - 1);
    Load();
    for (int i = 0; i < int(order.size()); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(slots_.At(i).file, order[i]);
        EXPECT_TRUE(slots_.At(i).library) << "loaded even when never matched";
        EXPECT_EQ(slots_.At(i).extensions, i < stop ? Extensions { ".XYZ" } : Extensions {});
    }
    EXPECT_EQ(slots_.FindSlot(".XYZ"), 0);
}

TEST_F(PluginFolder, AThirtyFirstFileIsNotLoaded)
{
    for (int i = 0; i < 31; ++i)
        Add("good-xyz", "P" + std::to_string(i) + ".PLG");
    Load();
    const std::vector<std::string> order = SearchOrder();
    ASSERT_EQ(order.size(), 31u);
    for (int i = 0; i < kPluginSlots; ++i) {
        EXPECT_EQ(slots_.At(i).file, order[i]);
        EXPECT_TRUE(slots_.At(i).library);
        EXPECT_EQ(slots_.At(i).extensions, Extensions { ".XYZ" });
    }
}

TEST_F(PluginFolder, FilesThatAreNoPluginsStayUnusedWithoutHidingTheOthers)
{
    home_.AddFile("D:/PLUG/TEXT.PLG", FixtureFile().Content("this is no library"));
    Add("nopicture", "NOPIC.PLG");
    Add("star", "STAR.PLG");
    Add("good-jpg", "GOOD.PLG");
    home_.AddFolder("D:/PLUG/DIR.PLG");
    Load();
    const std::vector<std::string> order = SearchOrder();
    ASSERT_EQ(order.size(), 4u) << "the folder is not searched for";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(slots_.At(i).file, order[i]);
        EXPECT_EQ(bool(slots_.At(i).library), order[i] == "GOOD.PLG" || order[i] == "STAR.PLG");
    }
    EXPECT_TRUE(slots_.FindSlot(".JPG"));
    EXPECT_EQ(slots_.FindSlot(".XYZ"), std::nullopt);
    // "*" leaves an empty extension, which serves no file.
    EXPECT_EQ(slots_.FindSlot(""), std::nullopt);
}

TEST_F(PluginFolder, AnEmptyOrMissingFolderGivesEmptySlots)
{
    Load();
    EXPECT_EQ(slots_.FindSlot(".JPG"), std::nullopt);
    slots_.Load("D:\\NOWHERE");
    EXPECT_FALSE(slots_.At(0).library);
    EXPECT_EQ(slots_.Decode(0, "D:\\PIC\\A.JPG"), nullptr);
}

TEST_F(PluginFolder, AGoodPictureIsWrappedAndItsBlocksFreedWithIt)
{
    Add("good-jpg", "GOOD.PLG");
    Load();
    const std::size_t before = platform::LiveBlockCount();
    {
        std::unique_ptr<PluginPicture> picture = slots_.Decode(0, "D:\\PIC\\A.JPG");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), 3);
        EXPECT_EQ(picture->Height(), 2);
        EXPECT_EQ(picture->Dib().BitCount(), 24);
        const std::uint8_t* bits = picture->Dib().Bits();
        EXPECT_EQ(bits[12 + 6], 20);
        EXPECT_EQ(bits[12 + 7], 10);
        EXPECT_EQ(bits[12 + 8], 200);
        // The reduced decode falls back to the full one for a plug-in without it.
        EXPECT_FALSE(slots_.HasReducedDecode(0));
        EXPECT_NE(slots_.DecodeReduced(0, "D:\\PIC\\A.JPG", 150, 90), nullptr);
    }
    EXPECT_EQ(platform::LiveBlockCount(), before);
}

TEST_F(PluginFolder, NativePathsDecodeOnManyThreadsAtOnce)
{
    Add("good-jpg", "GOOD.PLG");
    Load();
    const std::size_t before = platform::LiveBlockCount();
    std::vector<std::thread> workers;
    std::atomic<int> pictures = 0;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                std::unique_ptr<PluginPicture> picture = i % 2
                    ? slots_.DecodeNative(0, picture_)
                    : slots_.DecodeReducedNative(0, picture_, 150, 90);
                pictures += picture && picture->Width() == 3;
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(pictures, 800);
    EXPECT_EQ(platform::LiveBlockCount(), before);
    EXPECT_EQ(slots_.DecodeNative(0, folder_), nullptr) << "a folder is no file";
}

// The overlap plug-ins answer a picture as wide as the most calls they saw inside at once: a
// plug-in that did not declare itself thread-safe must never see two.
TEST_F(PluginFolder, OnlyAThreadSafePluginIsCalledOnSeveralThreadsAtOnce)
{
    const struct {
        const char* plugin;
        bool threadSafe;
        int threads;
    } cases[] = { { "overlap", false, 3 }, { "overlap-safe", true, 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        Add(c.plugin, "OVL.PLG");
        Load();
        EXPECT_EQ(slots_.IsThreadSafe(0), c.threadSafe);
        std::vector<int> widths(c.threads);
        std::vector<std::thread> workers;
        for (int t = 0; t < c.threads; ++t)
            workers.emplace_back([&, t] {
                std::unique_ptr<PluginPicture> picture = t % 2
                    ? slots_.DecodeReducedNative(0, picture_, 150, 90)
                    : slots_.DecodeNative(0, picture_);
                widths[t] = picture ? picture->Width() : 0;
            });
        for (std::thread& worker : workers)
            worker.join();
        EXPECT_EQ(widths, std::vector<int>(c.threads, c.threadSafe ? 2 : 1));
    }
}

TEST_F(PluginFolder, OnlyRegularFilesAreHandedToAPlugin)
{
    Add("good-jpg", "GOOD.PLG");
    Load();
    EXPECT_EQ(slots_.Decode(0, "D:\\PIC"), nullptr);
    EXPECT_EQ(slots_.Decode(0, "D:\\PIC\\MISSING.JPG"), nullptr);
    EXPECT_EQ(slots_.Decode(0, "Q:\\A.JPG"), nullptr);
    EXPECT_EQ(slots_.Decode(5, "D:\\PIC\\A.JPG"), nullptr);
    EXPECT_EQ(slots_.Decode(-1, "D:\\PIC\\A.JPG"), nullptr);
}

TEST_F(PluginFolder, APictureStoredTopRowFirstIsTakenBottomUp)
{
    Add("topdown", "TOP.PLG");
    Load();
    std::unique_ptr<PluginPicture> picture = slots_.Decode(0, "D:\\PIC\\A.JPG");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Height(), 2);
}

// Nonsense a plug-in may hand back: each is refused quietly, and every block of the call is
// freed, while the host's own blocks stay untouched.
TEST_F(PluginFolder, NonsenseIsRefusedAndLeavesNoBlockBehind)
{
    const char* modes[] = { "shortpixels", "liesize", "huge", "zerowidth", "negative", "baddepth",
        "manycolours", "shortinfo", "samehandle", "foreign", "failleak", "failhandles" };
    for (const char* mode : modes) {
        SCOPED_TRACE(mode);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        Add(mode, "BAD.PLG");
        Load();
        ASSERT_EQ(slots_.FindSlot(".BAD"), 0);
        const platform::MemoryHandle own = platform::AllocateBlock(16);
        const std::size_t before = platform::LiveBlockCount();
        EXPECT_EQ(slots_.Decode(0, "D:\\PIC\\A.JPG"), nullptr);
        EXPECT_EQ(platform::LiveBlockCount(), before);
        EXPECT_EQ(platform::BlockSize(own), 16u) << "a block of the host was touched";
        platform::FreeBlock(own);
    }
}

TEST(PluginMemory, TheExportedFunctionsRefuseOutsideAPluginCall)
{
    EXPECT_EQ(KorvaGlobalAlloc(10), 0);
    const platform::MemoryHandle own = platform::AllocateBlock(8);
    EXPECT_EQ(KorvaGlobalLock(own), nullptr);
    EXPECT_EQ(KorvaGlobalSize(own), 0u);
    EXPECT_EQ(KorvaGlobalFree(own), own);
    EXPECT_EQ(platform::BlockSize(own), 8u);
    platform::FreeBlock(own);
}

} // namespace
