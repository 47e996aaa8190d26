#include "platform/WindowRegistry.h"

#include "platform/Dialog.h"
#include "platform/DosFs.h"
#include "platform/ProgramStart.h"
#include "platform/RegistryChannel.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "support/TempRuntimeFolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Started with KORVA_TEST_REGISTRY_PEER set to a caption (UTF-8), this program is another of our
// programs: it shows one 120 x 80 red window with that caption at (30, 40), publishes it,
// prints "ready" and runs until its window is closed, printing "closed" when it accepts a close
// request. With KORVA_TEST_REGISTRY_REFUSE set it refuses to close; with
// KORVA_TEST_REGISTRY_LATE it says "ready" at once and shows its window only when a line arrives
// on its standard input.
class PeerWindow : public Window {
public:
    using Window::Window;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (std::getenv("KORVA_TEST_REGISTRY_REFUSE")) {
            event->ignore();
            return;
        }
        std::fputs("closed\n", stdout);
        std::fflush(stdout);
        event->accept();
    }
};

// Started with KORVA_TEST_REGISTRY_SILENT set, this program is a window that never answers: it
// listens on a registry socket of its own, prints "ready" and sleeps until it is killed.
const int kSilentPeer = [] {
    if (!std::getenv("KORVA_TEST_REGISTRY_SILENT"))
        return 0;
    const std::optional<std::string> folder = RegistryFolder();
    const bool listening
        = folder && registry::Listen(*folder + "/" + std::to_string(::getpid()) + "-1") >= 0;
    std::fputs(listening ? "ready\n" : "unpublished\n", stdout);
    std::fflush(stdout);
    for (;;)
        ::pause();
}();

const int kPeer = [] {
    const char* caption = std::getenv("KORVA_TEST_REGISTRY_PEER");
    if (!caption)
        return 0;
    static int argc = 1;
    static char name[] = "peer";
    static char* argv[] = { name, nullptr };
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    PublishTopLevelWindows();
    PeerWindow window;
    window.setWindowTitle(QString::fromUtf8(caption));
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::red);
    window.setPalette(palette);
    window.setGeometry(30, 40, 120, 80);
    std::optional<QSocketNotifier> input;
    if (std::getenv("KORVA_TEST_REGISTRY_LATE")) {
        input.emplace(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&*input, &QSocketNotifier::activated, &window, [&] {
            input->setEnabled(false);
            window.show();
        });
        std::fputs("ready\n", stdout);
    } else {
        window.show();
        std::fputs(IdOfWindow(&window) ? "ready\n" : "unpublished\n", stdout);
    }
    std::fflush(stdout);
    std::_Exit(app.exec());
}();

// A peer program, ended (killed) with the object if it still runs.
class Peer {
public:
    explicit Peer(const std::string& utf8Caption, bool refuseClose = false, bool showLate = false,
        bool silent = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (silent)
            env.insert("KORVA_TEST_REGISTRY_SILENT", "1");
        if (showLate)
            env.insert("KORVA_TEST_REGISTRY_LATE", "1");
        env.insert("KORVA_TEST_REGISTRY_PEER", QString::fromStdString(utf8Caption));
        if (refuseClose)
            env.insert("KORVA_TEST_REGISTRY_REFUSE", "1");
        process_.setProcessEnvironment(env);
        process_.start(QCoreApplication::applicationFilePath(), {});
        process_.waitForStarted(10000);
        while (process_.state() == QProcess::Running && !process_.canReadLine())
            process_.waitForReadyRead(100);
        ready_ = process_.readLine().trimmed() == "ready";
    }
    ~Peer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    bool Ready() const { return ready_; }
    pid_t Pid() const { return static_cast<pid_t>(process_.processId()); }
    void Kill()
    {
        ::kill(Pid(), SIGKILL);
        process_.waitForFinished(5000);
    }
    // Waits for the end and returns what the program printed after "ready".
    std::string Finish()
    {
        process_.waitForFinished(10000);
        return process_.readAllStandardOutput().toStdString();
    }
    bool Running() const { return process_.state() == QProcess::Running; }
    // Lets a late peer show its window.
    void ShowNow()
    {
        process_.write("show\n");
        process_.waitForBytesWritten(10000);
    }

private:
    QProcess process_;
    bool ready_ = false;
};

