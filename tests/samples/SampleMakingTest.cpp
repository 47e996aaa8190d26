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
#include <functional>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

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

    // The store of C:\P made of the pictures A.GIF to D.GIF, each of a colour of its own and
    // older than the strip.
    void MakeStoreOfFourPictures(SampleWork& work)
    {
        for (const char* name : { "A", "B", "C", "D" })
            AddPicture(std::string("C:/P/") + name + ".GIF", 20, 20,
                std::uint8_t((name[0] - 'A') * 60), 0, 0);
        LetTheClockTick();
        Open("C:\\P");
        platform::ScopedModalAnswerer answers;
        MakeAll(work);
    }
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

// A remake decodes only what changed and takes every other band straight from the old strip,
// with no sample file: the new store is byte for byte what a full remake writes.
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
    LetTheClockTick();
    Open("C:\\P");
    SampleWork work = Work(4);
    {
        platform::ScopedModalAnswerer answers;
        MakeAll(work);
    }
    ASSERT_EQ(host.decodes, 10);

    // One picture changes after the store was made.
    const fs::file_time_type stripTime = fs::last_write_time(Native("C:/P/TAVREN.BMS"));
    AddPicture("C:/P/G3.GIF", 300, 200, 0, 0, 255);
    fs::last_write_time(Native("C:/P/G3.GIF"), stripTime + std::chrono::milliseconds(5));
    Open("C:\\P");
    host.decodes = 0;
    std::vector<std::string> filesAtQuestion;
    platform::ScopedModalAnswerer answers([&](const platform::ModalQuestion&) {
        filesAtQuestion = SampleFiles(Native("C:/P"));
        return platform::IDOK;
    });
    MakeAll(work);
    EXPECT_EQ(host.decodes, 2) << "G3 and the twin";
    EXPECT_EQ(filesAtQuestion, (std::vector<std::string> { "G3.SMP", "TWIN.SMP" }));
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

bool SameStatus(const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec
        && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A remake after which the store would be byte for byte what it is writes nothing: the strip and
// index keep their files and times. A strip that holds something past the pixels of its rows is
// not what a full remake writes, and is written again.
TEST_F(SampleMaking, ARemakeThatChangesNothingLeavesTheStoreAsItIs)
{
    SampleWork work = Work();
    MakeStoreOfFourPictures(work);
    const std::string stripPath = Native("C:/P/TAVREN.BMS");
    const std::string indexPath = Native("C:/P/TAVREN.TXT");
    const std::string strip = ReadFile(stripPath);
    struct stat stripBefore {
    }, indexBefore {}, stripAfter {}, indexAfter {};
    ASSERT_EQ(::stat(stripPath.c_str(), &stripBefore), 0);
    ASSERT_EQ(::stat(indexPath.c_str(), &indexBefore), 0);
    LetTheClockTick();
    Open("C:\\P");
    host.decodes = 0;
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    EXPECT_EQ(host.decodes, 0);
    ASSERT_EQ(::stat(stripPath.c_str(), &stripAfter), 0);
    ASSERT_EQ(::stat(indexPath.c_str(), &indexAfter), 0);
    EXPECT_TRUE(SameStatus(stripBefore, stripAfter)) << "the strip is not written";
    EXPECT_TRUE(SameStatus(indexBefore, indexAfter)) << "the index is not written";
    EXPECT_TRUE(SampleFiles(Native("C:/P")).empty());
    EXPECT_EQ(pane->FileList().SampleNames(), (std::vector<std::string> { "A", "B", "C", "D" }));

    {
        std::fstream file(stripPath, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(1078 + 150); // past the pixels of the first row
        file.put('\x5a');
    }
    LetTheClockTick();
    Open("C:\\P");
    MakeAll(work);
    EXPECT_EQ(host.decodes, 0);
    EXPECT_TRUE(ReadFile(stripPath) == strip) << "the padding is 0 again";
    ASSERT_EQ(::stat(stripPath.c_str(), &stripAfter), 0);
    EXPECT_NE(stripAfter.st_ino, stripBefore.st_ino);
}

// The strip and index are written and flushed before either replaces its old file: an index that
// cannot be replaced leaves the old strip too, which still matches it, and nothing beside them.
TEST_F(SampleMaking, AStoreWhoseIndexCannotBeReplacedKeepsItsOldStrip)
{
    SampleWork work = Work();
    MakeStoreOfFourPictures(work);
    const std::string strip = ReadFile(Native("C:/P/TAVREN.BMS"));
    LetTheClockTick();
    AddPicture("C:/P/B.GIF", 20, 20, 0, 0, 255);
    ASSERT_EQ(::chmod(Native("C:/P/TAVREN.TXT").c_str(), 0444), 0);
    Open("C:\\P");
    host.decodes = 0;
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    EXPECT_EQ(host.decodes, 1);
    EXPECT_TRUE(ReadFile(Native("C:/P/TAVREN.BMS")) == strip);
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "A\r\nB\r\nC\r\nD\r\n");
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(Native("C:/P")))
        entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries,
        (std::vector<std::string> {
            "A.GIF", "B.GIF", "C.GIF", "D.GIF", "TAVREN.BMS", "TAVREN.TXT" }));
}

