#include "samples/MakerHandOver.h"

#include "images/CDib.h"
#include "panes/FilePane.h"
#include "platform/Dib.h"
#include "platform/DosFs.h"
#include "platform/MessageBox.h"
#include "platform/ProgramStart.h"
#include "platform/SharedBlock.h"
#include "platform/Text.h"
#include "platform/TickInterval.h"
#include "platform/WindowRegistry.h"
#include "support/AliasOf.h"
#include "support/FileSizeLimit.h"
#include "support/GifFixture.h"
#include "support/ManagedDisplay.h"
#include "support/SampleFixture.h"
#include "support/TempRuntimeFolder.h"
#include "support/VideoFixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Started as "tavren HANDLE" with KORVA_TEST_FAKE_TAVREN set to a log file, this program stands
// in for TAVREN: it takes the hand-over block, logs its current folder and the list, writes a
// sample of one colour (cube index 100 + n) for the n-th name into the target folder and then:
//   KORVA_TEST_FAKE_MODE=end  shows its window 300 ms after the start (later than KORVA's
//                             first ticks), says "<< MAKE END >>" in its caption and waits
//                             to be closed, logging "closed";
//   KORVA_TEST_FAKE_MODE=quit makes the first sample only, shows its window and ends 300 ms
//                             later, as when a user closes it in the middle of a run.
void Log(const std::string& line)
{
    std::ofstream(std::getenv("KORVA_TEST_FAKE_TAVREN"), std::ios::app) << line << "\n";
}

class FakeTavrenWindow : public platform::Window {
protected:
    void closeEvent(QCloseEvent* event) override
    {
        Log("closed");
        event->accept();
    }
};

void WriteSample(const std::string& dosPath, int colour)
{
    CDib sample;
    std::optional<std::string> native = platform::NativeFromDos(dosPath);
    if (!native || !sample.InitCubePicture(150, 90))
        return;
    std::fill(sample.Bits(), sample.Bits() + sample.PixelBytes(), std::uint8_t(colour));
    sample.SaveToNativePath(*native);
}

// The list in the shared block `number` names, as TAVREN takes it: the block is read and freed.
// Nothing when no such block can be taken.
std::optional<std::string> TakeHandedOverList(int number)
{
    const platform::MemoryHandle block
        = platform::TakeSharedBlock(static_cast<platform::MemoryHandle>(number));
    if (block == 0)
        return std::nullopt;
    std::string list(reinterpret_cast<const char*>(platform::LockBlock(block)));
    platform::UnlockBlock(block);
    platform::FreeBlock(block);
    return list;
}

// The list handed to the one TAVREN `recorder` saw started: its argument names the block.
std::optional<std::string> HandedOverList(const platform::ScopedProgramStartRecorder& recorder)
{
    return TakeHandedOverList(std::stoi(recorder.Commands().at(0).arguments.at(0)));
}

const int kFakeTavren = [] {
    if (!std::getenv("KORVA_TEST_FAKE_TAVREN"))
        return 0;
    const std::string mode = std::getenv("KORVA_TEST_FAKE_MODE");
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string arguments(std::istreambuf_iterator<char>(cmdline), {});
    const std::string handle = arguments.substr(arguments.find('\0') + 1).c_str();
    static int argc = 1;
    static char name[] = "tavren";
    static char* argv[] = { name, nullptr };
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    platform::PublishTopLevelWindows();
    Log("folder " + fs::current_path().string());
    Log("handle " + handle);
    const auto number = static_cast<platform::MemoryHandle>(std::stoi(handle));
    std::vector<std::string> list;
    if (const std::optional<std::string> text = TakeHandedOverList(number)) {
        Log("list " + *text);
        for (std::size_t at = 0;;) {
            const std::size_t blank = text->find(' ', at);
            list.push_back(text->substr(at, blank - at));
            if (blank == std::string::npos)
                break;
            at = blank + 1;
        }
    }
    for (std::size_t n = 1; n < list.size(); ++n) {
        Log(list[n] + (fs::exists(list[n]) ? " found" : " missing"));
        WriteSample(list[0] + "\\" + list[n].substr(0, list[n].rfind('.')) + ".SMP",
            static_cast<int>(100 + n));
        if (mode == "quit")
            break;
    }
    FakeTavrenWindow window;
    window.setWindowTitle("SAMPLE");
    if (mode == "quit") {
        window.show();
        QTimer::singleShot(300, [] { std::_Exit(0); });
        std::_Exit(app.exec());
    }
    QTimer::singleShot(300, &window, [&] {
        window.show();
        window.setWindowTitle("<< MAKE END >>");
    });
    std::_Exit(app.exec());
}();

std::string ReadFile(const std::string& native)
{
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> SampleFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".SMP")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The top-left pixel of each band of a strip, bottom-up rows as the file keeps them.
std::vector<int> BandCorners(const std::string& native)
{
    CDib strip;
    std::FILE* file = std::fopen(native.c_str(), "rb");
    const bool loaded = file && strip.LoadFromFile(file);
    if (file)
        std::fclose(file);
    std::vector<int> corners;
    for (int k = 0; loaded && k < strip.Height() / 90; ++k)
        corners.push_back(
            strip.Bits()[(strip.Height() - 1 - k * 90) * platform::DibRowSize(150, 8)]);
    return corners;
}

const std::string kKeepQuestion
    = platform::Cp932FromUtf8("サンプルデータファイルを保存しますか？\n\n");

