#include "platform/OwnDrag.h"

#include <QDrag>
#include <QGuiApplication>
#include <QPixmap>
#include <QWidget>
#include <utility>

namespace platform {

OwnDragData::OwnDragData(std::string folder, std::vector<std::string> names)
    : folder_(std::move(folder))
    , names_(std::move(names))
{
    QByteArray paths;
    for (const std::string& name : names_)
        paths += QByteArray::fromStdString(folder_ + "\\" + name + "\n");
    setData(kFormat, paths);
}

const OwnDragData* OwnDragOf(const QMimeData* mime)
{
    // Within the program Qt hands the target the very data the drag was started with; data from
    // another program is Qt's own offer of the bytes.
    return qobject_cast<const OwnDragData*>(mime);
}

OwnDropResult DragFiles(QWidget* source, std::string folder, std::vector<std::string> names,
    const QCursor& dropCursor, const QCursor& noDropCursor)
{
    // The window system's drag goes on from the press it gave: without a button held as it
    // reports the buttons (a press it never saw), there is no drag to go on with.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return OwnDropResult::Refused;
    auto* data = new OwnDragData(std::move(folder), std::move(names));
    QDrag drag(source);
    drag.setMimeData(data);
    if (!dropCursor.pixmap().isNull())
        drag.setDragCursor(dropCursor.pixmap(), Qt::CopyAction);
    if (!noDropCursor.pixmap().isNull())
        drag.setDragCursor(noDropCursor.pixmap(), Qt::IgnoreAction);
    drag.exec(Qt::CopyAction);
    return data->Result();
}

} // namespace platform
