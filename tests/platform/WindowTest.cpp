#include "platform/Window.h"

#include "platform/OwnDrag.h"

#include "support/TempKorvaHome.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Received {
    std::uint32_t message;
    WParam first;
    LParam second;
    bool operator==(const Received&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Received& r)
{
    return out << std::hex << "{0x" << r.message << ", 0x" << r.first << ", 0x" << r.second << "}"
               << std::dec;
}

// A window that records what reaches it.
class RecordingWindow : public Window {
public:
    using Window::Window;

    std::vector<Received> messages;
    std::vector<unsigned> ticks;
    std::vector<std::vector<std::string>> drops;
    std::vector<DropPoint> dropPoints;
    std::function<void(std::uint32_t)> onMessage;
    std::function<void(unsigned)> onTimer;

protected:
    MessageResult OnMessage(std::uint32_t message, WParam first, LParam second) override
    {
        messages.push_back({ message, first, second });
        if (onMessage)
            onMessage(message);
        return static_cast<MessageResult>(message - kUserMessage) * 10;
    }
    void OnTimer(unsigned id) override
    {
        ticks.push_back(id);
        if (onTimer)
            onTimer(id);
    }
    void OnDropFiles(MemoryHandle drop) override
    {
        drops.push_back(DropFilePaths(drop));
        dropPoints.push_back(QueryDropPoint(drop));
        ReleaseDrop(drop);
    }
};

// Runs the event loop until `done` holds or `timeoutMs` passed. Returns `done()`.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 2000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void RunFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(Window, SentMessagesRunAtOncePostedOnesInTheirTurn)
{
    RecordingWindow window;
    window.onMessage = [&](std::uint32_t message) {
        // A message sent from inside a posted one's handler runs before the next posted one.
        if (message == kUserMessage + 1)
            window.SendMessage(kUserMessage + 4);
    };
    window.PostMessage(kUserMessage + 1);
    EXPECT_EQ(window.SendMessage(kUserMessage + 2), 20) << "a sent message answers its handler";
    window.PostMessage(kUserMessage + 3);
    ASSERT_EQ(window.messages.size(), 1u) << "posting must not run the handler";
    EXPECT_EQ(window.messages[0].message, kUserMessage + 2);

    QCoreApplication::sendPostedEvents();
    std::vector<std::uint32_t> order;
    for (const Received& r : window.messages)
        order.push_back(r.message - kUserMessage);
    EXPECT_EQ(order, (std::vector<std::uint32_t> { 2, 1, 4, 3 }));
}