std::vector<WindowId> Ids(const std::vector<PublishedWindow>& windows)
{
    std::vector<WindowId> ids;
    for (const PublishedWindow& window : windows)
        ids.push_back(window.id);
    return ids;
}

bool Listed(WindowId id)
{
    const std::vector<WindowId> ids = Ids(TopLevelWindows());
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A socket file at `path` that nobody listens on any more, as a killed program leaves it.
void LeaveDeadSocket(const std::string& path)
{
    const int fd = registry::Listen(path);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
}

class WindowRegistryTest : public ::testing::Test {
protected:
    // The socket file of a published window.
    std::string SocketPath(WindowId id) const
    {
        return runtime_.RegistryPath() + "/" + std::to_string(id.process) + "-"
            + std::to_string(id.serial);
    }

    TempRuntimeFolder runtime_;
};

TEST_F(WindowRegistryTest, TheFolderIsPrivateToTheUser)
{
    std::optional<std::string> folder = RegistryFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, runtime_.RegistryPath());
    struct stat st { };
    ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

// A registry folder that others could reach, or that is not the user's own, is never used:
// nothing is published into it and nothing is read from it.
TEST_F(WindowRegistryTest, AFolderOthersCouldReachIsRefused)
{
    const std::string folder = runtime_.RegistryPath();
    const std::string elsewhere = runtime_.Path() + "/elsewhere";
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        { "open to group and others", [&] { ::mkdir(folder.c_str(), 0755); } },
        { "writable by the group", [&] { ::mkdir(folder.c_str(), 0770); } },
        { "another user's",
            [&] {
                ::mkdir(folder.c_str(), 0700);
                ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
            } },
        { "a link to a private folder",
            [&] {
                ::mkdir(elsewhere.c_str(), 0700);
                ::symlink(elsewhere.c_str(), folder.c_str());
            } },
        { "a file", [&] { std::fclose(std::fopen(folder.c_str(), "w")); } },
    };
    const bool root = ::getuid() == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!root && std::string(c.what) == "another user's")
            continue; // only root can give a folder away
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(elsewhere);
        c.make();
        EXPECT_FALSE(RegistryFolder());
        Window window;
        window.show();
        EXPECT_FALSE(Publish(&window));
        EXPECT_TRUE(TopLevelWindows().empty());
    }
}

// A runtime folder that is not private is not trusted either; the private fallback under /tmp
// is used instead.
TEST_F(WindowRegistryTest, AnOpenRuntimeFolderFallsBackToThePrivateFolder)
{
    ASSERT_EQ(::chmod(runtime_.Path().c_str(), 0755), 0);
    std::optional<std::string> folder = RegistryFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, "/tmp/korva-" + std::to_string(::getuid()));
    EXPECT_FALSE(std::filesystem::exists(runtime_.RegistryPath()));
}

TEST_F(WindowRegistryTest, OwnWindowsArePublishedAndHandledDirectly)
{
    Window window;
    window.setWindowTitle(FromCp932(Cp932FromUtf8("サンプル")));
    window.setGeometry(10, 20, 100, 50);
    const WindowId id = Publish(&window);
    ASSERT_TRUE(id);
    EXPECT_EQ(Publish(&window), id);
    EXPECT_EQ(id.process, ::getpid());
    EXPECT_EQ(IdOfWindow(&window), id);

    std::optional<PublishedWindow> found = FindWindowOfProcess(::getpid());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, id);
    EXPECT_EQ(found->caption, Cp932FromUtf8("サンプル"));
    EXPECT_FALSE(found->visible);
    EXPECT_EQ(found->client.Width(), 100);
    EXPECT_EQ(found->client.Height(), 50);

    EXPECT_TRUE(SetWindowCaption(id, "MAKE END"));
    EXPECT_EQ(window.windowTitle(), "MAKE END");
    EXPECT_EQ(WindowCaption(id), "MAKE END");
    EXPECT_TRUE(MoveWindow(id, 240, 0));
    EXPECT_EQ(window.pos(), QPoint(240, 0));
    EXPECT_EQ(window.size(), QSize(100, 50));
    EXPECT_TRUE(ShowWindow(id, ShowCommand::Show));
    EXPECT_TRUE(window.isVisible());
    std::optional<QImage> pixels = WindowClientPixels(id);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->size(), QSize(100, 50));

    EXPECT_TRUE(CloseWindow(id));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(IsWindow(id));
    EXPECT_FALSE(WindowCaption(id));
    EXPECT_FALSE(Listed(id));
}

