#pragma once

// ListGeometry: where the cells of an owner-drawn list lie. Items run top to bottom through the
// visible rows of a column, then on into the next column to the right; the top item is the
// item in the top-left cell. A multi-column list scrolls by whole columns, so its top item is
// always the first item of a column; a single-column list scrolls by rows.
//
// Every function here is plain arithmetic on the sizes it is given, so the list recomputes the
// layout from its current client size whenever it needs one (on every size change and before
// every hit test).

#include "platform/Dc.h"

enum class ListLayout {
    MultiColumn, // columns of fixed width side by side, scrolled by columns
    SingleColumn, // one column as wide as the list, scrolled by rows
};

// The keys a list box acts on.
enum class ListKey { Up, Down, Left, Right, PageUp, PageDown, Home, End };

// What lies under a point of the client area.
struct ListHit {
    int index = -1; // the item index of the cell; -1 left of or above the list, or below the
                    // last whole row (the strip that holds no cell)
    int column = 0; // cell column and row
    int row = 0;
    int cellX = 0; // the point relative to the top-left corner of its cell
    int cellY = 0;
};

struct ListGeometry {
    ListLayout layout = ListLayout::MultiColumn;
    int columnWidth = 0;
    int itemHeight = 0;
    int clientWidth = 0;
    int clientHeight = 0;

    // Whole columns and rows that fit (client size / cell size, integer division); a
    // single-column list has one column whenever it is not empty.
    int VisibleColumns() const;
    int VisibleRows() const;

    // The width of one cell: the column width, or the client width for a single-column list.
    int CellWidth() const;

    // Columns that show at least part of a cell (the last may be cut off at the right edge).
    int PaintedColumns() const;

    // The cell under a client point. index = visible rows x column + top item + row. The index
    // may lie at or beyond the item count; callers compare it with the count.
    ListHit HitTest(int x, int y, int topItem) const;

    // The rectangle of the item's cell in client coordinates; empty when the item is not in a
    // painted cell for this top item.
    platform::Rect ItemRect(int index, int topItem) const;

    // The largest top item: for a single-column list the one that still fills the view, for a
    // multi-column list the start of the last item's column. NormalizeTop clamps `top` to
    // 0..that and puts it on a column start for a multi-column list.
    int MaxTopItem(int count) const;
    int NormalizeTop(int top, int count) const;

    // The top item that brings `index` into view with the least scrolling from `top`.
    int TopShowing(int index, int top, int count) const;

    // ScrollColumns and ScrollPages: the top item moved by steps x items per step. A result
    // below 0 becomes 0, one at or beyond the count becomes the last item; the list then
    // normalises it like any top item.
    int ScrolledTop(int top, int steps, int itemsPerStep, int count) const;

    // The caret a key moves to from `caret`, kept within 0..count-1 (-1 for an empty list).
    int KeyTarget(ListKey key, int caret, int count) const;
};