struct MakerHandOver : SampleFixture {
    MakerHandOver()
    {
        ::setenv(platform::kTickIntervalVariable, "50", 1);
        ::setenv("KORVA_TEST_FAKE_TAVREN", log.c_str(), 1);
    }
    ~MakerHandOver() override
    {
        ::unsetenv(platform::kTickIntervalVariable);
        ::unsetenv("KORVA_TEST_FAKE_TAVREN");
        ::unsetenv("KORVA_TEST_FAKE_MODE");
    }

    std::string Native(const std::string& path) { return panes.home.Native(path); }

    // This test program in the role of TAVREN, as "tavren.exe" in the program folder C:\KORVA.
    void InstallFakeTavren(const char* mode)
    {
        ::setenv("KORVA_TEST_FAKE_MODE", mode, 1);
        fs::create_symlink(fs::read_symlink("/proc/self/exe"), Native("C:/KORVA") + "/tavren.exe");
    }

    // Two pictures and two videos; in the list the videos come first (sorted by extension).
    void MakeFolder(const std::string& folder)
    {
        AddPicture(folder + "/A.BMP", 10, 10, 255, 0, 0);
        AddPicture(folder + "/C.BMP", 10, 10, 0, 0, 255);
        panes.home.AddFile(folder + "/B.AVI");
        panes.home.AddFile(folder + "/D.AVI");
    }

    // Runs the event loop as the application does, handing each tick of timer 3 to CheckMaker,
    // until the watch ends.
    void RunWatch() { RunWatches({ &work }); }

    // The same for several panes, each tick to the work of its pane, until every watch ends.
    void RunWatches(const std::vector<SampleWork*>& works)
    {
        const auto watching = [&] {
            return std::any_of(works.begin(), works.end(),
                [](SampleWork* each) { return each->pane.HasTimer(kMakerWatchTimer); });
        };
        QElapsedTimer clock;
        clock.start();
        std::size_t handled = 0;
        while (watching() && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            while (handled < panes.recorder.makerTicks.size()) {
                FilePane* ticked = panes.recorder.makerTicks[handled++];
                const auto found = std::find_if(works.begin(), works.end(),
                    [&](SampleWork* each) { return &each->pane == ticked; });
                ASSERT_NE(found, works.end());
                CheckMaker(**found);
            }
        }
        EXPECT_FALSE(watching());
        EXPECT_TRUE(watches.empty());
    }

    // Hands TAVREN the list (folder and names) as KORVA does, with C:\\V as its folder, and waits
    // until its window says "MAKE END"; then closes it. `instance` is TAVREN's.
    void RunTavrenOn(const std::string& list, unsigned& instance)
    {
        const platform::MemoryHandle block = platform::AllocateSharedBlock(list.size() + 1);
        ASSERT_NE(block, 0);
        std::memcpy(platform::LockBlock(block), list.c_str(), list.size() + 1);
        platform::UnlockBlock(block);
        instance = platform::StartProgram(MakerCommandLine("C:\\KORVA", block), Native("C:/V"));
        ASSERT_GE(instance, platform::kFirstInstance);
        QElapsedTimer clock;
        clock.start();
        std::optional<platform::PublishedWindow> window;
        while (clock.elapsed() < 60000) {
            window = platform::FindWindowOfInstance(instance);
            if (window && window->caption.find("MAKE END") != std::string::npos)
                break;
            QThread::msleep(50);
        }
        ASSERT_TRUE(window);
        EXPECT_EQ(window->caption, "MAKE END");
        EXPECT_TRUE(platform::CloseWindow(window->id));
        platform::FreeBlock(block);
    }

    // Reads the sample file at the fixture path `path` (C:/V/G.SMP).
    void LoadSample(const std::string& path, CDib& sample)
    {
        std::FILE* file = std::fopen(Native(path).c_str(), "rb");
        const bool loaded = file && sample.LoadFromFile(file);
        if (file)
            std::fclose(file);
        ASSERT_TRUE(loaded) << path;
    }