TEST_F(WindowRegistryTest, ADestroyedWindowLeavesNoEntryAndNoSocket)
{
    WindowId id;
    {
        Window window;
        id = Publish(&window);
        ASSERT_TRUE(id);
        EXPECT_TRUE(std::filesystem::exists(SocketPath(id)));
    }
    EXPECT_FALSE(IsWindow(id));
    EXPECT_TRUE(std::filesystem::is_empty(runtime_.RegistryPath()));
}

TEST_F(WindowRegistryTest, PublishingCoversTopLevelPlatformWindowsOnly)
{
    PublishTopLevelWindows();
    Window top;
    Window child(&top);
    QWidget plain;
    Dialog dialog(nullptr, "BOX", 100, 50);
    top.show();
    plain.show();
    dialog.show();
    EXPECT_TRUE(IdOfWindow(&top));
    EXPECT_FALSE(IdOfWindow(&child));
    EXPECT_FALSE(IdOfWindow(&plain));
    EXPECT_FALSE(IdOfWindow(&dialog));
    EXPECT_TRUE(Publish(&plain));
    EXPECT_FALSE(Publish(&child));
}

// Windows that stay on top come first; among the others, the one shown or raised last.
TEST_F(WindowRegistryTest, TheWalkGoesInZOrder)
{
    Window first;
    Window second;
    Window onTop(nullptr, Qt::WindowStaysOnTopHint);
    const WindowId a = Publish(&first);
    const WindowId b = Publish(&second);
    const WindowId top = Publish(&onTop);
    ShowWindow(top, ShowCommand::Show);
    ShowWindow(a, ShowCommand::Show);
    ShowWindow(b, ShowCommand::Show);
    EXPECT_EQ(Ids(TopLevelWindows()), (std::vector<WindowId> { top, b, a }));
    ShowWindow(a, ShowCommand::Show);
    EXPECT_EQ(Ids(TopLevelWindows()), (std::vector<WindowId> { top, a, b }));

    Peer peer("PEER");
    ASSERT_TRUE(peer.Ready());
    std::optional<PublishedWindow> other = FindWindowOfProcess(peer.Pid());
    ASSERT_TRUE(other);
    EXPECT_EQ(Ids(TopLevelWindows()), (std::vector<WindowId> { top, other->id, a, b }));
    ShowWindow(b, ShowCommand::Show);
    EXPECT_EQ(Ids(TopLevelWindows()), (std::vector<WindowId> { top, b, other->id, a }));
}