// The old bands are read from the strip the run checked, when the store is built: a strip that
// another run renamed into its place meanwhile changes nothing, and one written over in place
// gives no band at all (its bands could be anything now), so that no file shows another's band.
TEST_F(SampleMaking, OldBandsComeOnlyFromTheStripTheRunChecked)
{
    struct Case {
        const char* what;
        bool inPlace;
    };
    for (const Case& c : { Case { "replaced", false }, Case { "written in place", true } }) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Native("C:/P"));
        SampleWork work = Work();
        MakeStoreOfFourPictures(work);
        LetTheClockTick();
        AddPicture("C:/P/B.GIF", 20, 20, 0, 0, 255);
        const std::string stripPath = Native("C:/P/TAVREN.BMS");
        const std::string other = ReadFile(stripPath);
        Open("C:\\P");
        int questions = 0;
        platform::ScopedModalAnswerer answers([&](const platform::ModalQuestion&) {
            // The second question is whether to keep the samples, asked before the store is built.
            if (++questions == 2) {
                if (c.inPlace) {
                    std::fstream file(stripPath, std::ios::in | std::ios::out | std::ios::binary);
                    file.seekp(1078);
                    file << std::string(other.size() - 1078, '\x11');
                } else {
                    std::ofstream(Native("C:/P/NEW.BMS"), std::ios::binary)
                        << std::string(other.size(), '\x11');
                    fs::rename(Native("C:/P/NEW.BMS"), stripPath);
                }
            }
            return platform::IDOK;
        });
        MakeAll(work);
        const std::string strip = ReadFile(stripPath);
        EXPECT_EQ(strip.find('\x11', 1078), std::string::npos) << "nothing of the other strip";
        if (c.inPlace) {
            EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "B\r\n");
            continue;
        }
        EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "A\r\nB\r\nC\r\nD\r\n");
        fs::remove(stripPath);
        fs::remove(Native("C:/P/TAVREN.TXT"));
        Open("C:\\P");
        MakeAll(work);
        EXPECT_TRUE(ReadFile(stripPath) == strip) << "byte for byte a full remake";
    }
}

// A pipe under the name of the strip or the index is no store: the pane and the remake pass over
// it without waiting for a writer, and the run replaces neither file.
TEST_F(SampleMaking, AStoreFileThatIsAPipeIsNeitherWaitedForNorReplaced)
{
    for (const char* name : { "TAVREN.BMS", "TAVREN.TXT" }) {
        SCOPED_TRACE(name);
        fs::remove_all(Native("C:/P"));
        SampleWork work = Work();
        MakeStoreOfFourPictures(work);
        const std::string pipe = Native(std::string("C:/P/") + name);
        fs::remove(pipe);
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        Open("C:\\P");
        EXPECT_TRUE(pane->FileList().SampleNames().empty());
        host.decodes = 0;
        platform::ScopedModalAnswerer answers;
        MakeAll(work);
        EXPECT_EQ(host.decodes, 4) << "nothing to take";
        EXPECT_TRUE(fs::is_fifo(pipe));
        EXPECT_TRUE(SampleFiles(Native("C:/P")).empty());
    }
}

