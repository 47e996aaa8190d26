#include "platform/Window.h"

#include "platform/DosFs.h"
#include "platform/OwnDrag.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>
#include <QTimerEvent>
#include <QUrl>
#include <QWindow>
#include <algorithm>

namespace platform {
namespace {

QEvent::Type MessageEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A posted message. A drop-files message owns its block until it is delivered: when the queue
// drops it (its window was destroyed first) the block is freed here.
class MessageEvent : public QEvent {
public:
    MessageEvent(std::uint32_t message, WParam first, LParam second)
        : QEvent(MessageEventType())
        , message(message)
        , first(first)
        , second(second)
    {
    }
    ~MessageEvent() override
    {
        if (message == kDropFilesMessage && !delivered)
            ReleaseDrop(first);
    }

    std::uint32_t message;
    WParam first;
    LParam second;
    bool delivered = false;
};

bool g_cursorOverridden = false;

// The capture where the window system grabs the mouse for popups only (Wayland).
QPointer<Window>& KeptCapture()
{
    static QPointer<Window> capture;
    return capture;
}

std::function<void()>& ForeignDropHook()
{
    static std::function<void()> hook;
    return hook;
}

// The local files of a drag from another program, as the DOS paths the system knows them by.
// Files on no mapped drive have no such path and are left out.
std::vector<std::string> DroppedPaths(const QMimeData* mime)
{
    std::vector<std::string> paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        QByteArray native = QFile::encodeName(QFileInfo(url.toLocalFile()).absoluteFilePath());
        if (native.isEmpty())
            continue;
        if (std::optional<std::string> dos = DosFromNative(native.toStdString()))
            paths.push_back(std::move(*dos));
    }
    return paths;
}

bool HasDroppableFiles(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return false;
    const QList<QUrl> urls = mime->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

} // namespace

Window::Window(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

Window::~Window()
{
    if (Capture() == this)
        ReleaseCapture();
}

void Window::PostMessage(std::uint32_t message, WParam first, LParam second)
{
    QCoreApplication::postEvent(this, new MessageEvent(message, first, second));
}

MessageResult Window::SendMessage(std::uint32_t message, WParam first, LParam second)
{
    return Dispatch(message, first, second);
}

MessageResult Window::Dispatch(std::uint32_t message, WParam first, LParam second)
{
    if (message == kDropFilesMessage) {
        OnDropFiles(first);
        return 0;
    }
    return OnMessage(message, first, second);
}

MessageResult Window::OnMessage(std::uint32_t, WParam, LParam)
{
    return 0;
}

void Window::OnTimer(unsigned) { }

void Window::OnPaint(Dc&, const Rect&) { }

void Window::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect();
    Rect dirty { area.left(), area.top(), area.left() + area.width(), area.top() + area.height() };
    Dc dc(this);
    OnPaint(dc, dirty);
}

Rect Window::ClientRect() const
{
    return { 0, 0, width(), height() };
}

void Window::Invalidate()
{
    update();
}

void Window::Invalidate(const Rect& rect)
{
    if (!rect.IsEmpty())
        update(rect.left, rect.top, rect.Width(), rect.Height());
}

void Window::UpdateWindow()
{
    // Paints now what is marked, as the old call did, without marking anything more.
    // Qt posts the request to paint to the top-level window.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
}

void Window::ShowAndPaint(std::chrono::milliseconds wait)
{
    show();
    raise();
    QElapsedTimer clock;
    clock.start();
    QWindow* handle = window()->windowHandle();
    while (handle && !handle->isExposed() && clock.elapsed() < wait.count())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    // Painted and sent to the screen at once.
    window()->repaint();
}

namespace {

// Notes that a part of a shown window was exposed (a window being hidden is told too, that it is
// no longer exposed).
class ExposureWatch : public QObject {
public:
    bool seen = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && object->isWindowType()
            && static_cast<QWindow*>(object)->isExposed())
            seen = true;
        return false;
    }
};

constexpr int kExposureWaitMs = 200;

} // namespace

void PaintShownWindows()
{
    if (X11Connection() && !CompositingManagerRuns()) {
        ExposureWatch watch;
        QCoreApplication::instance()->installEventFilter(&watch);
        QElapsedTimer clock;
        clock.start();
        while (!watch.seen && clock.elapsed() < kExposureWaitMs)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        QCoreApplication::instance()->removeEventFilter(&watch);
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const QWindow* handle = widget->windowHandle();
        if (widget->isVisible() && handle && handle->isExposed())
            widget->repaint();
    }
}

void Window::OnDropFiles(MemoryHandle drop)
{
    ReleaseDrop(drop);
}

bool Window::PostDropFiles(
    QPoint screen, std::string_view folder, const std::vector<std::string>& names)
{
    QPoint client = ScreenToClient(screen);
    DropPoint point { static_cast<std::int16_t>(client.x()), static_cast<std::int16_t>(client.y()),
        !rect().contains(client) };
    MemoryHandle drop = BuildDropBlock(folder, names, point);
    if (drop == 0)
        return false;
    PostMessage(kDropFilesMessage, drop, 0);
    return true;
}

bool Window::SetTimer(unsigned id, int milliseconds)
{
    if (milliseconds < 0)
        return false;
    KillTimer(id);
    // An interval of 0 would make Qt tick whenever the loop is idle; the old platform ticked
    // at its shortest interval instead.
    int qtId = startTimer(std::max(milliseconds, 1));
    if (qtId == 0)
        return false;
    timers_[id] = qtId;
    return true;
}

