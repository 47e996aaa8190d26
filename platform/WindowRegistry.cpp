#include "platform/WindowRegistry.h"

#include "platform/Dialog.h"
#include "platform/ProgramStart.h"
#include "platform/RegistryChannel.h"
#include "platform/Text.h"
#include "platform/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a request waits for the window's program to answer; a close request may run the
// window's own questions first, so it waits longer.
constexpr auto kAnswerTime = 5s;
constexpr auto kCloseTime = 60s;
// How long a published window waits for the rest of a request that has begun to arrive.
constexpr auto kRequestTime = 2s;
constexpr std::size_t kLineLimit = 128;
constexpr std::size_t kCaptionLimit = 4096;
constexpr int kPixelLimit = 1 << 14; // the largest width and height a pixel answer may give

// Nanoseconds of the system's monotonic clock: the Z-order stamps of all processes are
// comparable.
std::int64_t ZStamp()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::string SocketName(WindowId id)
{
    return std::to_string(id.process) + "-" + std::to_string(id.serial);
}

// The id in a socket name "<pid>-<serial>", or an empty id for any other name.
WindowId IdOfSocketName(std::string_view name)
{
    WindowId id;
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos)
        return {};
    const char* end = name.data() + name.size();
    auto [afterPid, pidError] = std::from_chars(name.data(), name.data() + dash, id.process);
    auto [afterSerial, serialError] = std::from_chars(name.data() + dash + 1, end, id.serial);
    if (pidError != std::errc() || serialError != std::errc() || afterPid != name.data() + dash
        || afterSerial != end || id.process <= 0)
        return {};
    return id;
}

Rect RectOf(const QRect& rect)
{
    return Rect { rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height() };
}

// A window as a walk reports it, with its Z-order stamp.
struct WalkEntry {
    PublishedWindow window;
    std::int64_t stamp = 0;
};

// The window operations, carried out in the window's own process: directly for the caller's
// own windows, and for a request that arrived on the window's socket.
PublishedWindow DescribeWindow(QWidget* widget, WindowId id)
{
    PublishedWindow window;
    window.id = id;
    window.caption = ToCp932(widget->windowTitle());
    window.frame = RectOf(widget->frameGeometry());
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    window.client = RectOf(QRect(origin, widget->size()));
    window.visible = widget->isVisible();
    window.topMost = widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    return window;
}

QImage ClientPixelsOf(QWidget* widget)
{
    QImage image = widget->grab().toImage();
    if (image.size() != widget->size())
        image = image.scaled(widget->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}

// One published window: its listening socket and the stamp of its place in the Z order.
class Publication : public QObject {
public:
    Publication(QWidget* widget, WindowId id, std::string path, int listener)
        : widget_(widget)
        , id_(id)
        , path_(std::move(path))
        , listener_(listener)
        , notifier_(new QSocketNotifier(listener, QSocketNotifier::Read, this))
    {
        connect(notifier_, &QSocketNotifier::activated, this, [this] { Serve(); });
        widget->installEventFilter(this);
    }
    ~Publication() override { Retire(); }

    WindowId Id() const { return id_; }
    std::int64_t Stamp() const { return stamp_; }
    void Raise() { stamp_ = ZStamp(); }

    // Stops answering and removes the socket; the object itself goes later.
    void Retire()
    {
        if (listener_ < 0)
            return;
        notifier_->setEnabled(false);
        ::unlink(path_.c_str());
        registry::CloseDescriptor(listener_);
        listener_ = -1;
    }

    // Showing or activating the window brings it to the top of the Z order.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
            Raise();
        return QObject::eventFilter(object, event);
    }

private:
    void Serve();
    std::string Answer(int client, const std::string& request);

    QPointer<QWidget> widget_;
    WindowId id_;
    std::string path_;
    int listener_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::int64_t stamp_ = ZStamp();
};

// Watches the top-level platform windows of a program that publishes them.
class PublishingFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* event) override;
};

// The windows this process publishes.
struct Registry {
    ~Registry()
    {
        // At the end of the program the sockets go; the objects die with the process.
        for (auto& [widget, publication] : publications)
            publication->Retire();
    }