    std::vector<std::string> LogLines()
    {
        std::vector<std::string> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    TempRuntimeFolder runtime;
    std::string log = panes.home.Root() + "/tavren.log";
    MakerWatches watches;
    SampleWork work { *pane, *store, &host, 1, &watches };
};

TEST(MakerCommandLine, TheHandleIsPrintedAsASigned16BitNumber)
{
    struct Case {
        platform::MemoryHandle handle;
        const char* line;
    };
    const Case cases[] = {
        { 1, "C:\\KORVA\\TAVREN.EXE 1" },
        { 32767, "C:\\KORVA\\TAVREN.EXE 32767" },
        { 32768, "C:\\KORVA\\TAVREN.EXE -32768" },
        { 0x8001, "C:\\KORVA\\TAVREN.EXE -32767" },
        { 0xFFFF, "C:\\KORVA\\TAVREN.EXE -1" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakerCommandLine("C:\\KORVA", c.handle), c.line) << c.handle;
    EXPECT_EQ(HandOverList("C:\\MOVIE", { "A.AVI", "B.AVI" }), "C:\\MOVIE A.AVI B.AVI");
    EXPECT_EQ(HandOverList("C:\\MOVIE", {}), "C:\\MOVIE");
}

// TAVREN gets one argument, the block's handle; the block holds the target folder and the bare
// names of the videos; it starts in the pane's folder even when the other pane opened another
// folder later.
TEST_F(MakerHandOver, TavrenIsStartedWithTheBlockInThePanesOwnFolder)
{
    MakeFolder("C:/MOVIE");
    panes.home.AddFolder("C:/OTHER");
    Open("C:\\MOVIE");
    FilePane& other = panes.MakePane(2);
    ChangeFolder(other, "C:\\OTHER");
    platform::ScopedProgramStartRecorder recorder;
    platform::ScopedModalAnswerer answers;
    MakeAll(work);

    ASSERT_EQ(recorder.Lines().size(), 1u);
    const std::string& line = recorder.Lines()[0];
    ASSERT_EQ(line.rfind("C:\\KORVA\\TAVREN.EXE ", 0), 0u) << line;
    const int number = std::stoi(line.substr(line.rfind(' ') + 1));
    ASSERT_EQ(recorder.Commands().size(), 1u);
    EXPECT_EQ(
        recorder.Commands()[0].arguments, (std::vector<std::string> { std::to_string(number) }));
    EXPECT_EQ(recorder.Commands()[0].folder, Native("C:/MOVIE"));
    const platform::MemoryHandle block
        = platform::TakeSharedBlock(static_cast<platform::MemoryHandle>(number));
    ASSERT_NE(block, 0);
    EXPECT_EQ(platform::BlockSize(block), std::string("C:\\MOVIE B.AVI D.AVI").size() + 1);
    EXPECT_STREQ(
        reinterpret_cast<const char*>(platform::LockBlock(block)), "C:\\MOVIE B.AVI D.AVI");
    platform::UnlockBlock(block);
    platform::FreeBlock(block);

    // The pictures' samples wait for TAVREN; nothing is asked yet.
    EXPECT_TRUE(answers.Texts().empty());
    EXPECT_TRUE(pane->HasTimer(kMakerWatchTimer));
    EXPECT_EQ(SampleFiles(Native("C:/MOVIE")), (std::vector<std::string> { "A.SMP", "C.SMP" }));
}

// On a disc the videos are read from the disc's folder and the samples go to the disc folder
// under the CD sample folder.
TEST_F(MakerHandOver, OnADiscTheTargetIsTheDiscFolder)
{
    panes.home.AddDrive('E', platform::kDriveRemote);
    panes.home.AddFile("E:/MOVIE/A.AVI");
    Open("E:\\MOVIE");
    platform::ScopedProgramStartRecorder recorder;
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    ASSERT_EQ(recorder.Commands().size(), 1u);
    EXPECT_EQ(recorder.Commands()[0].folder, Native("E:/MOVIE"));
    const std::optional<std::string> list = HandedOverList(recorder);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, "C:\\KORVA\\TAVREN\\CD0000 A.AVI");
}

// TAVREN splits the list at blanks: a CD sample folder with a blank in it is handed over by its
// 8.3 path, which names the same folder, and one that cannot be named so hands nothing over.
TEST_F(MakerHandOver, ACdSampleFolderWithABlankGoesByItsShortPath)
{
    panes.home.AddFolder("C:/MY SAMPLES");
    panes.environment.sampleFolder = "C:\\MY SAMPLES";
    panes.home.AddDrive('E', platform::kDriveRemote);
    panes.home.AddFile("E:/MOVIE/A.AVI");
    Open("E:\\MOVIE");
    platform::ScopedProgramStartRecorder recorder;
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    ASSERT_EQ(recorder.Commands().size(), 1u);
    const std::optional<std::string> handed = HandedOverList(recorder);
    ASSERT_TRUE(handed);
    const std::string& list = *handed;
    const std::size_t blank = list.find(' ');
    ASSERT_NE(blank, std::string::npos) << list;
    EXPECT_EQ(list.substr(blank), " A.AVI");
    const std::string target = list.substr(0, blank);
    EXPECT_EQ(target.rfind("C:\\", 0), 0u) << target;
    EXPECT_EQ(platform::NativeFromDos(target), Native("C:/MY SAMPLES/CD0000")) << target;
    EXPECT_TRUE(answers.Texts().empty());

    EXPECT_EQ(HandOverFolder("C:\\MOVIE"), "C:\\MOVIE");
    EXPECT_EQ(HandOverFolder("C:\\MY SAMPLES\\CD0000"), target);
    EXPECT_EQ(HandOverFolder("C:\\NO SUCH\\CD0000"), std::nullopt);
}

// While TAVREN works the user is shown which video of how many it is on: the first whose sample
// file it has not written since it was started (one there before is not its work until it is
// written anew); when the watch ends the text goes.
TEST_F(MakerHandOver, TheProgressNamesTheVideoTavrenIsOn)
{
    MakeFolder("C:/MOVIE");
    const std::string oldSample = panes.home.AddFile("C:/MOVIE/B.SMP");
    fs::last_write_time(oldSample, fs::file_time_type::clock::now() - std::chrono::hours(1));
    Open("C:\\MOVIE");
    std::vector<std::string> shown;
    work.showMakerProgress = [&](std::string_view text) { shown.emplace_back(text); };
    platform::ScopedProgramStartRecorder recorder;
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    ASSERT_EQ(recorder.Commands().size(), 1u);
    const std::string first = platform::Cp932FromUtf8("ﾋﾞﾃﾞｵ 1/2");
    const std::string second = platform::Cp932FromUtf8("ﾋﾞﾃﾞｵ 2/2");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), first);
    ASSERT_EQ(watches.size(), 1u);
    const MakerWatch& watch = watches.front();
    EXPECT_EQ(MakerProgress(watch), first);
    std::ofstream(Native("C:/MOVIE/B.SMP")) << "new";
    EXPECT_EQ(MakerProgress(watch), second);
    std::ofstream(Native("C:/MOVIE/D.SMP")) << "new";
    EXPECT_EQ(MakerProgress(watch), second);

    // The recorded start runs no TAVREN: the next tick ends the watch.
    CheckMaker(work);
    EXPECT_FALSE(pane->HasTimer(kMakerWatchTimer));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "");
    EXPECT_TRUE(watches.empty());
}