// A band is taken again only from a file that is provably the one it was made of. A picture put
// in the place of another keeps its own, older modification time (mv, cp -p, unzip, a camera
// import, KORVA's copy), and a picture written and given back its old time (touch -r) looks
// untouched by that time too; both moved their change time, so both are made again, and the
// store is a full remake's.
TEST_F(SampleMaking, ARemakeMakesAgainEveryPictureChangedSinceItsStrip)
{
    AddPicture("C:/P/A.GIF", 20, 20, 255, 0, 0);
    AddPicture("C:/P/B.GIF", 20, 20, 0, 255, 0);
    AddPicture("C:/P/C.GIF", 20, 20, 0, 0, 255);
    AddPicture("C:/SPARE/B.GIF", 20, 20, 255, 255, 0); // as old as the others
    LetTheClockTick();
    Open("C:\\P");
    SampleWork work = Work();
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    const fs::file_time_type stripTime = fs::last_write_time(Native("C:/P/TAVREN.BMS"));

    LetTheClockTick();
    fs::rename(Native("C:/SPARE/B.GIF"), Native("C:/P/B.GIF"));
    const fs::file_time_type cTime = fs::last_write_time(Native("C:/P/C.GIF"));
    AddPicture("C:/P/C.GIF", 20, 20, 255, 255, 255);
    fs::last_write_time(Native("C:/P/C.GIF"), cTime);
    ASSERT_LT(fs::last_write_time(Native("C:/P/B.GIF")), stripTime);
    ASSERT_LT(fs::last_write_time(Native("C:/P/C.GIF")), stripTime);
    Open("C:\\P");
    host.decodes = 0;
    MakeAll(work);
    EXPECT_EQ(host.decodes, 2) << "B and C";
    const Strip strip(Native("C:/P/TAVREN.BMS"));
    ASSERT_EQ(strip.Bands(), 3);
    EXPECT_EQ(strip.At(0, 0, 0), 180) << "A, as it was";
    EXPECT_EQ(strip.At(1, 0, 0), 210) << "B, yellow now";
    EXPECT_EQ(strip.At(2, 0, 0), 215) << "C, white now";
}

// "21" makes the selected files again, changed or not, and keeps the bands of all the others,
// which are the user's work: the store is the one "08" would make.
TEST_F(SampleMaking, MakeSelectedMakesTheSelectionAgainAndKeepsEveryOtherBand)
{
    SampleWork work = Work();
    MakeStoreOfFourPictures(work);
    const std::string strip = ReadFile(Native("C:/P/TAVREN.BMS"));

    platform::ScopedModalAnswerer answers;
    OwnerDrawList& list = pane->FileList();
    list.SetSel(-1, false);
    const std::vector<std::string> names = PaneFixture::Names(list);
    list.SetSel(
        static_cast<int>(std::find(names.begin(), names.end(), "C.GIF") - names.begin()), true);
    host.decodes = 0;
    MakeSelected(work);
    EXPECT_EQ(host.decodes, 1) << "C, unchanged but selected";
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "A\r\nB\r\nC\r\nD\r\n");
    EXPECT_TRUE(ReadFile(Native("C:/P/TAVREN.BMS")) == strip) << "byte for byte";
}

// A plug-in (or the program) newer than the strip may draw samples otherwise than the one that
// made the strip did: "08" then makes every picture again, and "21" still keeps the others' bands.
TEST_F(SampleMaking, APlugInNewerThanTheStripMakesEveryPictureAgain)
{
    SampleWork work = Work();
    MakeStoreOfFourPictures(work);
    const std::string strip = ReadFile(Native("C:/P/TAVREN.BMS"));
    LetTheClockTick();
    panes.home.AddFile("C:/KORVA/NEW.plg");
    platform::ScopedModalAnswerer answers;
    Open("C:\\P");
    OwnerDrawList& list = pane->FileList();
    const std::vector<std::string> names = PaneFixture::Names(list);
    list.SetSel(
        static_cast<int>(std::find(names.begin(), names.end(), "B.GIF") - names.begin()), true);
    host.decodes = 0;
    MakeSelected(work);
    EXPECT_EQ(host.decodes, 1);
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "A\r\nB\r\nC\r\nD\r\n");

    LetTheClockTick();
    panes.home.AddFile("C:/KORVA/NEWER.plg");
    Open("C:\\P");
    host.decodes = 0;
    MakeAll(work);
    EXPECT_EQ(host.decodes, 4);
    EXPECT_TRUE(ReadFile(Native("C:/P/TAVREN.BMS")) == strip) << "byte for byte";
}

