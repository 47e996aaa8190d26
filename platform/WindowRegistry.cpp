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
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <functional>
#include <map>
#include <memory>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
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
    std::string Answer(const std::string& request, const std::string& payload);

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

// One connection to a published window. Its request is gathered as the bytes arrive and its
// answer written as the peer takes it, both on the event loop, so that a peer that sends or
// reads nothing holds neither the window's program nor the other connections; a request that
// is not whole in time is dropped.
class RequestSession : public QObject {
public:
    using Answerer = std::function<std::string(const std::string&, const std::string&)>;

    RequestSession(QObject* parent, int fd, Answerer answer)
        : QObject(parent)
        , fd_(fd)
        , answer_(std::move(answer))
        , reader_(new QSocketNotifier(fd, QSocketNotifier::Read, this))
        , writer_(new QSocketNotifier(fd, QSocketNotifier::Write, this))
        , patience_(new QTimer(this))
    {
        writer_->setEnabled(false);
        connect(reader_, &QSocketNotifier::activated, this, [this] { ReadSome(); });
        connect(writer_, &QSocketNotifier::activated, this, [this] { WriteSome(); });
        patience_->setSingleShot(true);
        connect(patience_, &QTimer::timeout, this, [this] { End(); });
        patience_->start(kRequestTime);
    }
    ~RequestSession() override { registry::CloseDescriptor(fd_); }

private:
    void ReadSome()
    {
        char bytes[512];
        const ssize_t got = ::read(fd_, bytes, sizeof bytes);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR && errno != EWOULDBLOCK)) {
            End();
            return;
        }
        if (got > 0)
            in_.append(bytes, static_cast<std::size_t>(got));
        const std::size_t lineEnd = in_.find('\n');
        if (lineEnd == std::string::npos) {
            if (in_.size() > kLineLimit)
                End();
            return;
        }
        std::optional<std::size_t> payload = PayloadLength(in_.substr(0, lineEnd));
        if (!payload) {
            Respond("0\n");
            return;
        }
        if (in_.size() < lineEnd + 1 + *payload)
            return;
        reader_->setEnabled(false);
        patience_->stop();
        // The answer may run the window's own questions (a close request) in a nested loop.
        QPointer<RequestSession> self(this);
        std::string answer = answer_(in_.substr(0, lineEnd), in_.substr(lineEnd + 1, *payload));
        if (self)
            Respond(std::move(answer));
    }

    // The bytes that follow the request line: a caption's length; nothing for a request that
    // announces more than a caption may hold.
    static std::optional<std::size_t> PayloadLength(const std::string& line)
    {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb != "CAPTION")
            return 0;
        std::size_t length = 0;
        if (!(words >> length) || length > kCaptionLimit)
            return std::nullopt;
        return length;
    }

    void Respond(std::string answer)
    {
        reader_->setEnabled(false);
        out_ = std::move(answer);
        if (out_.empty()) {
            End();
            return;
        }
        // A short answer mostly fits the socket at once; the rest waits for the peer.
        WriteSome();
        if (written_ < out_.size() && fd_ >= 0 && !ended_) {
            patience_->start(kRequestTime);
            writer_->setEnabled(true);
        }
    }

    void WriteSome()
    {
        const ssize_t put
            = ::send(fd_, out_.data() + written_, out_.size() - written_, MSG_NOSIGNAL);
        if (put < 0 && (errno == EAGAIN || errno == EINTR || errno == EWOULDBLOCK))
            return;
        if (put <= 0) {
            End();
            return;
        }
        written_ += static_cast<std::size_t>(put);
        if (written_ == out_.size())
            End();
        else
            patience_->start(kRequestTime); // the peer is reading: give it time for the rest
    }

    void End()
    {
        ended_ = true;
        reader_->setEnabled(false);
        writer_->setEnabled(false);
        patience_->stop();
        deleteLater();
    }

    int fd_;
    Answerer answer_;
    QSocketNotifier* reader_;
    QSocketNotifier* writer_;
    QTimer* patience_;
    std::string in_;
    std::string out_;
    std::size_t written_ = 0;
    bool ended_ = false;
};

void Publication::Serve()
{
    for (int client = registry::Accept(listener_); client >= 0;
         client = registry::Accept(listener_)) {
        // Not a child of the publication: a close request withdraws the window, and its
        // answer must still go out.
        new RequestSession(QCoreApplication::instance(), client,
            [publication = QPointer<Publication>(this)](
                const std::string& request, const std::string& payload) {
                return publication ? publication->Answer(request, payload) : std::string("0\n");
            });
    }
}