TEST(Window, ParametersArriveIntact)
{
    const Received cases[] = {
        { 0x0407, 0, 0 },
        { 0x0409, 0xFFFF, 0 }, // -1 in the first parameter: hide the copy window
        { 0x040C, 0x7FFF, 1 }, // an item index and a flag
        { 0x0408, 0x8000, -1 }, // the sign bits of both
        { 0x0410, 0x1234, static_cast<LParam>(0x89ABCDEF) },
    };
    RecordingWindow posted;
    RecordingWindow sent;
    for (const Received& c : cases) {
        posted.PostMessage(c.message, c.first, c.second);
        sent.SendMessage(c.message, c.first, c.second);
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(posted.messages, std::vector<Received>(std::begin(cases), std::end(cases)));
    EXPECT_EQ(sent.messages, std::vector<Received>(std::begin(cases), std::end(cases)));
    EXPECT_EQ(SignedParam(0xFFFF), -1);
    EXPECT_EQ(SignedParam(0x7FFF), 0x7FFF);
}

TEST(Window, DropMessageHandsTheBlockToTheReceiver)
{
    RecordingWindow window;
    std::size_t live = LiveBlockCount();
    MemoryHandle drop = BuildDropBlock(
        "C:\\PIC", std::vector<std::string> { "A.BMP", "B.BMP" }, { 12, 34, false });
    window.PostMessage(kDropFilesMessage, drop, 0);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(window.drops.size(), 1u);
    EXPECT_EQ(window.drops[0], (std::vector<std::string> { "C:\\PIC\\A.BMP", "C:\\PIC\\B.BMP" }));
    EXPECT_EQ(window.dropPoints[0].x, 12);
    EXPECT_EQ(window.dropPoints[0].y, 34);
    EXPECT_TRUE(window.messages.empty()) << "the drop message has its own handler";
    EXPECT_EQ(LiveBlockCount(), live);

    // A window without a drop handler of its own releases the block unread.
    Window plain;
    plain.SendMessage(kDropFilesMessage, BuildDropBlock(std::vector<std::string> { "C:\\A" }, {}));
    EXPECT_EQ(LiveBlockCount(), live);
}

TEST(Window, ADragSourcePostsItsDropWithThePointInTheTargetsClientArea)
{
    RecordingWindow target;
    target.setGeometry(100, 100, 80, 60);
    target.show();
    QCoreApplication::processEvents();
    struct Case {
        QPoint client;
        bool outside;
    } cases[] = { { { 5, 7 }, false }, { { 79, 59 }, false }, { { 80, 10 }, true },
        { { -3, -4 }, true } };
    for (const Case& c : cases) {
        ASSERT_TRUE(target.PostDropFiles(target.ClientToScreen(c.client), "C:\\PIC", { "A.BMP" }));
    }
    EXPECT_TRUE(target.drops.empty());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(target.dropPoints.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(target.dropPoints[i].x, cases[i].client.x()) << i;
        EXPECT_EQ(target.dropPoints[i].y, cases[i].client.y()) << i;
        EXPECT_EQ(target.dropPoints[i].outsideClient, cases[i].outside) << i;
        EXPECT_EQ(target.drops[i], std::vector<std::string> { "C:\\PIC\\A.BMP" });
    }
}

TEST(Window, PostedDropToAWindowDestroyedFirstFreesItsBlock)
{
    std::size_t live = LiveBlockCount();
    auto* window = new RecordingWindow;
    window->PostMessage(
        kDropFilesMessage, BuildDropBlock(std::vector<std::string> { "C:\\A" }, {}));
    window->PostMessage(kUserMessage + 7);
    ASSERT_EQ(LiveBlockCount(), live + 1);
    delete window;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(LiveBlockCount(), live);
}

TEST(Window, TimersTickByNumberUntilKilled)
{
    RecordingWindow window;
    ASSERT_TRUE(window.SetTimer(1, 5));
    ASSERT_TRUE(window.SetTimer(3000, 15)); // numbers are the caller's, not intervals
    EXPECT_TRUE(window.HasTimer(1));
    ASSERT_TRUE(RunUntil([&] {
        return std::count(window.ticks.begin(), window.ticks.end(), 3000u) >= 2
            && std::count(window.ticks.begin(), window.ticks.end(), 1u) >= 2;
    }));
    for (unsigned id : window.ticks)
        ASSERT_TRUE(id == 1 || id == 3000) << id;

    EXPECT_TRUE(window.KillTimer(1));
    EXPECT_FALSE(window.KillTimer(1));
    EXPECT_FALSE(window.HasTimer(1));
    QCoreApplication::processEvents(); // a tick already queued may still come
    window.ticks.clear();
    RunFor(60);
    EXPECT_EQ(std::count(window.ticks.begin(), window.ticks.end(), 1u), 0);
    EXPECT_GE(std::count(window.ticks.begin(), window.ticks.end(), 3000u), 1);

    EXPECT_TRUE(window.KillTimer(3000));
    EXPECT_FALSE(window.KillTimer(42));
    EXPECT_FALSE(window.SetTimer(5, -1));
}

TEST(Window, TimerKilledInItsOwnTickAndRestartedWithANewInterval)
{
    RecordingWindow window;
    window.onTimer = [&](unsigned id) { window.KillTimer(id); };
    window.SetTimer(7, 1);
    ASSERT_TRUE(RunUntil([&] { return !window.ticks.empty(); }));
    RunFor(30);
    EXPECT_EQ(window.ticks, std::vector<unsigned> { 7 });

    // Starting a running number again replaces it: one timer, the new interval.
    window.onTimer = nullptr;
    window.ticks.clear();
    window.SetTimer(8, 100000);
    window.SetTimer(8, 1);
    ASSERT_TRUE(RunUntil([&] { return window.ticks.size() >= 3; }));
    window.KillTimer(8);
    EXPECT_FALSE(window.HasTimer(8));
}

// A drag let go over `target`: what the platform delivers to the window.
void DragAndDrop(
    Window& target, QMimeData& mime, QPoint at, bool* entered = nullptr, bool* dropped = nullptr)
{
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&target, &enter);
    if (entered)
        *entered = enter.isAccepted();
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&target, &drop);
    if (dropped)
        *dropped = drop.isAccepted();
}