// CAT.GIF and CAT.AVI shared CAT.SMP, so both bands of the old store show the video's mosaic,
// which TAVREN wrote last; with the video deleted, the picture is made again all the same.
TEST_F(SampleMaking, ABaseNameAVideoSharedTakesNoOldBand)
{
    AddPicture("C:/P/CAT.GIF", 20, 20, 255, 0, 0);
    LetTheClockTick();
    WriteStore(Native("C:/P/TAVREN.BMS"), Native("C:/P/TAVREN.TXT"), 2, "CAT\r\nCAT\r\n", 100);
    Open("C:\\P");
    SampleWork work = Work();
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    EXPECT_EQ(host.decodes, 1);
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "CAT\r\n");
    EXPECT_EQ(Strip(Native("C:/P/TAVREN.BMS")).At(0, 0, 0), 180);
}

// A remake over a store whose index and strip do not agree takes nothing from it, and says
// nothing about it: the result is a full remake's.
TEST_F(SampleMaking, ARemakeTakesNothingFromAStoreThatDoesNotAgreeWithItself)
{
    SampleWork work = Work();
    MakeStoreOfFourPictures(work);
    const std::string strip = ReadFile(Native("C:/P/TAVREN.BMS"));
    const std::string index = ReadFile(Native("C:/P/TAVREN.TXT"));
    ASSERT_EQ(index, "A\r\nB\r\nC\r\nD\r\n");
    // The strip's height in its information header, a 32-bit number from byte 22 on.
    auto setHeight = [](std::string& s, std::uint32_t height) {
        for (int n = 0; n < 4; ++n)
            s[22 + n] = char(height >> (8 * n));
    };

    struct Case {
        const char* name;
        std::function<void(std::string& strip, std::string& index)> mutate;
    };
    const Case cases[] = {
        { "an extra first line", [](std::string&, std::string& i) { i = "X\r\n" + i; } },
        { "a line short", [](std::string&, std::string& i) { i.resize(i.size() - 3); } },
        { "lines ending in LF", [](std::string&, std::string& i) { i = "A\nB\nC\nD\n"; } },
        { "a last line without its end", [](std::string&, std::string& i) { i.pop_back(); } },
        { "a band more", [](std::string& s, std::string&) { s.append(152 * 90, '\0'); } },
        { "a band more in the header",
            [&](std::string& s, std::string&) { setHeight(s, 5 * 90); } },
        { "a byte short", [](std::string& s, std::string&) { s.pop_back(); } },
        { "another resolution", [](std::string& s, std::string&) { s[38] = 1; } },
        { "another colour", [](std::string& s, std::string&) { s[54 + 4 * 7] ^= 1; } },
        { "no bitmap", [](std::string& s, std::string&) { s = "BM not a strip"; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string mutatedStrip = strip;
        std::string mutatedIndex = index;
        c.mutate(mutatedStrip, mutatedIndex);
        std::ofstream(Native("C:/P/TAVREN.BMS"), std::ios::binary) << mutatedStrip;
        std::ofstream(Native("C:/P/TAVREN.TXT"), std::ios::binary) << mutatedIndex;
        {
            // Showing a damaged strip says so; that is not the remake's business.
            platform::ScopedModalAnswerer showing;
            Open("C:\\P");
        }
        host.decodes = 0;
        platform::ScopedModalAnswerer answers;
        MakeAll(work);
        EXPECT_EQ(host.decodes, 4);
        EXPECT_EQ(answers.Texts().size(), 2u) << "the two questions only";
        EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), index);
        EXPECT_TRUE(ReadFile(Native("C:/P/TAVREN.BMS")) == strip) << "byte for byte";
    }
}