// Without a video to hand over, nothing is started and the question comes at once.
TEST_F(MakerHandOver, WithoutVideosTheRunEndsAtOnce)
{
    MakeFolder("C:/P");
    Open("C:\\P");
    platform::ScopedProgramStartRecorder recorder;
    {
        // MakeSelected with a picture selected and no video.
        OwnerDrawList& list = pane->FileList();
        const std::vector<std::string> names = PaneFixture::Names(list);
        list.SetSel(
            static_cast<int>(std::find(names.begin(), names.end(), "A.BMP") - names.begin()), true);
        platform::ScopedModalAnswerer answers({ { platform::IDCANCEL } });
        MakeSelected(work);
        EXPECT_EQ(answers.Texts(), (std::vector<std::string> { kKeepQuestion }));
    }
    fs::remove(Native("C:/P/B.AVI"));
    fs::remove(Native("C:/P/D.AVI"));
    Open("C:\\P");
    platform::ScopedModalAnswerer answers({ { platform::IDOK } });
    MakeAll(work);
    EXPECT_EQ(answers.Texts(), (std::vector<std::string> { kKeepQuestion }));
    EXPECT_TRUE(recorder.Lines().empty());
    EXPECT_FALSE(pane->HasTimer(kMakerWatchTimer));
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "A\r\nC\r\n");
}

// The whole run: TAVREN is started, its caption is watched until it says MAKE END (its window
// appears only after KORVA's first ticks), it is closed, question 17 is answered and the store
// holds the four samples in list order; the sample files are gone.
TEST_F(MakerHandOver, TheRunEndsWhenTavrenSaysMakeEnd)
{
    InstallFakeTavren("end");
    MakeFolder("C:/P");
    panes.home.AddFolder("C:/OTHER");
    Open("C:\\P");
    FilePane& other = panes.MakePane(2);
    ChangeFolder(other, "C:\\OTHER");
    std::vector<std::string> filesAtQuestion;
    platform::ScopedModalAnswerer answers([&](const platform::ModalQuestion&) {
        filesAtQuestion = SampleFiles(Native("C:/P"));
        return platform::IDOK;
    });
    MakeAll(work);
    EXPECT_TRUE(answers.Texts().empty());
    RunWatch();

    EXPECT_EQ(answers.Texts(), (std::vector<std::string> { kKeepQuestion }));
    EXPECT_EQ(filesAtQuestion, (std::vector<std::string> { "A.SMP", "B.SMP", "C.SMP", "D.SMP" }));
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "folder " + Native("C:/P"));
    EXPECT_EQ(lines[2], "list C:\\P B.AVI D.AVI");
    EXPECT_EQ(lines[3], "B.AVI found");
    EXPECT_EQ(lines[4], "D.AVI found");
    EXPECT_EQ(lines.back(), "closed");
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "B\r\nD\r\nA\r\nC\r\n");
    CDib strip;
    std::FILE* file = std::fopen(Native("C:/P/TAVREN.BMS").c_str(), "rb");
    ASSERT_TRUE(file && strip.LoadFromFile(file));
    std::fclose(file);
    ASSERT_EQ(strip.Height(), 4 * 90);
    auto band = [&](int k) {
        return strip.Bits()[(strip.Height() - 1 - k * 90) * platform::DibRowSize(150, 8)];
    };
    EXPECT_EQ(band(0), 101);
    EXPECT_EQ(band(1), 102);
    EXPECT_TRUE(SampleFiles(Native("C:/P")).empty());
    EXPECT_EQ(pane->DisplayMode(), 0);
    EXPECT_TRUE(watches.empty());
}

// The pane leaves the folder while TAVREN works: the store is built of the folder the run was
// for, its sample files go, and the pane stays where the user went. "21" hands over the selected
// video alone and keeps the other files' bands.
TEST_F(MakerHandOver, LeavingTheFolderWhileTavrenWorksBuildsTheStoreOfTheRunsFolder)
{
    InstallFakeTavren("end");
    MakeFolder("C:/P");
    panes.home.AddFolder("C:/OTHER");
    Open("C:\\P");
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    Open("C:\\OTHER");
    RunWatch();
    EXPECT_EQ(answers.Texts(), (std::vector<std::string> { kKeepQuestion }));
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "B\r\nD\r\nA\r\nC\r\n");
    EXPECT_TRUE(SampleFiles(Native("C:/P")).empty());
    EXPECT_EQ(pane->Folder(), "C:\\OTHER");

    Open("C:\\P");
    OwnerDrawList& list = pane->FileList();
    const std::vector<std::string> names = PaneFixture::Names(list);
    list.SetSel(
        static_cast<int>(std::find(names.begin(), names.end(), "D.AVI") - names.begin()), true);
    fs::remove(log);
    MakeSelected(work);
    Open("C:\\OTHER");
    RunWatch();
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "list C:\\P D.AVI");
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "B\r\nD\r\nA\r\nC\r\n");
    EXPECT_EQ(BandCorners(Native("C:/P/TAVREN.BMS")), (std::vector<int> { 101, 101, 180, 5 }));
    EXPECT_TRUE(SampleFiles(Native("C:/P")).empty());
}

