#include "samples/SampleOperations.h"

#include "images/CDib.h"
#include "panes/FilePane.h"
#include "platform/Dib.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "samples/HandOver.h"
#include "samples/InProcessMaking.h"
#include "samples/StoreRegister.h"
#include "support/SampleFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string Question(const char* utf8)
{
    return platform::Cp932FromUtf8(utf8);
}

std::string ReadFile(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sample files of a native folder, by name.
std::vector<std::string> SampleFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".SMP")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A strip read back: pixel (x, y) of band k, y counted from the band's top.
struct Strip {
    explicit Strip(const std::string& native)
    {
        std::FILE* file = std::fopen(native.c_str(), "rb");
        loaded = file && picture.LoadFromFile(file);
        if (file)
            std::fclose(file);
    }
    int Bands() const { return picture.Height() / 90; }
    int At(int k, int x, int y) const
    {
        const int row = picture.Height() - 1 - (k * 90 + y);
        return picture.Bits()[row * platform::DibRowSize(150, 8) + x];
    }
    CDib picture;
    bool loaded = false;
};

struct SampleMaking : SampleFixture {
    int BackgroundIndex() const
    {
        const platform::ColorRef colour = panes.environment.Colour(ColourRole::Background);
        return CDib::CubeIndex(
            platform::RedValue(colour), platform::GreenValue(colour), platform::BlueValue(colour));
    }
    std::string Native(const std::string& path) { return panes.home.Native(path); }
};

TEST_F(SampleMaking, MakeAllDrawsEachPictureAndKeepsTheSamplesInTheFolderStore)
{
    panes.home.AddFolder("C:/P/SUB");
    AddPicture("C:/P/A.BMP", 100, 60, 0, 255, 0);
    AddPicture("C:/P/B.GIF", 100, 60, 255, 0, 0);
    panes.home.AddFile("C:/P/C.TXT");
    panes.home.AddFile("C:/P/D.AVI");
    Open("C:\\P");
    std::vector<std::string> filesAtQuestion;
    platform::ScopedModalAnswerer answers([&](const platform::ModalQuestion&) {
        filesAtQuestion = SampleFiles(Native("C:/P"));
        return platform::IDOK;
    });
    SampleWork work = Work();
    MakeAll(work);

    EXPECT_EQ(answers.Texts(),
        (std::vector<std::string> { Question("サンプルデータファイルを保存しますか？\n\n") }));
    EXPECT_EQ(filesAtQuestion, (std::vector<std::string> { "A.SMP", "B.SMP" }));
    EXPECT_EQ(host.runs, 1);
    EXPECT_FALSE(panes.environment.dialogOpen);
    EXPECT_EQ(pane->DisplayMode(), 0);

    const Strip strip(Native("C:/P/TAVREN.BMS"));
    ASSERT_TRUE(strip.loaded);
    ASSERT_EQ(strip.Bands(), 2);
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "A\r\nB\r\n");
    // The bitmap is stretched over the whole sample; the plug-in picture, small enough, stands
    // unscaled at the top-left on the background colour.
    EXPECT_EQ(strip.At(0, 0, 0), 30);
    EXPECT_EQ(strip.At(0, 149, 89), 30);
    EXPECT_EQ(strip.At(1, 0, 0), 180);
    EXPECT_EQ(strip.At(1, 99, 59), 180);
    EXPECT_EQ(strip.At(1, 100, 0), BackgroundIndex());
    EXPECT_EQ(strip.At(1, 0, 60), BackgroundIndex());
    EXPECT_EQ(strip.picture.Width(), 150);

    EXPECT_TRUE(SampleFiles(Native("C:/P")).empty()) << "the sample files go after the store";
    EXPECT_EQ(pane->FileList().SampleNames(), (std::vector<std::string> { "A", "B" }));
}

TEST_F(SampleMaking, AStoreThatExistsIsMadeAgainOnlyAfterAskingAndCancelKeepsIt)
{
    AddPicture("C:/P/A.BMP", 10, 10, 0, 0, 255);
    Open("C:\\P");
    SampleWork work = Work();
    {
        platform::ScopedModalAnswerer answers;
        MakeAll(work);
    }
    const std::string before = ReadFile(Native("C:/P/TAVREN.BMS"));
    platform::ScopedModalAnswerer answers({ { platform::IDCANCEL } });
    MakeAll(work);
    EXPECT_EQ(answers.Texts(),
        (std::vector<std::string> {
            Question("サンプルデータがすでに存在します。\n再度作成しますか？\n")
            + "C:\\P\\TAVREN.BMS" }));
    EXPECT_EQ(host.runs, 1);
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.BMS")), before);

    // Cancel at the keeping question throws the new samples away and leaves the old store.
    AddPicture("C:/P/B.BMP", 10, 10, 255, 255, 255);
    Open("C:\\P");
    platform::ScopedModalAnswerer keep({ { platform::IDOK }, { platform::IDCANCEL } });
    MakeAll(work);
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.BMS")), before);
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "A\r\n");
    EXPECT_TRUE(SampleFiles(Native("C:/P")).empty());
}