std::string Publication::Answer(const std::string& request, const std::string& payload)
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
        widget->setWindowTitle(FromCp932(payload));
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

    // Sends the request; the answer is read by Ask's or the caller's own means.
    bool Send(std::string_view request, Clock::duration patience)
    {
        deadline_ = Clock::now() + patience;
        return fd_ >= 0 && registry::WriteAll(fd_, request, deadline_);
    }
    // Sends the request and reads the first line of the answer.
    std::optional<std::string> Ask(std::string_view request, Clock::duration patience)
    {
        if (!Send(request, patience))
            return std::nullopt;
        return registry::ReadLine(fd_, kLineLimit, deadline_);
    }
    int Descriptor() const { return fd_; }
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

// The window an INFO answer describes, once the answer is whole: nothing while bytes are
// missing, an empty entry (no id) for an answer that can never be one.
std::optional<WalkEntry> ParseInfo(WindowId id, const std::string& answer)
{
    const std::size_t lineEnd = answer.find('\n');
    if (lineEnd == std::string::npos)
        return answer.size() > kLineLimit ? std::optional<WalkEntry>(WalkEntry {}) : std::nullopt;
    WalkEntry entry;
    PublishedWindow& window = entry.window;
    std::istringstream fields(answer.substr(0, lineEnd));
    std::size_t captionLength = 0;
    fields >> window.visible >> window.topMost >> entry.stamp >> window.frame.left
        >> window.frame.top >> window.frame.right >> window.frame.bottom >> window.client.left
        >> window.client.top >> window.client.right >> window.client.bottom >> captionLength;
    if (!fields || captionLength > kCaptionLimit)
        return WalkEntry {};
    if (answer.size() < lineEnd + 1 + captionLength)
        return std::nullopt;
    window.caption = answer.substr(lineEnd + 1, captionLength);
    window.id = id;
    return entry;
}

// Asks every window of `ids` at once and gathers the answers as they come, so that windows that
// stay silent cost the walk one wait, not one wait each.
std::vector<WalkEntry> AskInfoAll(const std::vector<WindowId>& ids)
{
    struct Asked {
        std::unique_ptr<Connection> connection;
        WindowId id;
        std::string answer;
        bool done = false;
    };
    std::vector<Asked> asked;
    for (WindowId id : ids) {
        auto connection = std::make_unique<Connection>(id);
        if (connection->Send("INFO\n", kAnswerTime))
            asked.push_back({ std::move(connection), id, {}, false });
    }
    std::vector<WalkEntry> entries;
    const registry::Deadline deadline = Clock::now() + kAnswerTime;
    for (;;) {
        std::vector<pollfd> waiting;
        std::vector<Asked*> owners;
        for (Asked& a : asked) {
            if (!a.done) {
                waiting.push_back({ a.connection->Descriptor(), POLLIN, 0 });
                owners.push_back(&a);
            }
        }
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (waiting.empty() || left.count() <= 0)
            break;
        if (::poll(waiting.data(), waiting.size(), static_cast<int>(left.count()) + 1) < 0
            && errno != EINTR)
            break;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (waiting[i].revents == 0)
                continue;
            Asked& a = *owners[i];
            char bytes[4096];
            const ssize_t got = ::read(waiting[i].fd, bytes, sizeof bytes);
            if (got < 0 && (errno == EAGAIN || errno == EINTR || errno == EWOULDBLOCK))
                continue;
            if (got > 0)
                a.answer.append(bytes, static_cast<std::size_t>(got));
            std::optional<WalkEntry> entry = ParseInfo(a.id, a.answer);
            if (entry && entry->window.id)
                entries.push_back(std::move(*entry));
            a.done = entry.has_value() || got <= 0;
        }
    }
    return entries;
}

std::optional<WalkEntry> AskInfo(WindowId id)
{
    std::vector<WalkEntry> entries = AskInfoAll({ id });
    if (entries.empty())
        return std::nullopt;
    return std::move(entries.front());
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
    std::vector<WindowId> peers;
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
                peers.push_back(id);
            }
            ::closedir(listing);
        }
    }
    for (WalkEntry& entry : AskInfoAll(peers))
        entries.push_back(std::move(entry));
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