// A second run or a discard on the folder whose videos a TAVREN is still making, from the same
// pane or the other one, is refused with a message before it writes or asks anything: the
// first run keeps its samples, builds its store and leaves no sample file, and one TAVREN
// works, closed at its end.
TEST_F(MakerHandOver, ARunOnAFolderWhoseTavrenWorksIsRefused)
{
    InstallFakeTavren("end");
    enum class Second { MakeAllHere, MakeAllThere, MakeSelectedThere, DiscardThere };
    const std::pair<Second, const char*> cases[] = {
        { Second::MakeAllHere, "08 again in the same pane" },
        { Second::MakeAllThere, "08 in the other pane" },
        { Second::MakeSelectedThere, "21 with a video selected in the other pane" },
        { Second::DiscardThere, "09 in the other pane" },
    };
    for (const auto& [second, name] : cases) {
        SCOPED_TRACE(name);
        const std::string folder = "C:/P" + std::to_string(static_cast<int>(second));
        const std::string dos = "C:\\P" + std::to_string(static_cast<int>(second));
        MakeFolder(folder);
        Open(dos);
        FilePane& other = panes.MakePane(2);
        SampleStore otherStore(panes.environment, other.FileList());
        SampleWork otherWork { other, otherStore, &host, 1, &watches };
        ChangeFolder(other, dos);
        fs::remove(log);
        platform::ScopedModalAnswerer answers;
        MakeAll(work);
        ASSERT_EQ(watches.size(), 1u);
        switch (second) {
        case Second::MakeAllHere:
            MakeAll(work);
            break;
        case Second::MakeAllThere:
            MakeAll(otherWork);
            break;
        case Second::MakeSelectedThere:
            other.FileList().SetSel(PaneFixture::IndexOf(other.FileList(), "D.AVI"), true);
            MakeSelected(otherWork);
            break;
        case Second::DiscardThere:
            DiscardAll(otherWork);
            break;
        }
        ASSERT_EQ(answers.Texts().size(), 1u);
        const std::string refusal = answers.Texts()[0];
        EXPECT_EQ(refusal.find(platform::Cp932FromUtf8(
                      "TAVRENがこのフォルダーのサンプルを作成しています。")),
            0u)
            << platform::Utf8FromCp932(refusal);
        EXPECT_NE(refusal.find(dos), std::string::npos) << platform::Utf8FromCp932(refusal);
        EXPECT_EQ(watches.size(), 1u);
        EXPECT_FALSE(other.HasTimer(kMakerWatchTimer));
        EXPECT_EQ(SampleFiles(Native(folder)), (std::vector<std::string> { "A.SMP", "C.SMP" }));

        RunWatches({ &work, &otherWork });
        EXPECT_EQ(answers.Texts(), (std::vector<std::string> { refusal, kKeepQuestion }));
        EXPECT_EQ(ReadFile(Native(folder + "/TAVREN.TXT")), "B\r\nD\r\nA\r\nC\r\n");
        EXPECT_EQ(
            BandCorners(Native(folder + "/TAVREN.BMS")), (std::vector<int> { 101, 102, 180, 5 }));
        EXPECT_TRUE(SampleFiles(Native(folder)).empty());
        const std::vector<std::string> lines = LogLines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.rfind("list ", 0) == 0; }),
            1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "closed"), 1);
    }
}

// A run started in the same pane on another folder while the first run's TAVREN works keeps
// the first run's watch: each TAVREN is watched and closed, each folder gets its store and keeps
// no sample file; the pane's timer stops with its last watch.
TEST_F(MakerHandOver, ARunOnAnotherFolderKeepsTheFirstRunsWatch)
{
    InstallFakeTavren("end");
    MakeFolder("C:/P");
    AddPicture("C:/Q/E.BMP", 10, 10, 0, 255, 0);
    panes.home.AddFile("C:/Q/F.AVI");
    Open("C:\\P");
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    Open("C:\\Q");
    MakeAll(work);
    ASSERT_EQ(watches.size(), 2u);
    EXPECT_TRUE(pane->HasTimer(kMakerWatchTimer));
    RunWatch();
    EXPECT_EQ(answers.Texts(), (std::vector<std::string> { kKeepQuestion, kKeepQuestion }));
    EXPECT_EQ(ReadFile(Native("C:/P/TAVREN.TXT")), "B\r\nD\r\nA\r\nC\r\n");
    EXPECT_EQ(BandCorners(Native("C:/P/TAVREN.BMS")), (std::vector<int> { 101, 102, 180, 5 }));
    EXPECT_EQ(ReadFile(Native("C:/Q/TAVREN.TXT")), "F\r\nE\r\n");
    EXPECT_EQ(BandCorners(Native("C:/Q/TAVREN.BMS")), (std::vector<int> { 101, 30 }));
    EXPECT_TRUE(SampleFiles(Native("C:/P")).empty());
    EXPECT_TRUE(SampleFiles(Native("C:/Q")).empty());
    const std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "list C:\\P B.AVI D.AVI"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "list C:\\Q F.AVI"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "closed"), 2);
}