// What TAVREN does with the viewer and KORVA with TAVREN: find the window of a started
// program, read and set its caption, move and show it, copy its pixels and close it.
TEST_F(WindowRegistryTest, AnotherProgramsWindowIsFoundAndHandled)
{
    const std::string caption = Cp932FromUtf8("動画 MAKE");
    Peer peer("動画 MAKE");
    ASSERT_TRUE(peer.Ready());
    std::optional<PublishedWindow> found = FindWindowOfProcess(peer.Pid());
    ASSERT_TRUE(found);
    const WindowId id = found->id;
    EXPECT_EQ(id.process, peer.Pid());
    EXPECT_EQ(found->caption, caption);
    EXPECT_TRUE(found->visible);
    EXPECT_EQ(found->client.left, 30);
    EXPECT_EQ(found->client.top, 40);
    EXPECT_EQ(found->client.Width(), 120);
    EXPECT_EQ(found->client.Height(), 80);

    EXPECT_TRUE(SetWindowCaption(id, "C.JPG-(0%)"));
    EXPECT_EQ(WindowCaption(id), "C.JPG-(0%)");
    EXPECT_TRUE(MoveWindow(id, 240, 0));
    found = FindWindowOfProcess(peer.Pid());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->frame.left, 240);
    EXPECT_EQ(found->frame.top, 0);
    EXPECT_EQ(found->client.Width(), 120);
    EXPECT_TRUE(ShowWindow(id, ShowCommand::Hide));
    EXPECT_FALSE(FindWindowOfProcess(peer.Pid())->visible);
    EXPECT_TRUE(ShowWindow(id, ShowCommand::Show));
    EXPECT_TRUE(FindWindowOfProcess(peer.Pid())->visible);

    std::optional<QImage> pixels = WindowClientPixels(id);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->size(), QSize(120, 80));
    EXPECT_EQ(pixels->pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(pixels->pixel(119, 79), qRgb(255, 0, 0));

    // The close request returns once the window has handled it.
    EXPECT_TRUE(CloseWindow(id));
    EXPECT_EQ(peer.Finish(), "closed\n");
    EXPECT_FALSE(IsWindow(id));
    EXPECT_FALSE(FindWindowOfProcess(peer.Pid()));
}

// Connections that send nothing hold neither the window's program nor the requests behind them:
// ten of them used to keep a published window's program from answering for 20 s.
TEST_F(WindowRegistryTest, IdleConnectionsHoldNobody)
{
    Peer peer("IDLE");
    ASSERT_TRUE(peer.Ready());
    std::optional<PublishedWindow> found = FindWindowOfProcess(peer.Pid());
    ASSERT_TRUE(found);
    const std::string path = *RegistryFolder() + "/" + std::to_string(peer.Pid()) + "-"
        + std::to_string(found->id.serial);
    std::vector<int> idle;
    for (int i = 0; i < 10; ++i) {
        bool stale = false;
        idle.push_back(registry::Connect(path, peer.Pid(), stale));
        ASSERT_GE(idle.back(), 0);
    }
    EXPECT_TRUE(SetWindowCaption(found->id, "AFTER"));
    EXPECT_EQ(WindowCaption(found->id), "AFTER");
    for (int fd : idle)
        ::close(fd);
}

// A walk asks every window at once, so windows that never answer cost it one wait in all.
TEST_F(WindowRegistryTest, SilentWindowsCostAWalkOneWait)
{
    Peer first("", false, false, true);
    Peer second("", false, false, true);
    Peer peer("HEARD");
    ASSERT_TRUE(first.Ready() && second.Ready() && peer.Ready());
    const auto start = std::chrono::steady_clock::now();
    const std::vector<PublishedWindow> windows = TopLevelWindows();
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows.front().id.process, peer.Pid());
    // One wait for an answer is 5 s; asked one after the other, the two would take 10 s.
    EXPECT_LT(took, 9s);
}

TEST_F(WindowRegistryTest, ARefusedCloseRequestAnswersFalse)
{
    Peer peer("STAYS", true);
    ASSERT_TRUE(peer.Ready());
    std::optional<PublishedWindow> found = FindWindowOfProcess(peer.Pid());
    ASSERT_TRUE(found);
    EXPECT_FALSE(CloseWindow(found->id));
    EXPECT_TRUE(peer.Running());
    EXPECT_TRUE(IsWindow(found->id));
}