// Cancel pressed while the third of ten files is made ends the run after it: exactly three sample
// files, whether the pictures are decoded ahead on workers or not.
TEST_F(SampleMaking, CancelAfterTheThirdFileLeavesExactlyThreeSampleFiles)
{
    for (unsigned threads : { 1u, 4u }) {
        SCOPED_TRACE(threads);
        const std::string folder = "C:/T" + std::to_string(threads);
        // Bitmaps are read between the files; plug-in pictures are decoded ahead.
        for (int n = 0; n < 10; ++n)
            AddPicture(folder + "/F" + std::to_string(n) + (threads > 1 ? ".GIF" : ".BMP"), 40, 30,
                std::uint8_t(n * 20), 0, 0);
        Open("C:\\T" + std::to_string(threads));
        bool closableDuringRun = true;
        host.cancelWhen = [&] {
            closableDuringRun = closableDuringRun && panes.environment.closeGuards.MayClose();
            return SampleFiles(Native(folder)).size() >= 3;
        };
        std::vector<std::string> filesAtQuestion;
        platform::ScopedModalAnswerer answers([&](const platform::ModalQuestion&) {
            filesAtQuestion = SampleFiles(Native(folder));
            return platform::IDOK;
        });
        SampleWork work = Work(threads);
        MakeAll(work);
        EXPECT_EQ(filesAtQuestion, (std::vector<std::string> { "F0.SMP", "F1.SMP", "F2.SMP" }));
        EXPECT_EQ(ReadFile(Native(folder + "/TAVREN.TXT")), "F0\r\nF1\r\nF2\r\n");
        EXPECT_FALSE(panes.environment.dialogOpen);
        EXPECT_FALSE(closableDuringRun) << "a run holds the main window open";
        EXPECT_TRUE(panes.environment.closeGuards.MayClose());
    }
}

TEST_F(SampleMaking, ARemakeDecodesOnlyChangedPicturesAndWritesTheStoreOfAFullRemake)
{
    for (int n = 0; n < 8; ++n)
        AddPicture("C:/P/G" + std::to_string(n) + ".GIF", 200 + n, 120, std::uint8_t(n * 30),
            std::uint8_t(255 - n * 30), 90);
    AddPicture("C:/P/S.GIF", 60, 40, 10, 20, 30); // drawn unscaled
    AddPicture("C:/P/B.BMP", 70, 50, 200, 100, 0);
    // Two files of one base name share a sample file, so neither takes an old band.
    AddPicture("C:/P/TWIN.BMP", 30, 30, 0, 0, 0);
    AddPicture("C:/P/TWIN.GIF", 30, 30, 255, 255, 255);
    Open("C:\\P");
    platform::ScopedModalAnswerer answers;
    SampleWork work = Work(4);
    MakeAll(work);
    ASSERT_EQ(host.decodes, 10);

    // One picture changes after the store was made.
    const fs::file_time_type stripTime = fs::last_write_time(Native("C:/P/TAVREN.BMS"));
    AddPicture("C:/P/G3.GIF", 300, 200, 0, 0, 255);
    fs::last_write_time(Native("C:/P/G3.GIF"), stripTime + std::chrono::milliseconds(5));
    Open("C:\\P");
    host.decodes = 0;
    MakeAll(work);
    EXPECT_EQ(host.decodes, 2) << "G3 and the twin";
    const std::string strip = ReadFile(Native("C:/P/TAVREN.BMS"));
    const std::string index = ReadFile(Native("C:/P/TAVREN.TXT"));

    fs::remove(Native("C:/P/TAVREN.BMS"));
    fs::remove(Native("C:/P/TAVREN.TXT"));
    Open("C:\\P");
    host.decodes = 0;
    MakeAll(work);
    EXPECT_EQ(host.decodes, 10);
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), index);
    EXPECT_TRUE(ReadFile(Native("C:/P/TAVREN.BMS")) == strip) << "byte for byte";
    // The list holds B.BMP, TWIN.BMP, then G0.GIF ...: G3 is band 5, blue now.
    EXPECT_EQ(Strip(Native("C:/P/TAVREN.BMS")).At(5, 0, 0), 5);
}