    std::map<QWidget*, Publication*> publications;
    std::uint32_t nextSerial = 1;
    PublishingFilter* filter = nullptr;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

Publication* PublicationOf(QWidget* widget)
{
    auto& publications = TheRegistry().publications;
    auto found = publications.find(widget);
    return found == publications.end() ? nullptr : found->second;
}

QWidget* LocalWidget(WindowId id)
{
    for (auto& [widget, publication] : TheRegistry().publications)
        if (publication->Id() == id)
            return widget;
    return nullptr;
}

bool CloseLocal(QWidget* widget)
{
    QPointer<QWidget> guard(widget);
    const bool closed = widget->close();
    if (closed && guard)
        Withdraw(guard);
    return closed;
}

bool ShowLocal(QWidget* widget, ShowCommand command)
{
    if (command == ShowCommand::Hide) {
        widget->hide();
        return true;
    }
    widget->show();
    widget->raise();
    if (Publication* publication = PublicationOf(widget))
        publication->Raise();
    return true;
}

std::string DescribeForPeer(const PublishedWindow& window, std::int64_t stamp)
{
    std::ostringstream line;
    line << window.visible << ' ' << window.topMost << ' ' << stamp << ' ' << window.frame.left
         << ' ' << window.frame.top << ' ' << window.frame.right << ' ' << window.frame.bottom
         << ' ' << window.client.left << ' ' << window.client.top << ' ' << window.client.right
         << ' ' << window.client.bottom << ' ' << window.caption.size() << '\n';
    return line.str() + window.caption;
}

void Publication::Serve()
{
    const int client = registry::Accept(listener_);
    if (client < 0)
        return;
    const auto deadline = Clock::now() + kRequestTime;
    std::optional<std::string> request = registry::ReadLine(client, kLineLimit, deadline);
    if (request) {
        const std::string answer = Answer(client, *request);
        if (!answer.empty())
            registry::WriteAll(client, answer, Clock::now() + kRequestTime);
    }
    registry::CloseDescriptor(client);
}

std::string Publication::Answer(int client, const std::string& request)
{
    std::istringstream words(request);
    std::string verb;
    words >> verb;
    QWidget* widget = widget_;
    if (!widget)
        return "0\n";
    if (verb == "INFO")
        return DescribeForPeer(DescribeWindow(widget, id_), stamp_);
    if (verb == "CAPTION") {
        std::size_t length = 0;
        if (!(words >> length) || length > kCaptionLimit)
            return "0\n";
        std::optional<std::string> caption
            = registry::ReadExactly(client, length, Clock::now() + kRequestTime);
        if (!caption)
            return {};
        widget->setWindowTitle(FromCp932(*caption));
        return "1\n";
    }
    if (verb == "MOVE") {
        int x = 0;
        int y = 0;
        if (!(words >> x >> y))
            return "0\n";
        widget->move(x, y);
        return "1\n";
    }
    if (verb == "SHOW") {
        int show = 0;
        if (!(words >> show))
            return "0\n";
        return ShowLocal(widget, show ? ShowCommand::Show : ShowCommand::Hide) ? "1\n" : "0\n";
    }
    if (verb == "CLOSE")
        return CloseLocal(widget) ? "1\n" : "0\n";
    if (verb == "PIXELS") {
        const QImage image = ClientPixelsOf(widget);
        std::string answer
            = std::to_string(image.width()) + " " + std::to_string(image.height()) + "\n";
        for (int y = 0; y < image.height(); ++y)
            answer.append(reinterpret_cast<const char*>(image.constScanLine(y)),
                static_cast<std::size_t>(image.width()) * 4);
        return answer;
    }
    return "0\n";
}

bool PublishingFilter::eventFilter(QObject* object, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && object->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(object);
        // Dialogs are left out: a program that looks for another's window wants its main
        // window, never the message it is showing.
        if (widget->isWindow() && qobject_cast<Window*>(widget) && !qobject_cast<Dialog*>(widget)
            && !PublicationOf(widget))
            Publish(widget);
    }
    return QObject::eventFilter(object, event);
}