// A killed program cannot remove its socket. Its entry never answers as a live window, also
// when its pid is taken by another process, and the walk removes the file.
TEST_F(WindowRegistryTest, EntriesOfEndedProcessesAreNeverLive)
{
    Peer peer("GONE");
    ASSERT_TRUE(peer.Ready());
    std::optional<PublishedWindow> found = FindWindowOfProcess(peer.Pid());
    ASSERT_TRUE(found);
    const std::string socket = SocketPath(found->id);
    peer.Kill();
    ASSERT_TRUE(std::filesystem::exists(socket));
    EXPECT_FALSE(IsWindow(found->id));
    EXPECT_FALSE(WindowCaption(found->id));
    EXPECT_FALSE(CloseWindow(found->id));
    EXPECT_FALSE(FindWindowOfProcess(found->id.process));
    EXPECT_TRUE(TopLevelWindows().empty());
    EXPECT_FALSE(std::filesystem::exists(socket));

    // The pid of a live process (init's, or our parent's) over a dead socket: still dead.
    const std::string reused = runtime_.RegistryPath() + "/" + std::to_string(::getppid()) + "-1";
    LeaveDeadSocket(reused);
    EXPECT_FALSE(FindWindowOfProcess(::getppid()));
    EXPECT_FALSE(std::filesystem::exists(reused));

    // A socket left under our own pid by an earlier process is not one of our windows.
    const std::string ours = runtime_.RegistryPath() + "/" + std::to_string(::getpid()) + "-999";
    LeaveDeadSocket(ours);
    EXPECT_TRUE(TopLevelWindows().empty());
    EXPECT_FALSE(std::filesystem::exists(ours));
}

// An entry is believed only from the process its name gives: a socket under another process's
// name, even a live one, is never taken for that process's window; nor is a socket file that
// belongs to another user, which is also left alone.
TEST_F(WindowRegistryTest, EntriesThatAreNotWhatTheyClaimAreRefused)
{
    ASSERT_TRUE(RegistryFolder());
    const pid_t other = ::getppid();
    const std::string forged = runtime_.RegistryPath() + "/" + std::to_string(other) + "-5";
    const int listener = registry::Listen(forged);
    ASSERT_GE(listener, 0);
    EXPECT_FALSE(FindWindowOfProcess(other));
    EXPECT_FALSE(IsWindow(WindowId { other, 5 }));
    ::close(listener);

    if (::getuid() != 0)
        GTEST_SKIP() << "only root can give a socket file to another user";
    Peer peer("FOREIGN");
    ASSERT_TRUE(peer.Ready());
    std::optional<PublishedWindow> found = FindWindowOfProcess(peer.Pid());
    ASSERT_TRUE(found);
    const std::string socket = SocketPath(found->id);
    ASSERT_EQ(::lchown(socket.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(FindWindowOfProcess(peer.Pid()));
    EXPECT_FALSE(CloseWindow(found->id));
    EXPECT_TRUE(peer.Running());
    EXPECT_TRUE(std::filesystem::exists(socket));
}

// A program just started has not shown its window yet; the look-up may wait for it.
TEST_F(WindowRegistryTest, AProcessThatPublishesLateIsWaitedFor)
{
    Peer peer("LATE", false, true);
    ASSERT_TRUE(peer.Ready());
    EXPECT_FALSE(FindWindowOfProcess(peer.Pid()));
    peer.ShowNow();
    std::optional<PublishedWindow> found = FindWindowOfProcess(peer.Pid(), 10s);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->caption, "LATE");
}

// The window of a started program is found through its instance, and no window is found for an
// instance that runs no more or never had a process.
TEST_F(WindowRegistryTest, TheWindowOfAnInstanceIsFound)
{
    std::optional<std::string> self
        = DosFromNative(QCoreApplication::applicationFilePath().toStdString());
    if (!self)
        GTEST_SKIP() << "the test program lies on no drive";
    ::setenv("KORVA_TEST_REGISTRY_PEER", "STARTED", 1);
    const unsigned instance = StartProgram(*self);
    ::unsetenv("KORVA_TEST_REGISTRY_PEER");
    ASSERT_GE(instance, kFirstInstance);
    std::optional<PublishedWindow> found = FindWindowOfInstance(instance, 10s);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->caption, "STARTED");
    EXPECT_EQ(std::optional<pid_t>(found->id.process), ProcessOfInstance(instance));
    EXPECT_TRUE(CloseWindow(found->id));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (ProcessOfInstance(instance) && std::chrono::steady_clock::now() < deadline)
        QThread::msleep(20);
    EXPECT_FALSE(FindWindowOfInstance(instance));

    ScopedProgramStartRecorder recorder;
    EXPECT_FALSE(FindWindowOfInstance(StartProgram(*self)));
    EXPECT_FALSE(FindWindowOfInstance(12345));
}

} // namespace
