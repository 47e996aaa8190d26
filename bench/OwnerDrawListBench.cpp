// The owner-drawn list with 100,000 file rows: filling it, repainting a full visible page, and
// scrolling by a column with the repaint that follows. Painting must cost one page, not one
// list.
#include "model/FileEntry.h"
#include "panes/FilePane.h"
#include "panes/OwnerDrawList.h"
#include "platform/Bitmap.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

constexpr int kRows = 100000;

std::vector<std::string> FileRows()
{
    std::vector<std::string> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        EntrySource source;
        source.name = "F" + std::to_string(i) + (i % 3 == 0 ? ".BMP" : ".TXT");
        source.attributes = i % 7 == 0 ? 0x21 : 0x20;
        source.size = static_cast<std::uint64_t>(i) * 37;
        rows.push_back(MakeEntry(source));
    }
    return rows;
}

const std::vector<std::string>& Rows()
{
    static const std::vector<std::string> rows = FileRows();
    return rows;
}

std::unique_ptr<platform::Bitmap> Strip()
{
    auto strip = platform::Bitmap::Create(900, 60, 1, 32);
    strip->Image().fill(qRgb(90, 120, 150));
    return strip;
}

void BM_Add100000Lines(benchmark::State& state)
{
    for (auto _ : state) {
        TestEnvironment environment;
        OwnerDrawList list(environment, kFileListStyle);
        list.Create(nullptr, 300, ListVariant::MultipleSelection);
        for (const std::string& row : Rows())
            list.Add(row);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Add100000Lines)->Unit(benchmark::kMillisecond);

// A pane-sized file list (640 x 480 of 160 x 25 rows: four columns of nineteen rows) in the
// middle of 100,000 rows.
struct PagedList {
    explicit PagedList(const ListStyle& style)
        : list(environment, style)
        , image(640, 480, QImage::Format_RGB32)
    {
        strip = Strip();
        environment.strip = strip.get();
        list.Create(nullptr, 300, ListVariant::MultipleSelection);
        list.resize(640, 480);
        list.SetGeometry(style.cell.cx, style.cell.cy);
        list.Data().SetItems(Rows());
        list.DataChanged();
        list.SetTopIndex(kRows / 2);
        for (int i = kRows / 2; i < kRows / 2 + 40; i += 3)
            list.SetSel(i);
    }

    TestEnvironment environment;
    std::unique_ptr<platform::Bitmap> strip;
    OwnerDrawList list;
    QImage image;
};

void BM_RepaintFullPage(benchmark::State& state)
{
    PagedList paged(kFileListStyle);
    for (auto _ : state)
        paged.list.render(&paged.image);
    state.counters["cells"] = paged.list.Geometry().VisibleRows() * 4;
}
BENCHMARK(BM_RepaintFullPage)->Unit(benchmark::kMicrosecond);

void BM_ScrollColumnAndRepaint(benchmark::State& state)
{
    PagedList paged(kFileListStyle);
    int direction = 1;
    for (auto _ : state) {
        const int before = paged.list.GetTopIndex();
        paged.list.ScrollColumns(direction);
        if (paged.list.GetTopIndex() == before)
            direction = -direction;
        paged.list.render(&paged.image);
    }
}
BENCHMARK(BM_ScrollColumnAndRepaint)->Unit(benchmark::kMicrosecond);

void BM_RepaintPicturePage(benchmark::State& state)
{
    // Picture mode 0: 160 x 120 cells, four columns of four rows.
    PagedList paged({
        .drawing = DrawingStyle::FileCell,
        .frame = FrameStyle::FileCell,
        .focus = FocusTracking::SelectionAndCaret,
        .drag = DragSourceKind::FileList,
        .cell = { 160, 120 },
    });
    for (auto _ : state)
        paged.list.render(&paged.image);
}
BENCHMARK(BM_RepaintPicturePage)->Unit(benchmark::kMicrosecond);

} // namespace