// A connection to the socket of a window of another process, closed with the object.
class Connection {
public:
    explicit Connection(WindowId id)
    {
        if (std::optional<std::string> folder = RegistryFolder()) {
            const std::string path = *folder + "/" + SocketName(id);
            fd_ = registry::Connect(path, id.process, stale_);
            if (stale_)
                ::unlink(path.c_str());
        }
    }
    ~Connection()
    {
        if (fd_ >= 0)
            registry::CloseDescriptor(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends the request and reads the first line of the answer.
    std::optional<std::string> Ask(std::string_view request, Clock::duration patience)
    {
        if (fd_ < 0)
            return std::nullopt;
        deadline_ = Clock::now() + patience;
        if (!registry::WriteAll(fd_, request, deadline_))
            return std::nullopt;
        return registry::ReadLine(fd_, kLineLimit, deadline_);
    }
    std::optional<std::string> ReadMore(std::size_t count)
    {
        return registry::ReadExactly(fd_, count, deadline_);
    }

private:
    int fd_ = -1;
    bool stale_ = false;
    registry::Deadline deadline_ {};
};

// A request whose answer is "1" (done) or "0".
bool AskDone(WindowId id, std::string_view request, Clock::duration patience = kAnswerTime)
{
    Connection connection(id);
    std::optional<std::string> answer = connection.Ask(request, patience);
    return answer && *answer == "1";
}

std::optional<WalkEntry> AskInfo(WindowId id)
{
    Connection connection(id);
    std::optional<std::string> line = connection.Ask("INFO\n", kAnswerTime);
    if (!line)
        return std::nullopt;
    WalkEntry entry;
    PublishedWindow& window = entry.window;
    window.id = id;
    std::istringstream fields(*line);
    std::size_t captionLength = 0;
    fields >> window.visible >> window.topMost >> entry.stamp >> window.frame.left
        >> window.frame.top >> window.frame.right >> window.frame.bottom >> window.client.left
        >> window.client.top >> window.client.right >> window.client.bottom >> captionLength;
    if (!fields || captionLength > kCaptionLimit)
        return std::nullopt;
    std::optional<std::string> caption = connection.ReadMore(captionLength);
    if (!caption)
        return std::nullopt;
    window.caption = std::move(*caption);
    return entry;
}

// The published windows of this user (of `only` alone when it is given), in Z order.
std::vector<PublishedWindow> Walk(std::optional<pid_t> only)
{
    std::vector<WalkEntry> entries;
    const pid_t self = ::getpid();
    if (!only || *only == self)
        for (auto& [widget, publication] : TheRegistry().publications)
            entries.push_back({ DescribeWindow(widget, publication->Id()), publication->Stamp() });
    std::optional<std::string> folder = RegistryFolder();
    if (folder && (!only || *only != self)) {
        if (DIR* listing = ::opendir(folder->c_str())) {
            while (dirent* item = ::readdir(listing)) {
                const WindowId id = IdOfSocketName(item->d_name);
                if (!id || (only && id.process != *only))
                    continue;
                if (id.process == self) {
                    // Left by an ended process that had our pid; ours are answered above.
                    if (!LocalWidget(id))
                        ::unlink((*folder + "/" + item->d_name).c_str());
                    continue;
                }
                if (std::optional<WalkEntry> entry = AskInfo(id))
                    entries.push_back(std::move(*entry));
            }
            ::closedir(listing);
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const WalkEntry& a, const WalkEntry& b) {
        if (a.window.topMost != b.window.topMost)
            return a.window.topMost;
        return a.stamp > b.stamp;
    });
    std::vector<PublishedWindow> windows;
    windows.reserve(entries.size());
    for (WalkEntry& entry : entries)
        windows.push_back(std::move(entry.window));
    return windows;
}

} // namespace

std::optional<std::string> RegistryFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && registry::IsPrivateFolder(runtime))
        return registry::PrivateFolder(std::string(runtime) + "/korva");
    return registry::PrivateFolder("/tmp/korva-" + std::to_string(::getuid()));
}

void PublishTopLevelWindows()
{
    Registry& registry = TheRegistry();
    if (registry.filter || !QCoreApplication::instance())
        return;
    registry.filter = new PublishingFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(registry.filter);
}

WindowId Publish(QWidget* window)
{
    if (!window || !window->isWindow())
        return {};
    if (Publication* publication = PublicationOf(window))
        return publication->Id();
    std::optional<std::string> folder = RegistryFolder();
    if (!folder)
        return {};
    Registry& registry = TheRegistry();
    const WindowId id { ::getpid(), registry.nextSerial++ };
    std::string path = *folder + "/" + SocketName(id);
    const int listener = registry::Listen(path);
    if (listener < 0)
        return {};
    auto* publication = new Publication(window, id, std::move(path), listener);
    registry.publications[window] = publication;
    QObject::connect(window, &QObject::destroyed, publication, [window] { Withdraw(window); });
    return id;
}