// A user closing TAVREN in the middle of a run: the next tick ends the watch; nothing is asked,
// nothing built, and the sample files made so far stay.
TEST_F(MakerHandOver, TavrenClosedByHandEndsTheWatchQuietly)
{
    InstallFakeTavren("quit");
    MakeFolder("C:/P");
    Open("C:\\P");
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    RunWatch();
    EXPECT_TRUE(answers.Texts().empty());
    EXPECT_FALSE(fs::exists(Native("C:/P/TAVREN.BMS")));
    EXPECT_EQ(
        SampleFiles(Native("C:/P")), (std::vector<std::string> { "A.SMP", "B.SMP", "C.SMP" }));
}

// TAVREN missing: nothing is shown, no timer runs, the sample files stay for the next run.
TEST_F(MakerHandOver, TavrenMissingLeavesTheSampleFiles)
{
    const std::string empty = panes.home.Root() + "/empty";
    fs::create_directories(empty);
    ::setenv("KORVA_PROGRAM_DIR", empty.c_str(), 1);
    MakeFolder("C:/P");
    Open("C:\\P");
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    EXPECT_TRUE(answers.Texts().empty());
    EXPECT_FALSE(pane->HasTimer(kMakerWatchTimer));
    EXPECT_TRUE(watches.empty());
    EXPECT_EQ(SampleFiles(Native("C:/P")), (std::vector<std::string> { "A.SMP", "C.SMP" }));
}

// Where no shared object can be made (here none may grow past a few bytes, as on a full or
// missing /dev/shm) the videos cannot be handed over: the run says why and ends at once, with no
// timer, no TAVREN and no sample file left.
TEST_F(MakerHandOver, WithoutSharedMemoryTheRunSaysWhyAndEndsAtOnce)
{
    InstallFakeTavren("end");
    panes.home.AddFile("C:/P/B.AVI");
    Open("C:\\P");
    platform::ScopedModalAnswerer answers;
    {
        const ScopedFileSizeLimit full(16);
        MakeAll(work);
    }
    ASSERT_EQ(answers.Texts().size(), 2u);
    EXPECT_NE(answers.Texts()[0].find(platform::Cp932FromUtf8("共有メモリ（/dev/shm）")),
        std::string::npos)
        << platform::Utf8FromCp932(answers.Texts()[0]);
    EXPECT_EQ(answers.Texts()[1], kKeepQuestion);
    EXPECT_FALSE(pane->HasTimer(kMakerWatchTimer));
    EXPECT_TRUE(watches.empty());
    EXPECT_TRUE(LogLines().empty()) << "TAVREN was started";
    EXPECT_TRUE(SampleFiles(Native("C:/P")).empty());
}

// A display of its own for the programs a test starts: Xvfb picks a free number. The test
// process itself stays offscreen; the programs it starts get DISPLAY and the xcb platform while
// the object lives.
class OwnDisplay {
public:
    OwnDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            return;
        server_.start(
            xvfb, { "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp" });
        if (!server_.waitForStarted(5000))
            return;
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(10000))
            number += server_.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        ready_ = true;
        ::setenv("DISPLAY", (":" + number.trimmed()).constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    ~OwnDisplay()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::unsetenv("DISPLAY");
        server_.terminate();
        server_.waitForFinished(5000);
    }
    bool Ready() const { return ready_; }

private:
    QProcess server_;
    bool ready_ = false;
};

// KORVA and the real TAVREN: MakeAll on a folder of two pictures and two videos.
struct MakerEndToEnd : MakerHandOver {
    void SetUp() override
    {
        if (!display.Ready())
            GTEST_SKIP() << "Xvfb is not installed or gave no display";
        ::unsetenv("KORVA_TEST_FAKE_TAVREN");
        // The real TAVREN and MIRSA of the build's program folder, bin/ beside this program's
        // tests/ folder: TAVREN as C:\KORVA\TAVREN.EXE, which KORVA starts, and MIRSA beside
        // it in the program folder that TAVREN looks in.
        const fs::path programs
            = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
        fs::create_symlink(programs / "tavren.exe", Native("C:/KORVA") + "/tavren.exe");
        ::setenv("KORVA_PROGRAM_DIR", programs.c_str(), 1);
    }

    // B.AVI red and D.AVI blue in every frame; A.BMP green and C.BMP white.
    void MakeVideoFolder(const std::string& folder)
    {
        AddPicture(folder + "/A.BMP", 10, 10, 0, 255, 0);
        AddPicture(folder + "/C.BMP", 10, 10, 255, 255, 255);
        panes.home.AddFolder(folder);
        for (auto [name, colour] : { std::pair { "B.AVI", QColor(255, 0, 0) },
                 std::pair { "D.AVI", QColor(0, 0, 255) } }) {
            VideoSpec spec;
            spec.frames = 8;
            spec.draw = SolidFrames([colour](int) { return colour; });
            ASSERT_TRUE(WriteVideo(Native(folder + "/" + name), spec));
        }
    }

    // Waits for the instance's process to end.
    bool Ended(unsigned instance)
    {
        QElapsedTimer clock;
        clock.start();
        while (platform::ProcessOfInstance(instance) && clock.elapsed() < 10000)
            QThread::msleep(20);
        return !platform::ProcessOfInstance(instance);
    }

    OwnDisplay display;
};