// Opens of a folder for listing, counted by inotify while the counter lives.
class FolderListings {
public:
    explicit FolderListings(const std::string& native)
        : fd_(::inotify_init1(IN_NONBLOCK))
    {
        ::inotify_add_watch(fd_, native.c_str(), IN_OPEN);
    }
    ~FolderListings() { ::close(fd_); }
    FolderListings(const FolderListings&) = delete;
    FolderListings& operator=(const FolderListings&) = delete;

    int Count()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // The folder itself, not a file in it.
                count_ += (event->mask & IN_ISDIR) && event->len == 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count_;
    }

private:
    int fd_;
    int count_ = 0;
};

// A run reads its folder once and every picture through the paths found there, however often
// the sample files it writes change the folder: the listings do not grow with the pictures (a
// folder of 20,000 pictures listed for each of them took a quarter of an hour).
TEST_F(SampleMaking, ARunListsItsFolderAFewTimesWhateverTheNumberOfPictures)
{
    constexpr int kPictures = 40;
    for (int n = 0; n < kPictures; ++n)
        AddPicture("C:/P/F" + std::to_string(n) + (n % 2 ? ".GIF" : ".BMP"), 20, 20,
            std::uint8_t(n * 5), 0, 0);
    Open("C:\\P");
    FolderListings listings(Native("C:/P"));
    SampleWork work = Work();
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    EXPECT_EQ(Strip(Native("C:/P/TAVREN.BMS")).Bands(), kPictures);
    EXPECT_LT(listings.Count(), kPictures / 2);
}

// "08" over a folder whose pictures are all gone leaves no store of them.
TEST_F(SampleMaking, AFolderWithoutPicturesLosesItsStore)
{
    AddPicture("C:/P/A.BMP", 10, 10, 0, 0, 0);
    panes.home.AddFile("C:/P/NOTE.TXT");
    Open("C:\\P");
    SampleWork work = Work();
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    ASSERT_TRUE(fs::exists(Native("C:/P/TAVREN.BMS")));
    fs::remove(Native("C:/P/A.BMP"));
    Open("C:\\P");
    MakeAll(work);
    EXPECT_EQ(answers.Texts().size(), 3u) << "the remake was asked for and the result kept";
    EXPECT_FALSE(fs::exists(Native("C:/P/TAVREN.BMS")));
    EXPECT_FALSE(fs::exists(Native("C:/P/TAVREN.TXT")));
    EXPECT_TRUE(pane->FileList().SampleNames().empty());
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
    SampleWork work = Work();
    platform::ScopedModalAnswerer answers([&](const platform::ModalQuestion&) {
        selectedAtQuestion = list.GetSelItems();
        return platform::IDOK;
    });
    MakeSelected(work);
    EXPECT_EQ(selectedAtQuestion, (std::vector<int> { item("V.AVI"), item("X.GIF") }));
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

    // Without sample files there is nothing to keep, and the store goes.
    fs::remove(Native("C:/P/C.SMP"));
    fs::remove(Native("C:/P/D.SMP"));
    EXPECT_EQ(BuildStore(work), 0);
    EXPECT_FALSE(fs::exists(Native("C:/P/TAVREN.TXT")));
    EXPECT_FALSE(fs::exists(Native("C:/P/TAVREN.BMS")));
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

// A picture too large for a sample gets none, and the run's closing question names it.
TEST_F(SampleMaking, TheClosingQuestionNamesThePicturesTooLargeForASample)
{
    AddPicture("C:/P/A.BMP", 100, 60, 0, 255, 0);
    panes.home.AddFile("C:/P/HUGE.GIF", FixtureFile().Content("TL and nothing else"));
    AddPicture("C:/P/SMALL.GIF", 100, 60, 255, 0, 0);
    Open("C:\\P");
    platform::ScopedModalAnswerer answers;
    SampleWork work = Work(2);
    MakeAll(work);
    EXPECT_EQ(answers.Texts(),
        (std::vector<std::string> { Question("サンプルデータファイルを保存しますか？\n大きすぎてサ"
                                             "ンプルを作れない画像：HUGE.GIF\n") }));
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "A\r\nSMALL\r\n");
}