void Withdraw(QWidget* window)
{
    auto& publications = TheRegistry().publications;
    auto found = publications.find(window);
    if (found == publications.end())
        return;
    Publication* publication = found->second;
    publications.erase(found);
    publication->Retire();
    publication->deleteLater();
}

WindowId IdOfWindow(QWidget* window)
{
    Publication* publication = PublicationOf(window);
    return publication ? publication->Id() : WindowId {};
}

std::vector<PublishedWindow> TopLevelWindows()
{
    return Walk(std::nullopt);
}

std::optional<PublishedWindow> FindWindowOfProcess(pid_t process, std::chrono::milliseconds wait)
{
    const auto deadline = Clock::now() + wait;
    for (;;) {
        std::vector<PublishedWindow> windows = Walk(process);
        if (!windows.empty())
            return std::move(windows.front());
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

std::optional<PublishedWindow> FindWindowOfInstance(
    unsigned instance, std::chrono::milliseconds wait)
{
    std::optional<pid_t> process = ProcessOfInstance(instance);
    if (!process)
        return std::nullopt;
    return FindWindowOfProcess(*process, wait);
}

bool IsWindow(WindowId window)
{
    if (window.process == ::getpid())
        return LocalWidget(window) != nullptr;
    return AskInfo(window).has_value();
}

std::optional<std::string> WindowCaption(WindowId window)
{
    if (window.process == ::getpid()) {
        QWidget* widget = LocalWidget(window);
        if (!widget)
            return std::nullopt;
        return ToCp932(widget->windowTitle());
    }
    std::optional<WalkEntry> entry = AskInfo(window);
    if (!entry)
        return std::nullopt;
    return std::move(entry->window.caption);
}

bool SetWindowCaption(WindowId window, std::string_view cp932Caption)
{
    if (cp932Caption.size() > kCaptionLimit)
        cp932Caption = cp932Caption.substr(0, kCaptionLimit);
    if (window.process == ::getpid()) {
        QWidget* widget = LocalWidget(window);
        if (widget)
            widget->setWindowTitle(FromCp932(cp932Caption));
        return widget != nullptr;
    }
    std::string request = "CAPTION " + std::to_string(cp932Caption.size()) + "\n";
    request.append(cp932Caption);
    return AskDone(window, request);
}

bool MoveWindow(WindowId window, int x, int y)
{
    if (window.process == ::getpid()) {
        QWidget* widget = LocalWidget(window);
        if (widget)
            widget->move(x, y);
        return widget != nullptr;
    }
    return AskDone(window, "MOVE " + std::to_string(x) + " " + std::to_string(y) + "\n");
}

bool ShowWindow(WindowId window, ShowCommand command)
{
    if (window.process == ::getpid()) {
        QWidget* widget = LocalWidget(window);
        return widget && ShowLocal(widget, command);
    }
    return AskDone(window, command == ShowCommand::Show ? "SHOW 1\n" : "SHOW 0\n");
}

bool CloseWindow(WindowId window)
{
    if (window.process == ::getpid()) {
        QWidget* widget = LocalWidget(window);
        return widget && CloseLocal(widget);
    }
    return AskDone(window, "CLOSE\n", kCloseTime);
}

std::optional<QImage> WindowClientPixels(WindowId window)
{
    if (window.process == ::getpid()) {
        QWidget* widget = LocalWidget(window);
        if (!widget)
            return std::nullopt;
        return ClientPixelsOf(widget);
    }
    Connection connection(window);
    std::optional<std::string> line = connection.Ask("PIXELS\n", kAnswerTime);
    if (!line)
        return std::nullopt;
    int width = -1;
    int height = -1;
    if (std::sscanf(line->c_str(), "%d %d", &width, &height) != 2 || width < 0 || height < 0
        || width > kPixelLimit || height > kPixelLimit)
        return std::nullopt;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::optional<std::string> bytes
        = connection.ReadMore(rowBytes * static_cast<std::size_t>(height));
    if (!bytes)
        return std::nullopt;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        std::memcpy(
            image.scanLine(y), bytes->data() + rowBytes * static_cast<std::size_t>(y), rowBytes);
    return image;
}

} // namespace platform
