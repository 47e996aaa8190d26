#pragma once

// Window: the base of every window of the system. It gives a QWidget what the old platform's
// windows had: user messages (0x0400 + n) posted or sent with a 16-bit and a 32-bit parameter,
// timers by number, the flag "accepts dropped files" with the drop-files message carrying a
// drop block, painting through a device context, mouse capture, the window under a screen
// point, and cursor feedback.
//
// Drops from other programs arrive through Qt's drag and drop (text/uri-list) at a window that
// accepts dropped files; the window turns the local files into a drop block and posts itself
// the drop-files message, as the old platform did. In-process drags are tracked by the lists:
// they build the block themselves and post the message to the window under the pointer. Where
// that window cannot be found from a screen point (Wayland), the lists hand their drag to Qt's
// drag and drop as an own drag (OwnDrag.h), which the window let go over takes the same way.

#include "platform/Dc.h"
#include "platform/DropFiles.h"
#include "platform/MemoryBlock.h"

#include <QCursor>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;

namespace platform {

class OwnDragData;

using WParam = std::uint16_t; // the first parameter of a message
using LParam = std::int32_t; // the second
using MessageResult = std::int32_t; // what a sent message answers

// The first user message; the system's own messages are kUserMessage + n.
constexpr std::uint32_t kUserMessage = 0x0400;

// A first parameter read as the signed value the sender meant (0xFFFF is -1).
constexpr std::int16_t SignedParam(WParam first)
{
    return static_cast<std::int16_t>(first);
}

class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~Window() override;

    // Puts the message at the end of the queue and returns at once; the handler runs when the
    // event loop comes to it. A posted drop-files message that is never delivered (its window
    // went first) frees its drop block, so no block is lost.
    void PostMessage(std::uint32_t message, WParam first = 0, LParam second = 0);

    // Runs the handler now and returns what it answers.
    MessageResult SendMessage(std::uint32_t message, WParam first = 0, LParam second = 0);

    // What a drag source does on release over this window: builds the drop block of
    // folder + "\" + name for every name, with the drop point in this window's client
    // coordinates (flagged when it lies outside the client area), and posts the drop-files
    // message with it. Returns false, posting nothing, when the block cannot be had.
    bool PostDropFiles(
        QPoint screen, std::string_view folder, const std::vector<std::string>& names);

    // Starts timer `id`, ticking every `milliseconds` (at least 1); starting an id that runs
    // already gives it the new interval. Returns false for a negative interval.
    bool SetTimer(unsigned id, int milliseconds);
    // Stops timer `id`. Returns false when it was not running.
    bool KillTimer(unsigned id);
    bool HasTimer(unsigned id) const;

    // The flag "accepts dropped files" (the old extended style bit 0x10). While it is set,
    // files dragged here from other programs are accepted and arrive as a drop-files message.
    void DragAcceptFiles(bool accept);
    bool AcceptsDroppedFiles() const { return acceptsFiles_; }

    // The client area, (0, 0) to its width and height.
    Rect ClientRect() const;
    // Marks all or part of the client area for painting at the next pass of the event loop;
    // UpdateWindow paints what is marked at once.
    void Invalidate();
    void Invalidate(const Rect& rect);
    void UpdateWindow();

    // Sizes a top-level window `width` x `height`, or smaller where the available area of its
    // screen (the desktop without its panels, in the units of a scaled screen) is smaller, with
    // room left for the frame that the window manager draws around it.
    void ResizeWithinScreen(int width, int height);

    // Shows a top-level window above the others and paints it, with everything it holds, before
    // returning, as the old platform painted a window when it was shown. Under a window manager
    // a new window can be drawn on only once the manager has put it on the screen, so this waits
    // for that, at most `wait`, letting through no input meanwhile.
    void ShowAndPaint(std::chrono::milliseconds wait = std::chrono::milliseconds(5000));

    // Keyboard focus.
    void TakeFocus();
    bool HasFocus() const;

    // The nearest enclosing system window (the old parent window), or nullptr.
    Window* ParentWindow() const;

    // Screen and client coordinates.
    QPoint ScreenToClient(QPoint screen) const { return mapFromGlobal(screen); }
    QPoint ClientToScreen(QPoint client) const { return mapToGlobal(client); }
    bool InClientArea(QPoint screen) const { return rect().contains(ScreenToClient(screen)); }

    // Mouse capture: every mouse event goes to this window until ReleaseCapture, which also
    // ends a drag cursor set with SetCursor. On Wayland, which grabs the mouse for popups only,
    // the capture lasts while a button is held (the window system's own rule then).
    void SetCapture();
    static void ReleaseCapture();
    static Window* Capture();

    // The deepest visible system window under a screen point, or nullptr (over another
    // program's window or the desktop). Not on Wayland, whose windows all report 0,0.
    static Window* WindowAt(QPoint screen);

protected:
    // A user message (posted or sent) and any other message that has no handler of its own.
    // The default answers 0.
    virtual MessageResult OnMessage(std::uint32_t message, WParam first, LParam second);

    // Paints the part `dirty` of the client area through `dc` (which clips to it). The default
    // paints nothing.
    virtual void OnPaint(Dc& dc, const Rect& dirty);

    // Timer `id` ticked.
    virtual void OnTimer(unsigned id);

    // The drop-files message. The receiver owns the block and must release it; the default
    // releases it unread.
    virtual void OnDropFiles(MemoryHandle drop);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    MessageResult Dispatch(std::uint32_t message, WParam first, LParam second);
    bool TakesDrag(const QMimeData* mime) const;
    void DropOwnDrag(const OwnDragData& own, DropPoint point, QDropEvent* event);

    bool acceptsFiles_ = false;
    std::map<unsigned, int> timers_; // our number -> Qt's timer id
};

// Called before a drop from another program is posted, so that the application can record
// that the drop has no in-process source (its drag-source kind 0). Pass nullptr to remove it.
void SetForeignDropHook(std::function<void()> hook);

// Paints every shown top-level window, with everything it holds, once what a window just hidden
// covered is exposed. A modal window calls it when it has been hidden: the work that follows its
// answer can keep the event loop from repainting what it covered, which without a compositing
// manager shows the modal window's pixels meanwhile. Under a window manager the exposure comes
// once the manager has taken the hidden window's frame away; it is awaited for a moment at most,
// letting through no input.
void PaintShownWindows();

// The available areas of the screens on the desktop (without the panels and docks of the
// desktop), the primary screen's first; empty without screens.
std::vector<QRect> ScreenAreas();

// The cursor shown while a drag is tracked, wherever the pointer is, until RestoreCursor.
void SetCursor(const QCursor& cursor);
void RestoreCursor();

} // namespace platform
