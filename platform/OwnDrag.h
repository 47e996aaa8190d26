#pragma once

// OwnDrag: a drag of this program's own carried by the window system's drag and drop. Where the
// window system keeps the places of windows to itself (Wayland), the window under the pointer
// cannot be found from a screen point, and while the button is held every pointer event goes to
// the window it was pressed in; the window system's drag is then the one way to learn where the
// button is let go. The window there, when it accepts dropped files, posts itself the drop-files
// message of the folder and names with the drop point in its client coordinates, as a release
// over it posts it on X11.

#include <QCursor>
#include <QMimeData>
#include <string>
#include <vector>

class QWidget;

namespace platform {

enum class OwnDropResult {
    Posted, // a window took the drop and posted itself the message
    Refused, // let go over no window that accepts dropped files
    NoMemory, // the drop block could not be had
};

// The data of such a drag: it is taken only within the program that started it (a drag of
// another program arrives as other data, even from another copy of this one).
class OwnDragData : public QMimeData {
    Q_OBJECT
public:
    // The paths, folder + "\" + name each, as cp932 lines.
    static constexpr const char* kFormat = "application/x-korva-drop-files";

    OwnDragData(std::string folder, std::vector<std::string> names);

    const std::string& Folder() const { return folder_; }
    const std::vector<std::string>& Names() const { return names_; }

    OwnDropResult Result() const { return result_; }
    void SetResult(OwnDropResult result) const { result_ = result; }

private:
    std::string folder_;
    std::vector<std::string> names_;
    mutable OwnDropResult result_ = OwnDropResult::Refused;
};

// The drag's data when `mime` is such a drag of this program, otherwise nullptr.
const OwnDragData* OwnDragOf(const QMimeData* mime);

// Carries folder + names from `source` until the button is let go and returns what came of it.
// The pointer shows `dropCursor` where a window takes the drop, `noDropCursor` elsewhere. Refused
// at once unless the window system reports the left button held.
OwnDropResult DragFiles(QWidget* source, std::string folder, std::vector<std::string> names,
    const QCursor& dropCursor, const QCursor& noDropCursor);

} // namespace platform