// A file dragged in from another program.
void DragAndDrop(Window& target, const QList<QUrl>& urls, QPoint at, bool* entered = nullptr,
    bool* dropped = nullptr)
{
    QMimeData mime;
    mime.setUrls(urls);
    DragAndDrop(target, mime, at, entered, dropped);
}

TEST(Window, FilesFromAnotherProgramBecomeADropBlockOfKindZero)
{
    TempKorvaHome home;
    home.AddDrive('D');
    QString first = QString::fromStdString(home.AddFile("D:/DROP/A.TXT"));
    QString second = QString::fromStdString(home.AddFile("D:/DROP/b.txt"));
    std::string longNative = home.AddFile("D:/DROP/Long picture name.jpeg");
    std::optional<std::string> longDos = DosFromNative(longNative);
    ASSERT_TRUE(longDos);
    // A file on no mapped drive has no DOS path: it is left out.
    QString outside = QString::fromStdString(home.Root() + "/outside.txt");
    QFile(outside).open(QIODevice::WriteOnly);

    int foreignDrops = 0;
    SetForeignDropHook([&] { ++foreignDrops; });
    std::size_t live = LiveBlockCount();

    RecordingWindow accepting;
    accepting.resize(200, 100);
    accepting.DragAcceptFiles(true);
    EXPECT_TRUE(accepting.AcceptsDroppedFiles());
    bool entered = false;
    bool dropped = false;
    DragAndDrop(accepting,
        { QUrl::fromLocalFile(first), QUrl("https://example.org/x.bmp"),
            QUrl::fromLocalFile(outside), QUrl::fromLocalFile(second),
            QUrl::fromLocalFile(QString::fromStdString(longNative)) },
        { 30, 40 }, &entered, &dropped);
    EXPECT_TRUE(entered);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(foreignDrops, 1);
    EXPECT_TRUE(accepting.drops.empty()) << "the drop-files message is posted, not sent";
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(accepting.drops.size(), 1u);
    EXPECT_EQ(accepting.drops[0],
        (std::vector<std::string> { "D:\\DROP\\A.TXT", "D:\\DROP\\B.TXT", *longDos }));
    EXPECT_EQ(longDos->rfind("D:\\DROP\\", 0), 0u) << *longDos;
    EXPECT_EQ(accepting.dropPoints[0].x, 30);
    EXPECT_EQ(accepting.dropPoints[0].y, 40);
    EXPECT_FALSE(accepting.dropPoints[0].outsideClient);

    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(LiveBlockCount(), live);
    SetForeignDropHook(nullptr);
}

