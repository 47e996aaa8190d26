#pragma once

// WindowRegistry: the top-level windows of our programs, as the old platform's window list let
// one program see another's. A program publishes its top-level windows; any of our programs of
// the same user can then walk them in Z order, find the window of a process it started, read
// and set its caption, move and show it, fetch its client pixels and send it a close request
// that returns when the window has handled it.
//
// Each published window listens on a Unix socket in the user's registry folder:
// "$XDG_RUNTIME_DIR/korva" when the runtime folder is the user's own and private, else
// "/tmp/korva-<uid>". The folder is made with mode 0700 and used only while it is a real folder
// (no link) owned by the user with no access for group or others; otherwise the registry is
// unavailable: nothing is published and walks find nothing. A socket is named
// "<pid>-<serial>" and is trusted only when the socket file belongs to the user and the process
// listening on it is that pid of the same user (the kernel's peer credentials). A socket dies
// with its process, so the entry of a process that ended, even one whose pid now belongs to
// another process, never answers as a live window; walks remove such stale sockets. The
// listening side refuses connections of other users as well.
//
// Requests are answered by the window's own event loop: a program answers while it runs its
// event loop (also in a modal dialog), and a request waits for it up to a few seconds (a close
// request longer), after which the window counts as not answering. The windows of the calling
// process are handled directly, never through their sockets.
//
// A program publishes with one call in its main, PublishTopLevelWindows(): from then on each
// top-level platform::Window other than a dialog is published when it is first shown, and
// withdrawn when it is destroyed or closed by a close request (a window hidden by other means
// stays published, as a hidden window stayed in the old window list, and its process's end
// takes its socket with it). Publish() adds any other top-level widget, such as a plain Qt
// program's window. Z order is the registry's own: windows that stay on top first, then the
// window shown, raised or activated last first.

#include "platform/Dc.h"

#include <QImage>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

class QWidget;

namespace platform {

// One published window: the process that published it and its number within that process.
struct WindowId {
    pid_t process = 0;
    std::uint32_t serial = 0;

    explicit operator bool() const { return process != 0; }
    bool operator==(const WindowId&) const = default;
};

// What a walk reports of a window, as it was at the time of the walk.
struct PublishedWindow {
    WindowId id;
    std::string caption; // cp932
    Rect frame; // the whole window, screen coordinates
    Rect client; // the client area, screen coordinates
    bool visible = false;
    bool topMost = false;
};

// How ShowWindow shows a window.
enum class ShowCommand { Hide, Show };

// The native registry folder of this user (made when it is missing), or nothing when no folder
// passes the checks above.
std::optional<std::string> RegistryFolder();

// Publishes every top-level platform::Window of this program that is not a dialog, from now on
// (call once in main, after the application object exists).
void PublishTopLevelWindows();

// Publishes the top-level widget `window` until it is closed or destroyed. Returns its id, or
// an empty id when the registry is unavailable or `window` is no top-level widget. Publishing
// a window twice gives the same id.
WindowId Publish(QWidget* window);
// Withdraws a published window (nothing happens for one that is not published).
void Withdraw(QWidget* window);

// The id of a window of this process, or an empty id when it is not published.
WindowId IdOfWindow(QWidget* window);

// Every live published window of this user, first in Z order first.
std::vector<PublishedWindow> TopLevelWindows();

// The first window in Z order that `process` published. With `wait`, a process that has not
// published a window yet (one just started) is looked for again until the time is up.
std::optional<PublishedWindow> FindWindowOfProcess(
    pid_t process, std::chrono::milliseconds wait = std::chrono::milliseconds(0));

// The same for an instance that StartProgram returned; nothing when the instance runs no more.
std::optional<PublishedWindow> FindWindowOfInstance(
    unsigned instance, std::chrono::milliseconds wait = std::chrono::milliseconds(0));

// Whether the window still exists and answers.
bool IsWindow(WindowId window);

// The window's caption (cp932), or nothing when the window is gone.
std::optional<std::string> WindowCaption(WindowId window);
// Sets the caption. Returns false when the window is gone.
bool SetWindowCaption(WindowId window, std::string_view cp932Caption);

// Moves the window so that its frame's top-left corner lies at (x, y), keeping its size.
bool MoveWindow(WindowId window, int x, int y);
bool ShowWindow(WindowId window, ShowCommand command);

// Sends the window a close request and returns when it was handled: true when the window
// closed, false when it refused or was gone.
bool CloseWindow(WindowId window);

// The pixels of the window's client area as the window paints them (for screen copies where
// the screen cannot be read), or nothing when the window is gone.
std::optional<QImage> WindowClientPixels(WindowId window);

} // namespace platform