TEST_F(SampleMaking, MakeSelectedKeepsOnlyPicturesAndVideosSelected)
{
    panes.home.AddFolder("C:/P/SUB");
    AddPicture("C:/P/X.GIF", 20, 20, 0, 0, 0);
    AddPicture("C:/P/Y.BMP", 20, 20, 0, 0, 0);
    panes.home.AddFile("C:/P/V.AVI");
    Open("C:\\P");
    OwnerDrawList& list = pane->FileList();
    const std::vector<std::string> names = PaneFixture::Names(list);
    auto item = [&](const char* name) {
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    for (const char* name : { "SUB", "X.GIF", "V.AVI" })
        list.SetSel(item(name), true);
    std::vector<int> selectedAtQuestion;
    std::vector<std::string> videos;
    SampleWork work = Work();
    platform::ScopedModalAnswerer answers([&](const platform::ModalQuestion&) {
        selectedAtQuestion = list.GetSelItems();
        videos = VideoFiles(work, MakeWhich::Selected);
        return platform::IDOK;
    });
    MakeSelected(work);
    EXPECT_EQ(selectedAtQuestion, (std::vector<int> { item("V.AVI"), item("X.GIF") }));
    EXPECT_EQ(videos, (std::vector<std::string> { "V.AVI" }));
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "X\r\n");
}

TEST_F(SampleMaking, BuildStoreStacksOnlySampleFilesThatExistAndFit)
{
    for (const char* name : { "A.BMP", "B.JPG", "C.AVI", "D.BMP" })
        panes.home.AddFile(std::string("C:/P/") + name);
    CDib sample;
    ASSERT_TRUE(sample.InitCubePicture(150, 90));
    std::fill(sample.Bits(), sample.Bits() + sample.PixelBytes(), std::uint8_t(7));
    ASSERT_EQ(sample.SaveToNativePath(Native("C:/P/C.SMP")), CDib::SaveResult::Saved);
    CDib small;
    ASSERT_TRUE(small.InitCubePicture(100, 90));
    ASSERT_EQ(small.SaveToNativePath(Native("C:/P/D.SMP")), CDib::SaveResult::Saved);
    Open("C:\\P");
    SampleWork work = Work();
    EXPECT_EQ(BuildStore(work), 0);
    const Strip strip(Native("C:/P/TAVREN.BMS"));
    // Two sample files were found, one fits: two bands, the second black, one index line.
    ASSERT_EQ(strip.Bands(), 2);
    EXPECT_EQ(strip.At(0, 0, 0), 7);
    EXPECT_EQ(strip.At(1, 0, 0), 0);
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "C\r\n");

    // Without sample files nothing is built and the store stays.
    fs::remove(Native("C:/P/C.SMP"));
    fs::remove(Native("C:/P/D.SMP"));
    EXPECT_EQ(BuildStore(work), -1);
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "C\r\n");
}

TEST_F(SampleMaking, ABrokenBitmapShowsItsMessageInTheRunAndTheOthersAreMade)
{
    panes.home.AddFile("C:/P/BAD.BMP", FixtureFile().Content("BM too short"));
    panes.home.AddFile("C:/P/NOT.BMP", FixtureFile().Content("PNG"));
    AddPicture("C:/P/OK.BMP", 20, 20, 0, 0, 0);
    panes.home.AddFile("C:/P/BROKEN.GIF", FixtureFile().Content("GIF89a"));
    Open("C:\\P");
    platform::ScopedModalAnswerer answers;
    SampleWork work = Work(4);
    MakeAll(work);
    const std::vector<std::string> texts = answers.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], CDib::kReadErrorMessage);
    EXPECT_EQ(texts[1], CDib::kInvalidFileMessage);
    EXPECT_EQ(texts[2], Question("サンプルデータファイルを保存しますか？\n\n"));
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "OK\r\n");
}

TEST_F(SampleMaking, DiscardAllAsksAndRemovesTheStore)
{
    AddPicture("C:/P/A.BMP", 10, 10, 0, 0, 0);
    Open("C:\\P");
    SampleWork work = Work();
    {
        platform::ScopedModalAnswerer answers;
        MakeAll(work);
    }
    {
        platform::ScopedModalAnswerer answers({ { platform::IDCANCEL } });
        DiscardAll(work);
        EXPECT_EQ(answers.Texts(),
            (std::vector<std::string> { Question("サンプルデータファイルを廃棄しますか？\n\n") }));
        EXPECT_TRUE(fs::exists(Native("C:/P/TAVREN.BMS")));
    }
    platform::ScopedModalAnswerer answers;
    DiscardAll(work);
    EXPECT_FALSE(fs::exists(Native("C:/P/TAVREN.BMS")));
    EXPECT_FALSE(fs::exists(Native("C:/P/TAVREN.TXT")));
    EXPECT_TRUE(pane->FileList().SampleNames().empty());
}