TEST(Window, WindowsThatDoNotAcceptFilesRefuseDragsFromOtherPrograms)
{
    TempKorvaHome home;
    home.AddDrive('D');
    QString file = QString::fromStdString(home.AddFile("D:/DROP/A.TXT"));
    int foreignDrops = 0;
    SetForeignDropHook([&] { ++foreignDrops; });
    std::size_t live = LiveBlockCount();

    RecordingWindow refusing;
    RecordingWindow stopped;
    stopped.DragAcceptFiles(true);
    stopped.DragAcceptFiles(false);
    EXPECT_FALSE(stopped.AcceptsDroppedFiles());
    RecordingWindow accepting;
    accepting.DragAcceptFiles(true);
    struct Case {
        const char* what;
        RecordingWindow* target;
        QList<QUrl> urls;
    } cases[] = {
        { "never accepted files", &refusing, { QUrl::fromLocalFile(file) } },
        { "stopped accepting files", &stopped, { QUrl::fromLocalFile(file) } },
        { "nothing but a web address", &accepting, { QUrl("https://example.org/x.bmp") } },
    };
    for (const Case& c : cases) {
        bool entered = true;
        bool dropped = true;
        DragAndDrop(*c.target, c.urls, { 1, 1 }, &entered, &dropped);
        EXPECT_FALSE(entered) << c.what;
        EXPECT_FALSE(dropped) << c.what;
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(refusing.drops.empty());
    EXPECT_TRUE(stopped.drops.empty());
    EXPECT_TRUE(accepting.drops.empty());
    EXPECT_EQ(foreignDrops, 0);
    EXPECT_EQ(LiveBlockCount(), live);
    SetForeignDropHook(nullptr);
}

// The drag a list hands to the window system where no screen point finds its target (Wayland):
// the window let go over takes it as a release over it is taken, without the foreign-drop hook.
TEST(Window, OwnDragsAreTakenByTheWindowLetGoOver)
{
    int foreignDrops = 0;
    SetForeignDropHook([&] { ++foreignDrops; });
    const std::size_t live = LiveBlockCount();
    RecordingWindow accepting;
    accepting.resize(200, 100);
    accepting.DragAcceptFiles(true);
    RecordingWindow refusing;

    OwnDragData own("C:\\WORK", { "A.JPG", "CAT.AVI" });
    bool entered = false;
    bool dropped = false;
    DragAndDrop(accepting, own, { 30, 140 }, &entered, &dropped);
    EXPECT_TRUE(entered);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(own.Result(), OwnDropResult::Posted);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(accepting.drops.size(), 1u);
    EXPECT_EQ(
        accepting.drops[0], (std::vector<std::string> { "C:\\WORK\\A.JPG", "C:\\WORK\\CAT.AVI" }));
    EXPECT_EQ(accepting.dropPoints[0].x, 30);
    EXPECT_EQ(accepting.dropPoints[0].y, 140);
    EXPECT_TRUE(accepting.dropPoints[0].outsideClient);

    OwnDragData refused("C:\\WORK", { "A.JPG" });
    DragAndDrop(refusing, refused, { 1, 1 }, &entered, &dropped);
    EXPECT_FALSE(entered);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(refused.Result(), OwnDropResult::Refused);

    // The same bytes from another program (another copy of this one) are no drag of this one.
    QMimeData foreign;
    foreign.setData(OwnDragData::kFormat, own.data(OwnDragData::kFormat));
    DragAndDrop(accepting, foreign, { 1, 1 }, &entered, &dropped);
    EXPECT_FALSE(entered);
    EXPECT_FALSE(dropped);

    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(accepting.drops.size(), 1u);
    EXPECT_EQ(foreignDrops, 0);
    EXPECT_EQ(LiveBlockCount(), live);
    SetForeignDropHook(nullptr);
}

TEST(Window, WindowAtFindsTheDeepestSystemWindowUnderAPoint)
{
    Window top;
    top.setGeometry(100, 100, 300, 200);
    auto* child = new Window(&top);
    child->setGeometry(10, 10, 100, 50);
    auto* plainWidget = new QWidget(child); // not a system window: its window answers for it
    plainWidget->setGeometry(0, 0, 20, 20);
    auto* hidden = new Window(&top);
    hidden->setGeometry(200, 100, 50, 50);
    top.show();
    hidden->hide();
    QCoreApplication::processEvents();

    EXPECT_EQ(Window::WindowAt(top.mapToGlobal(QPoint(50, 30))), child);
    EXPECT_EQ(Window::WindowAt(top.mapToGlobal(QPoint(15, 15))), child);
    EXPECT_EQ(Window::WindowAt(top.mapToGlobal(QPoint(250, 30))), &top);
    EXPECT_EQ(Window::WindowAt(top.mapToGlobal(QPoint(220, 120))), &top) << "hidden windows";
    EXPECT_EQ(Window::WindowAt(top.mapToGlobal(QPoint(-50, -50))), nullptr);
    EXPECT_EQ(child->ParentWindow(), &top);
    EXPECT_EQ(top.ParentWindow(), nullptr);

    QPoint screen = child->ClientToScreen({ 5, 6 });
    EXPECT_EQ(child->ScreenToClient(screen), QPoint(5, 6));
    EXPECT_TRUE(child->InClientArea(screen));
    EXPECT_FALSE(child->InClientArea(child->ClientToScreen({ 100, 0 })));
}

TEST(Window, PaintsItsClientAreaThroughADeviceContext)
{
    // The old look of the program's windows: a fill and a one-pixel frame.
    struct Framed : Window {
        std::vector<Rect> dirty;
        void OnPaint(Dc& dc, const Rect& area) override
        {
            dirty.push_back(area);
            dc.FillRect(ClientRect(), Brush(Rgb(0, 0, 255)));
            dc.FrameRect(ClientRect(), Brush(Rgb(255, 0, 0)));
        }
    } window;
    window.resize(40, 30);
    EXPECT_EQ(window.ClientRect(), (Rect { 0, 0, 40, 30 }));
    QImage image = window.grab().toImage();
    ASSERT_FALSE(window.dirty.empty());
    EXPECT_EQ(window.dirty.back(), (Rect { 0, 0, 40, 30 }));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(39, 29), QColor(255, 0, 0)) << "the frame's right and bottom edge";
    EXPECT_EQ(image.pixelColor(1, 1), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(38, 28), QColor(0, 0, 255));

    // A marked part is painted by UpdateWindow at once, not later.
    window.show();
    QCoreApplication::processEvents();
    window.dirty.clear();
    window.Invalidate(Rect { 5, 6, 15, 16 });
    EXPECT_TRUE(window.dirty.empty());
    window.UpdateWindow();
    ASSERT_EQ(window.dirty.size(), 1u);
    EXPECT_EQ(window.dirty[0], (Rect { 5, 6, 15, 16 }));
}

TEST(Window, CaptureAndDragCursor)
{
    Window window;
    window.resize(50, 50);
    window.show();
    window.SetCapture();
    EXPECT_EQ(Window::Capture(), &window);

    // Someone else's override cursor survives the drag's.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    SetCursor(QCursor(Qt::ForbiddenCursor));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    SetCursor(QCursor(Qt::DragCopyCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragCopyCursor);

    Window::ReleaseCapture(); // also ends the drag cursor
    EXPECT_EQ(Window::Capture(), nullptr);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    RestoreCursor(); // nothing of ours left: does nothing
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    QGuiApplication::restoreOverrideCursor();
}

TEST(Window, TakesTheKeyboardFocus)
{
    Window top;
    auto* first = new Window(&top);
    auto* second = new Window(&top);
    top.show();
    top.activateWindow();
    QApplication::setActiveWindow(&top);
    ASSERT_TRUE(RunUntil([&] { return top.isActiveWindow(); }));
    first->TakeFocus();
    EXPECT_TRUE(first->HasFocus());
    second->TakeFocus();
    EXPECT_TRUE(second->HasFocus());
    EXPECT_FALSE(first->HasFocus());
}

} // namespace
