#pragma once

// ListEnvironment: what an owner-drawn list takes from the application object: the colours it
// paints with, the file-type picture strip, the dialog-open flag that makes every list ignore
// presses, and the drag-source kind that a drag records for its drop target. The application
// gives every list one; tests give their own.

#include "model/DragSourceKind.h"
#include "platform/Dc.h"

namespace platform {
class Bitmap;
}

struct ListColours {
    platform::ColorRef background = 0xFFFFFF;
    platform::ColorRef text = 0x000000;
    platform::ColorRef file = 0x000000;
    platform::ColorRef readOnly = 0x000000;
    platform::ColorRef system = 0x000000;
    platform::ColorRef hidden = 0x000000;
    platform::ColorRef folder = 0x000000;
};

class ListEnvironment {
public:
    virtual ~ListEnvironment() = default;

    virtual ListColours Colours() const = 0;
    // The picture strip (bitmap 112), or nullptr while there is none.
    virtual platform::Bitmap* PictureStrip() const = 0;
    // 1 while a modal edit dialog or an in-process sample run is active.
    virtual int DialogOpen() const = 0;
    virtual void SetDragSource(DragSourceKind kind) = 0;
    virtual DragSourceKind DragSource() const = 0;
};

// A plain environment holding its values: the default of a list that was given none, and the
// stand-in of tests.
class SimpleListEnvironment : public ListEnvironment {
public:
    ListColours Colours() const override { return colours; }
    platform::Bitmap* PictureStrip() const override { return strip; }
    int DialogOpen() const override { return dialogOpen; }
    void SetDragSource(DragSourceKind kind) override { dragSource = kind; }
    DragSourceKind DragSource() const override { return dragSource; }

    ListColours colours;
    platform::Bitmap* strip = nullptr;
    int dialogOpen = 0;
    DragSourceKind dragSource = DragSourceKind::None;
};
