#pragma once

// ListStyle: how an owner-drawn list paints and drags, given once when the list is made. The
// content of each item is painted by the drawing style, its frame by the frame style; the
// values are those of the list's painting rules (the file list of a pane: file rows framed as
// rows, drawn with the selection and the caret, dragging files).

#include "model/DragSourceKind.h"
#include "platform/Dc.h"

// What the content of an item is painted as.
enum class DrawingStyle {
    FileRow = 0, // a file-list line: small type icon and the entry text in attribute colours
    FileCell = 1, // a picture-mode cell: sample or type picture above the name
    ProgramItem = 2, // a program entry: its title
    TextButton = 3, // the item text in the text colour
    None = 4, // no content; the folder tree paints its entries itself
    DriveButton = 5, // a drive picture and the drive letter
    NavigationButton = 6, // an arrow picture
    CommandButton = 7, // a command picture and the command's caption
};

// What frames an item, drawn after its content on every paint request.
enum class FrameStyle {
    None = 0,
    Bevel = 1, // buttons, popups, program lists: the caret item pressed, the others raised
    FileCell = 3, // sunken picture and name areas, the icon square red when selected
    FileRow = 4, // outlines of the row (yellow for the caret) and of its icon (red if selected)
};

// What the paint state of an item tells apart.
enum class FocusTracking {
    CaretOnly, // single-choice lists: only the caret (the current item) is marked
    SelectionAndCaret, // the file list: the selection and the caret, each on its own
};

// Built with designated initialisers; a field left out takes the default of most lists.
struct ListStyle {
    DrawingStyle drawing = DrawingStyle::TextButton;
    FrameStyle frame = FrameStyle::None;
    FocusTracking focus = FocusTracking::CaretOnly;
    DragSourceKind drag = DragSourceKind::None; // None: the list starts no drag
    platform::Size cell {}; // column width x item height
    platform::Point inset { -3, -3 }; // added to an item rectangle before its frame is drawn
};
