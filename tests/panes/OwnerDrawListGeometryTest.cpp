// The cell layout of the owner-drawn list: hit tests, cell rectangles, scrolling and keys, on
// the arithmetic alone (the widget tests drive the same rules through mouse and keys).
#include "panes/ListGeometry.h"

#include <gtest/gtest.h>

namespace {

// A file list in a text mode: 160 x 25 cells in a 500 x 110 client area holds three whole
// columns (and a fourth cut off) of four whole rows, with a 10-pixel strip below.
ListGeometry FileRows()
{
    ListGeometry g;
    g.columnWidth = 160;
    g.itemHeight = 25;
    g.clientWidth = 500;
    g.clientHeight = 110;
    return g;
}

TEST(ListGeometryTest, VisibleColumnsAndRowsAreWholeCells)
{
    struct Case {
        ListLayout layout;
        int columnWidth, itemHeight, width, height;
        int columns, rows, painted;
    };
    const Case cases[] = {
        { ListLayout::MultiColumn, 160, 25, 500, 110, 3, 4, 4 },
        { ListLayout::MultiColumn, 160, 25, 480, 100, 3, 4, 3 },
        { ListLayout::MultiColumn, 160, 25, 159, 24, 0, 0, 1 },
        { ListLayout::MultiColumn, 0, 0, 500, 110, 0, 0, 0 }, // not yet given a geometry
        { ListLayout::SingleColumn, 150, 25, 133, 110, 1, 4, 1 },
        { ListLayout::SingleColumn, 150, 25, 0, 110, 0, 4, 0 },
    };
    for (const Case& c : cases) {
        ListGeometry g { c.layout, c.columnWidth, c.itemHeight, c.width, c.height };
        EXPECT_EQ(g.VisibleColumns(), c.columns) << c.width << "x" << c.height;
        EXPECT_EQ(g.VisibleRows(), c.rows) << c.width << "x" << c.height;
        EXPECT_EQ(g.PaintedColumns(), c.painted) << c.width << "x" << c.height;
    }
}

TEST(ListGeometryTest, HitTestGivesIndexAndPositionInCell)
{
    struct Case {
        int x, y, top;
        int index, cellX, cellY;
    };
    const Case cases[] = {
        { 0, 0, 0, 0, 0, 0 }, { 19, 24, 0, 0, 19, 24 }, { 10, 26, 0, 1, 10, 1 },
        { 161, 0, 0, 4, 1, 0 }, // second column starts after four rows
        { 330, 80, 0, 11, 10, 5 }, // third column, fourth row
        { 490, 0, 0, 12, 10, 0 }, // the column cut off at the right edge
        { 161, 0, 8, 12, 1, 0 }, // scrolled two columns on
        { -1, 10, 0, -1, 0, 0 }, // left of the list
        { 10, -1, 0, -1, 0, 0 }, // above it
        { 10, 100, 0, -1, 10, 0 }, // the strip below the last whole row holds no cell
        { 170, 105, 0, -1, 10, 5 }, // also in the second column
    };
    const ListGeometry g = FileRows();
    for (const Case& c : cases) {
        const ListHit hit = g.HitTest(c.x, c.y, c.top);
        EXPECT_EQ(hit.index, c.index) << "(" << c.x << ", " << c.y << ") top " << c.top;
        if (hit.index >= 0) {
            EXPECT_EQ(hit.cellX, c.cellX) << "(" << c.x << ", " << c.y << ")";
            EXPECT_EQ(hit.cellY, c.cellY) << "(" << c.x << ", " << c.y << ")";
        }
    }
}

TEST(ListGeometryTest, EveryPaintedCellHitsItsOwnItem)
{
    for (ListLayout layout : { ListLayout::MultiColumn, ListLayout::SingleColumn }) {
        ListGeometry g = FileRows();
        g.layout = layout;
        for (int top : { 0, 4, 8 }) {
            int painted = 0;
            for (int index = 0; index < 40; ++index) {
                const platform::Rect r = g.ItemRect(index, top);
                if (r.IsEmpty())
                    continue;
                ++painted;
                EXPECT_EQ(g.HitTest(r.left, r.top, top).index, index) << "top " << top;
                EXPECT_EQ(g.HitTest(r.right - 1, r.bottom - 1, top).index, index) << "top " << top;
            }
            EXPECT_EQ(painted, layout == ListLayout::MultiColumn ? 16 : 4) << "top " << top;
        }
    }
    EXPECT_TRUE(FileRows().ItemRect(3, 4).IsEmpty()); // above the top item
}

TEST(ListGeometryTest, TopItemStaysOnAColumnStartUpToTheLastItemsColumn)
{
    const ListGeometry g = FileRows(); // 3 whole columns of 4 rows
    EXPECT_EQ(g.MaxTopItem(30), 28); // the eighth column, holding items 28 and 29
    EXPECT_EQ(g.MaxTopItem(12), 8);
    EXPECT_EQ(g.MaxTopItem(13), 12);
    EXPECT_EQ(g.MaxTopItem(1), 0);
    EXPECT_EQ(g.NormalizeTop(7, 30), 4);
    EXPECT_EQ(g.NormalizeTop(29, 30), 28);
    EXPECT_EQ(g.NormalizeTop(-5, 30), 0);

    ListGeometry single = g;
    single.layout = ListLayout::SingleColumn;
    EXPECT_EQ(single.MaxTopItem(30), 26);
    EXPECT_EQ(single.NormalizeTop(7, 30), 7);
}

TEST(ListGeometryTest, ScrollingByColumnsAndPagesStopsAtBothEnds)
{
    const ListGeometry g = FileRows();
    const int rows = g.VisibleRows();
    const int page = rows * g.VisibleColumns();
    EXPECT_EQ(g.ScrolledTop(0, 1, rows, 30), 4);
    EXPECT_EQ(g.ScrolledTop(4, -1, rows, 30), 0);
    EXPECT_EQ(g.ScrolledTop(4, -3, rows, 30), 0); // below 0 becomes 0
    EXPECT_EQ(g.ScrolledTop(8, 1, page, 30), 20);
    EXPECT_EQ(g.ScrolledTop(20, 5, page, 30), 28); // beyond the count: the last item's column
    EXPECT_EQ(g.ScrolledTop(0, 3, rows, 10), 8); // even when everything fits
    EXPECT_EQ(g.ScrolledTop(0, 1, rows, 0), 0);
}

TEST(ListGeometryTest, ScrollIntoViewMovesTheLeastColumns)
{
    const ListGeometry g = FileRows();
    EXPECT_EQ(g.TopShowing(5, 0, 30), 0); // already shown
    EXPECT_EQ(g.TopShowing(12, 0, 30), 4); // one column on
    EXPECT_EQ(g.TopShowing(27, 0, 30), 16); // columns 4-6
    EXPECT_EQ(g.TopShowing(1, 16, 30), 0);
    EXPECT_EQ(g.TopShowing(9, 16, 30), 8);
}

TEST(ListGeometryTest, KeysMoveTheCaretAsAListBoxDoes)
{
    struct Case {
        ListLayout layout;
        ListKey key;
        int caret, target;
    };
    const Case cases[] = {
        { ListLayout::MultiColumn, ListKey::Down, 3, 4 },
        { ListLayout::MultiColumn, ListKey::Up, 0, 0 },
        { ListLayout::MultiColumn, ListKey::Right, 2, 6 },
        { ListLayout::MultiColumn, ListKey::Right, 27, 27 }, // no item a column on: stays
        { ListLayout::MultiColumn, ListKey::Left, 6, 2 },
        { ListLayout::MultiColumn, ListKey::Left, 2, 2 },
        { ListLayout::MultiColumn, ListKey::PageDown, 1, 13 }, // 3 columns of 4
        { ListLayout::MultiColumn, ListKey::PageDown, 25, 29 },
        { ListLayout::MultiColumn, ListKey::PageUp, 13, 1 },
        { ListLayout::MultiColumn, ListKey::Home, 13, 0 },
        { ListLayout::MultiColumn, ListKey::End, 3, 29 },
        { ListLayout::SingleColumn, ListKey::Right, 3, 4 },
        { ListLayout::SingleColumn, ListKey::Left, 3, 2 },
        { ListLayout::SingleColumn, ListKey::PageDown, 0, 3 },
        { ListLayout::SingleColumn, ListKey::PageUp, 2, 0 },
    };
    for (const Case& c : cases) {
        ListGeometry g = FileRows();
        g.layout = c.layout;
        EXPECT_EQ(g.KeyTarget(c.key, c.caret, 30), c.target)
            << "key " << static_cast<int>(c.key) << " from " << c.caret;
    }
    EXPECT_EQ(FileRows().KeyTarget(ListKey::Down, 0, 0), -1);
}

} // namespace