// Both programs run, the caption is watched, question 17 is answered, the store holds four
// bands in list order and the sample files are gone; TAVREN was closed. The same with the other
// pane opened last, which would give TAVREN the wrong folder if it inherited KORVA's.
TEST_F(MakerEndToEnd, MakeAllMakesPictureAndVideoSamples)
{
    for (bool otherPaneLast : { false, true }) {
        SCOPED_TRACE(otherPaneLast ? "the other pane opened last" : "one pane");
        const std::string folder = otherPaneLast ? "C:/Q" : "C:/P";
        MakeVideoFolder(folder);
        panes.home.AddFolder("C:/OTHER");
        Open(otherPaneLast ? "C:\\Q" : "C:\\P");
        if (otherPaneLast)
            ChangeFolder(panes.MakePane(2), "C:\\OTHER");
        platform::ScopedModalAnswerer answers;
        MakeAll(work);
        ASSERT_EQ(watches.size(), 1u);
        const unsigned instance = watches.front().instance;
        ASSERT_GE(instance, platform::kFirstInstance);
        RunWatch();
        EXPECT_EQ(answers.Texts(), (std::vector<std::string> { kKeepQuestion }));
        EXPECT_EQ(ReadFile(Native(folder + "/TAVREN.TXT")), "B\r\nD\r\nA\r\nC\r\n");
        EXPECT_EQ(
            BandCorners(Native(folder + "/TAVREN.BMS")), (std::vector<int> { 180, 5, 30, 215 }));
        EXPECT_TRUE(SampleFiles(Native(folder)).empty());
        EXPECT_TRUE(Ended(instance)) << "TAVREN was not closed";
    }
}

// A run on a second folder while the first run's TAVREN works: both TAVRENs run, each folder gets
// its four bands and keeps no sample file, and both TAVRENs are closed.
TEST_F(MakerEndToEnd, TwoRunsOnTwoFoldersEachGetTheirStore)
{
    MakeVideoFolder("C:/P");
    MakeVideoFolder("C:/Q");
    platform::ScopedModalAnswerer answers;
    Open("C:\\P");
    MakeAll(work);
    Open("C:\\Q");
    MakeAll(work);
    ASSERT_EQ(watches.size(), 2u);
    const unsigned first = watches.front().instance;
    const unsigned second = watches.back().instance;
    RunWatch();
    EXPECT_EQ(answers.Texts(), (std::vector<std::string> { kKeepQuestion, kKeepQuestion }));
    for (const char* folder : { "C:/P", "C:/Q" }) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(ReadFile(Native(std::string(folder) + "/TAVREN.TXT")), "B\r\nD\r\nA\r\nC\r\n");
        EXPECT_EQ(BandCorners(Native(std::string(folder) + "/TAVREN.BMS")),
            (std::vector<int> { 180, 5, 30, 215 }));
        EXPECT_TRUE(SampleFiles(Native(folder)).empty());
    }
    EXPECT_TRUE(Ended(first));
    EXPECT_TRUE(Ended(second));
}