TEST_F(SampleMaking, ADiscFolderKeepsItsSamplesInTheCdSampleFolder)
{
    panes.home.AddDrive('E', platform::kDriveRemote);
    AddPicture("E:/PICS/A.BMP", 10, 10, 255, 255, 255);
    Open("E:\\PICS");
    SampleWork work = Work();
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    const std::string disc = Native("C:/KORVA/TAVREN/CD0000");
    EXPECT_EQ(ReadFile(disc + "/L0000.TXT"), "A\r\n");
    EXPECT_EQ(Strip(disc + "/L0000.BMS").At(0, 0, 0), 215);
    EXPECT_EQ(ReadFile(disc + "/DR.SRC"), "\\PICS\r\n");
    EXPECT_FALSE(fs::exists(Native("E:/PICS/TAVREN.BMS")));
    EXPECT_TRUE(SampleFiles(disc).empty());
    EXPECT_EQ(pane->FileList().SampleNames(), (std::vector<std::string> { "A" }));

    // Discarding keeps the register line, so a rebuild takes the same number.
    DiscardAll(work);
    EXPECT_FALSE(fs::exists(disc + "/L0000.BMS"));
    MakeAll(work);
    EXPECT_EQ(ReadFile(disc + "/DR.SRC"), "\\PICS\r\n");
    EXPECT_TRUE(fs::exists(disc + "/L0000.BMS"));
}

} // namespace

namespace {

// A pixel of a 150 x 90 sample, y counted from the top.
int SampleAt(const CDib& sample, int x, int y)
{
    return sample.Bits()[(sample.Height() - 1 - y) * platform::DibRowSize(sample.Width(), 8) + x];
}

} // namespace

// Pictures of odd sizes, stretched or shown at their own size, have every pixel of their sample
// in their colour: no black top row or right column.
TEST_F(SampleMaking, OddSizedPicturesHaveNoBlackRowOrColumnInTheirSamples)
{
    const int yellow = 36 * 5 + 6 * 5;
    struct Case {
        int width, height;
    };
    const Case cases[] = { { 200, 113 }, { 150, 91 }, { 150, 135 }, { 150, 179 }, { 151, 90 },
        { 225, 90 }, { 299, 90 }, { 1920 / 8, 1080 / 8 }, { 99, 61 }, { 75, 45 }, { 3, 3 } };
    int n = 0;
    for (const Case& c : cases) {
        for (const char* extension : { ".BMP", ".GIF" }) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << extension);
            const std::string name = "Y" + std::to_string(++n) + extension;
            AddPicture("C:/P/" + name, c.width, c.height, 255, 255, 0);
            CDib sample;
            ASSERT_TRUE(MakeOneSample(host, panes.environment, "C:\\P\\" + name, sample));
            // A bitmap fills the sample; a plug-in picture that fits stands at its own size.
            const bool fills = std::string(extension) == ".BMP" || c.width > 150 || c.height > 90;
            const int width = fills ? 150 : c.width;
            const int height = fills ? 90 : c.height;
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    wrong += SampleAt(sample, x, y) != yellow;
            EXPECT_EQ(wrong, 0) << "top row " << SampleAt(sample, 0, 0) << ", right column "
                                << SampleAt(sample, width - 1, height / 2);
        }
    }
}

// A large picture of lines one pixel high, alternately black and white, is averaged into a grey
// sample: no row of the sample is all black or all white, as it would be were rows dropped.
TEST_F(SampleMaking, ALargePictureIsAveragedNotStrippedOfRows)
{
    BmpRecipe recipe;
    recipe.width = 600;
    recipe.height = 361;
    for (int y = 0; y < recipe.height; ++y) {
        const std::uint8_t v = y % 2 ? 255 : 0;
        const std::vector<std::uint8_t> row = Uniform24(recipe.width, 1, v, v, v);
        recipe.pixels.insert(recipe.pixels.end(), row.begin(), row.end());
    }
    const std::vector<std::uint8_t> bytes = recipe.Bytes();
    for (const char* name : { "C:/P/LINES.BMP", "C:/P/LINES.GIF" }) {
        SCOPED_TRACE(name);
        panes.home.AddFile(name, FixtureFile().Content(std::string(bytes.begin(), bytes.end())));
        CDib sample;
        std::string dos = std::string(name);
        std::replace(dos.begin(), dos.end(), '/', '\\');
        ASSERT_TRUE(MakeOneSample(host, panes.environment, dos, sample));
        for (int y = 0; y < 90; ++y) {
            int black = 0, white = 0;
            for (int x = 0; x < 150; ++x) {
                black += SampleAt(sample, x, y) == 0;
                white += SampleAt(sample, x, y) == 215;
            }
            EXPECT_LT(black, 150) << "row " << y;
            EXPECT_LT(white, 150) << "row " << y;
        }
    }
}
