#include "panes/ListGeometry.h"

#include <algorithm>

int ListGeometry::VisibleColumns() const
{
    if (layout == ListLayout::SingleColumn)
        return clientWidth > 0 ? 1 : 0;
    return columnWidth > 0 ? std::max(clientWidth, 0) / columnWidth : 0;
}

int ListGeometry::VisibleRows() const
{
    return itemHeight > 0 ? std::max(clientHeight, 0) / itemHeight : 0;
}

int ListGeometry::CellWidth() const
{
    return layout == ListLayout::SingleColumn ? clientWidth : columnWidth;
}

int ListGeometry::PaintedColumns() const
{
    if (layout == ListLayout::SingleColumn)
        return VisibleColumns();
    if (columnWidth <= 0 || clientWidth <= 0)
        return 0;
    return (clientWidth + columnWidth - 1) / columnWidth;
}

ListHit ListGeometry::HitTest(int x, int y, int topItem) const
{
    ListHit hit;
    const int cellWidth = CellWidth();
    const int rows = VisibleRows();
    if (x < 0 || y < 0 || cellWidth <= 0 || itemHeight <= 0)
        return hit;
    hit.column = x / cellWidth;
    hit.row = y / itemHeight;
    hit.cellX = x % cellWidth;
    hit.cellY = y % itemHeight;
    // Below the last whole row there is no cell; by the bare formula a press there would land
    // on the first item of the next column.
    if (hit.row >= rows)
        return hit;
    hit.index = rows * hit.column + topItem + hit.row;
    return hit;
}

platform::Rect ListGeometry::ItemRect(int index, int topItem) const
{
    const int rows = VisibleRows();
    const int position = index - topItem;
    if (rows <= 0 || position < 0)
        return {};
    const int column = position / rows;
    const int row = position % rows;
    if (column >= PaintedColumns())
        return {};
    const int cellWidth = CellWidth();
    platform::Rect rect;
    rect.left = column * cellWidth;
    rect.top = row * itemHeight;
    rect.right = rect.left + cellWidth;
    rect.bottom = rect.top + itemHeight;
    return rect;
}

int ListGeometry::MaxTopItem(int count) const
{
    const int rows = VisibleRows();
    if (rows <= 0 || count <= 0)
        return 0;
    if (layout == ListLayout::SingleColumn)
        return std::max(count - rows, 0);
    // A multi-column list may scroll until the last item's column is the first one shown, so
    // that a page button or "last item to the top" brings exactly that part of the list to the
    // left edge, even when the view then shows empty columns after it.
    return (count - 1) / rows * rows;
}

int ListGeometry::NormalizeTop(int top, int count) const
{
    top = std::clamp(top, 0, MaxTopItem(count));
    const int rows = VisibleRows();
    if (layout == ListLayout::MultiColumn && rows > 0)
        top -= top % rows;
    return top;
}

int ListGeometry::TopShowing(int index, int top, int count) const
{
    top = NormalizeTop(top, count);
    const int rows = VisibleRows();
    if (rows <= 0 || index < 0 || index >= count)
        return top;
    if (layout == ListLayout::SingleColumn) {
        if (index < top)
            top = index;
        else if (index >= top + rows)
            top = index - rows + 1;
        return NormalizeTop(top, count);
    }
    const int column = index / rows;
    const int topColumn = top / rows;
    const int columns = std::max(VisibleColumns(), 1);
    if (column < topColumn)
        top = column * rows;
    else if (column >= topColumn + columns)
        top = (column - columns + 1) * rows;
    return NormalizeTop(top, count);
}

int ListGeometry::ScrolledTop(int top, int steps, int itemsPerStep, int count) const
{
    if (count <= 0)
        return 0;
    long long moved = static_cast<long long>(top) + static_cast<long long>(steps) * itemsPerStep;
    moved = std::clamp<long long>(moved, 0, count - 1);
    return NormalizeTop(static_cast<int>(moved), count);
}

int ListGeometry::KeyTarget(ListKey key, int caret, int count) const
{
    if (count <= 0)
        return -1;
    caret = std::clamp(caret, 0, count - 1);
    const int rows = std::max(VisibleRows(), 1);
    const bool multi = layout == ListLayout::MultiColumn;
    const int page = multi ? rows * std::max(VisibleColumns(), 1) : std::max(rows - 1, 1);
    int target = caret;
    switch (key) {
    case ListKey::Up:
        target = caret - 1;
        break;
    case ListKey::Down:
        target = caret + 1;
        break;
    case ListKey::Left:
        // A multi-column list steps a column back, and stays where no column lies before.
        if (!multi)
            target = caret - 1;
        else if (caret >= rows)
            target = caret - rows;
        break;
    case ListKey::Right:
        if (!multi)
            target = caret + 1;
        else if (caret + rows < count)
            target = caret + rows;
        break;
    case ListKey::PageUp:
        target = caret - page;
        break;
    case ListKey::PageDown:
        target = caret + page;
        break;
    case ListKey::Home:
        target = 0;
        break;
    case ListKey::End:
        target = count - 1;
        break;
    }
    return std::clamp(target, 0, count - 1);
}