// A user closes TAVREN after its first video: nothing is built and no sample file is removed.
TEST_F(MakerEndToEnd, TavrenClosedByHandBuildsNothing)
{
    MakeVideoFolder("C:/P");
    Open("C:\\P");
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    ASSERT_EQ(watches.size(), 1u);
    const unsigned instance = watches.front().instance;
    ASSERT_GE(instance, platform::kFirstInstance);
    QElapsedTimer clock;
    clock.start();
    while (!fs::exists(Native("C:/P/B.SMP")) && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::optional<platform::PublishedWindow> window = platform::FindWindowOfInstance(instance);
    ASSERT_TRUE(window);
    EXPECT_TRUE(platform::CloseWindow(window->id));
    RunWatch();
    EXPECT_TRUE(answers.Texts().empty());
    EXPECT_FALSE(fs::exists(Native("C:/P/TAVREN.BMS")));
    const std::vector<std::string> left = SampleFiles(Native("C:/P"));
    EXPECT_EQ(std::count(left.begin(), left.end(), "A.SMP"), 1);
    EXPECT_EQ(std::count(left.begin(), left.end(), "B.SMP"), 1);
    EXPECT_EQ(std::count(left.begin(), left.end(), "C.SMP"), 1);
    EXPECT_TRUE(Ended(instance));
}

// TAVREN's viewer path with MIRSA: a GIF is copied at the first tick, a JPEG once MIRSA has
// replaced the "-(0%)" caption; both get samples of their colours.
TEST_F(MakerEndToEnd, TheViewerPathCopiesAGifAndAJpeg)
{
    panes.home.AddFolder("C:/V");
    std::ofstream(Native("C:/V/G.GIF"), std::ios::binary) << SolidGif(60, 40, 255, 0, 0);
    QImage jpeg(60, 40, QImage::Format_RGB32);
    jpeg.fill(QColor(0, 0, 255));
    ASSERT_TRUE(jpeg.save(QString::fromStdString(Native("C:/V/J.JPG")), "JPG", 95));
    const std::string list = "C:\\V G.GIF J.JPG";
    unsigned instance = 0;
    ASSERT_NO_FATAL_FAILURE(RunTavrenOn(list, instance));
    for (auto [name, index] : { std::pair { "C:/V/G.SMP", 180 }, std::pair { "C:/V/J.SMP", 5 } }) {
        SCOPED_TRACE(name);
        CDib sample;
        ASSERT_NO_FATAL_FAILURE(LoadSample(name, sample));
        EXPECT_EQ(sample.Width(), 150);
        EXPECT_EQ(sample.Height(), 90);
        EXPECT_EQ(sample.Bits()[45 * platform::DibRowSize(150, 8) + 75], index);
    }
    EXPECT_TRUE(Ended(instance));
}

// A viewer that shows its window only after the start has stopped waiting for it (a loaded
// machine) is waited for, placed and copied: the picture still gets its sample, and the viewer
// is closed. The program folder holds the build's programs and plug-ins, MIRSA behind a script
// that starts it six seconds late.
TEST_F(MakerEndToEnd, AViewerThatAppearsLateIsWaitedFor)
{
    const fs::path programs
        = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
    const fs::path folder = Native("C:/PROG");
    fs::create_directory(folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(programs)) {
        if (entry.path().filename() != "mirsa")
            fs::create_symlink(entry.path(), folder / entry.path().filename());
    }
    std::ofstream(folder / "mirsa")
        << "#!/bin/sh\nsleep 6\nexec '" << (programs / "mirsa").string() << "' \"$@\"\n";
    fs::permissions(folder / "mirsa", fs::perms::owner_all);
    ::setenv("KORVA_PROGRAM_DIR", folder.c_str(), 1);
    panes.home.AddFolder("C:/V");
    std::ofstream(Native("C:/V/G.GIF"), std::ios::binary) << SolidGif(60, 40, 255, 0, 0);
    const std::string list = "C:\\V G.GIF";
    unsigned instance = 0;
    ASSERT_NO_FATAL_FAILURE(RunTavrenOn(list, instance));
    CDib sample;
    ASSERT_NO_FATAL_FAILURE(LoadSample("C:/V/G.SMP", sample));
    EXPECT_EQ(sample.Bits()[45 * platform::DibRowSize(150, 8) + 75], 180);
    EXPECT_TRUE(Ended(instance));
}

// TAVREN's viewer path on a desktop with a window manager, which decorates both programs'
// windows and may put TAVREN's frame over MIRSA's client area: the sample of a picture red on
// its left half and blue on its right is red and blue to its edges, never one colour nor with a
// column of a frame in it.
struct ViewerUnderAManager : MakerHandOver, ::testing::WithParamInterface<const char*> {
    void SetUp() override
    {
        if (!display.Ready())
            GTEST_SKIP() << display.Problem().toStdString();
        ::unsetenv("KORVA_TEST_FAKE_TAVREN");
        const fs::path programs
            = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
        fs::create_symlink(programs / "tavren.exe", Native("C:/KORVA") + "/tavren.exe");
        ::setenv("KORVA_PROGRAM_DIR", programs.c_str(), 1);
        const QProcessEnvironment environment = display.Environment();
        for (const char* name : { "DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY" }) {
            if (environment.contains(name))
                ::setenv(name, environment.value(name).toLocal8Bit().constData(), 1);
        }
    }
    void TearDown() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
    }

    ManagedDisplay display { { GetParam() } };
};

TEST_P(ViewerUnderAManager, TheSampleIsThePicturesOwnPixels)
{
    panes.home.AddFolder("C:/V");
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    for (int y = 0; y < 80; ++y) {
        for (int x = 60; x < 120; ++x)
            picture.setPixelColor(x, y, QColor(0, 0, 255));
    }
    ASSERT_TRUE(picture.save(QString::fromStdString(Native("C:/V/HALVES.JPG")), "JPG", 95));
    const std::string list = "C:\\V HALVES.JPG";
    unsigned instance = 0;
    ASSERT_NO_FATAL_FAILURE(RunTavrenOn(list, instance));
    CDib sample;
    ASSERT_NO_FATAL_FAILURE(LoadSample("C:/V/HALVES.SMP", sample));
    ASSERT_EQ(sample.Width(), 150);
    ASSERT_EQ(sample.Height(), 90);
    // Red and blue, dithered between levels 4 and 5 of the cube (the JPEG's colours are not
    // quite pure): cube indexes 144 and 180 are red, 4 and 5 blue.
    const auto red = [](int index) { return index == 144 || index == 180; };
    const auto blue = [](int index) { return index == 4 || index == 5; };
    for (int y : { 0, 5, 45, 84, 89 }) {
        const std::uint8_t* row = sample.Bits() + y * platform::DibRowSize(150, 8);
        for (int x : { 0, 1, 2, 30, 70 })
            EXPECT_TRUE(red(row[x])) << "column " << x << ", row " << y << ": " << int(row[x]);
        for (int x : { 80, 120, 147, 148, 149 })
            EXPECT_TRUE(blue(row[x])) << "column " << x << ", row " << y << ": " << int(row[x]);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ViewerUnderAManager,
    ::testing::Values("openbox", "xfwm4", "weston"),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Videos are the files whose native extension is a video's, whatever the 8.3 form shows: ".webm"
// lists as ".WEB" and ".mpeg" as ".MPE", while "x.aviz" lists as ".AVI" and is none.
TEST_F(MakerHandOver, VideosAreTakenByTheirNativeExtension)
{
    panes.home.AddFile("C:/MOVIE/clip.webm");
    panes.home.AddFile("C:/MOVIE/film.mpeg");
    panes.home.AddFile("C:/MOVIE/x.aviz");
    Open("C:\\MOVIE");
    platform::ScopedProgramStartRecorder recorder;
    platform::ScopedModalAnswerer answers;
    MakeAll(work);
    ASSERT_EQ(recorder.Commands().size(), 1u);
    const std::optional<std::string> list = HandedOverList(recorder);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, "C:\\MOVIE " + AliasOf("film.mpeg") + " " + AliasOf("clip.webm"));
}

} // namespace