bool Window::KillTimer(unsigned id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return false;
    killTimer(it->second);
    timers_.erase(it);
    return true;
}

bool Window::HasTimer(unsigned id) const
{
    return timers_.count(id) != 0;
}

void Window::timerEvent(QTimerEvent* event)
{
    for (const auto& [id, qtId] : timers_) {
        if (qtId == event->timerId()) {
            OnTimer(id);
            return;
        }
    }
    QWidget::timerEvent(event);
}

bool Window::event(QEvent* event)
{
    if (event->type() == MessageEventType()) {
        auto* message = static_cast<MessageEvent*>(event);
        message->delivered = true;
        Dispatch(message->message, message->first, message->second);
        return true;
    }
    return QWidget::event(event);
}

void Window::DragAcceptFiles(bool accept)
{
    acceptsFiles_ = accept;
    setAcceptDrops(accept);
}

bool Window::TakesDrag(const QMimeData* mime) const
{
    return acceptsFiles_ && (HasDroppableFiles(mime) || OwnDragOf(mime));
}

void Window::dragEnterEvent(QDragEnterEvent* event)
{
    if (TakesDrag(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void Window::dragMoveEvent(QDragMoveEvent* event)
{
    if (TakesDrag(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void Window::dropEvent(QDropEvent* event)
{
    if (!acceptsFiles_) {
        event->ignore();
        return;
    }
    QPoint at = event->position().toPoint();
    DropPoint point { static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()),
        !rect().contains(at) };
    if (const OwnDragData* own = OwnDragOf(event->mimeData())) {
        DropOwnDrag(*own, point, event);
        return;
    }
    std::vector<std::string> paths = DroppedPaths(event->mimeData());
    if (paths.empty()) {
        event->ignore();
        return;
    }
    MemoryHandle drop = BuildDropBlock(paths, point);
    if (drop == 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (ForeignDropHook())
        ForeignDropHook()();
    PostMessage(kDropFilesMessage, drop, 0);
}

// A drag of this program's own: its source has recorded where it comes from, as for a release
// over this window.
void Window::DropOwnDrag(const OwnDragData& own, DropPoint point, QDropEvent* event)
{
    MemoryHandle drop = BuildDropBlock(own.Folder(), own.Names(), point);
    if (drop == 0) {
        own.SetResult(OwnDropResult::NoMemory);
        event->ignore();
        return;
    }
    own.SetResult(OwnDropResult::Posted);
    event->setDropAction(Qt::CopyAction);
    event->accept();
    PostMessage(kDropFilesMessage, drop, 0);
}

void Window::ResizeWithinScreen(int width, int height)
{
    // A title bar and the borders, as window managers commonly draw them; the frame itself is
    // known only once the window is shown.
    constexpr int kFrameWidth = 16;
    constexpr int kFrameHeight = 48;
    if (const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = shown->availableGeometry();
        width = std::min(width, std::max(area.width() - kFrameWidth, 1));
        height = std::min(height, std::max(area.height() - kFrameHeight, 1));
    }
    resize(width, height);
}

void Window::TakeFocus()
{
    setFocus(Qt::OtherFocusReason);
}

bool Window::HasFocus() const
{
    return hasFocus();
}

Window* Window::ParentWindow() const
{
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* window = qobject_cast<Window*>(up))
            return window;
    }
    return nullptr;
}

void Window::SetCapture()
{
    // Wayland refuses the grab of a window that is no popup, with a warning at every try. While
    // a button is held it sends every pointer event to the window it was pressed in, and Qt to
    // the widget pressed, which is the capture a press and its drag need: the capture is only
    // kept here.
    if (WindowSystemIsWayland()) {
        KeptCapture() = this;
        return;
    }
    grabMouse();
}

void Window::ReleaseCapture()
{
    KeptCapture() = nullptr;
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    RestoreCursor();
}

Window* Window::Capture()
{
    if (Window* kept = KeptCapture())
        return kept;
    return qobject_cast<Window*>(QWidget::mouseGrabber());
}

Window* Window::WindowAt(QPoint screen)
{
    for (QWidget* widget = QApplication::widgetAt(screen); widget;
         widget = widget->parentWidget()) {
        if (auto* window = qobject_cast<Window*>(widget))
            return window;
    }
    return nullptr;
}

void SetForeignDropHook(std::function<void()> hook)
{
    ForeignDropHook() = std::move(hook);
}

void SetCursor(const QCursor& cursor)
{
    // One override of our own, changed in place while a drag moves, so that RestoreCursor
    // leaves the overrides of others (a wait cursor) alone.
    if (g_cursorOverridden) {
        QGuiApplication::changeOverrideCursor(cursor);
        return;
    }
    QGuiApplication::setOverrideCursor(cursor);
    g_cursorOverridden = true;
}

void RestoreCursor()
{
    if (!g_cursorOverridden)
        return;
    QGuiApplication::restoreOverrideCursor();
    g_cursorOverridden = false;
}

std::vector<QRect> ScreenAreas()
{
    std::vector<QRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        areas.push_back(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            areas.push_back(screen->availableGeometry());
    return areas;
}

} // namespace platform
