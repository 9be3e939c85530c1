// The clips table scrolled one row per frame, offscreen: 2,000 clips whose thumbnails are all in
// the picture cache, the viewport drawn at once after each step. Beside it, a bare QTableView
// over a standard item model drawing the same cached pictures and texts; the clips table should
// stay within twice its time and under a quarter of a 60 Hz frame (4.2 ms) per scrolled frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include "OffscreenApplication.h"
#include "ui/playlists/ClipTable.h"
#include "ui/playlists/model/ClipTexts.h"
#include "ui/playlists/ClipThumbnail.h"

namespace velmorant {
namespace {

// Builds a list of made-up clips, fills the shared thumbnail cache with a picture for each, then
// times a scroll loop over a table showing them. Both benchmarks run the same steps in that order
// and end in the same scroll helper, so their times differ by model, delegate and table setup
// alone. The cache outlives a single benchmark; each one refills it under the same paths. No
// picture file is read, as the pictures are made in memory.
constexpr int clipCount = 2000;

// The number in each name makes the paths distinct, which matters because the thumbnail path is
// the cache key. Inputs repeat every four clips: clip 5 gets "Camera 2".
std::vector<ReplayClip> clips() {
    std::vector<ReplayClip> list;
    list.reserve(clipCount);
    for (int i = 0; i < clipCount; ++i) {
        ReplayClip clip;
        clip.id = Uuid::random();
        clip.name = "Clip " + std::to_string(i);
        clip.url = "/clips/Clip " + std::to_string(i) + ".mov";
        clip.thumbnailURL = "/clips/.thumbnails/Clip " + std::to_string(i) + ".jpg";
        clip.frameRate = FrameRate(1001, 30000);
        clip.format.width = 1920;
        clip.format.height = 1080;
        clip.outFrame = 299 + i;
        clip.byteSize = 100'000'000 + i;
        clip.sourceName = "Program";
        clip.inputName = "Camera " + std::to_string(i % 4 + 1);
        list.push_back(std::move(clip));
    }
    return list;
}

// Must run before anything looks a picture up. The limit is set first: at the default cost of one
// per insert, clipCount leaves room for every picture, so none is evicted while the rest go in.
// The cache takes ownership of each raw pointer.
void fillCache(const std::vector<ReplayClip>& list) {
    ClipThumbnails::cache().setMaxCost(clipCount);
    for (size_t i = 0; i < list.size(); ++i) {
        auto* picture = new QImage(320, 180, QImage::Format_ARGB32);
        picture->fill(QColor::fromHsv(int(i % 360), 200, 200));
        ClipThumbnails::cache().insert(QString::fromStdString(list[i].thumbnailURL->string()), picture);
    }
}

// Expects a table whose model is already filled and which scrolls per item, so that one scroll bar
// step is one row. The events are processed before timing, so the layout is done and the bar's
// maximum is known.
void scroll(benchmark::State& state, QTableView& table) {
    table.resize(900, 600);
    table.show();
    QApplication::processEvents();
    QScrollBar* bar = table.verticalScrollBar();
    for (auto _ : state) {
        // After the last position the bar jumps back to 0, so a run of any length keeps scrolling.
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 1);
        // repaint() draws before it returns, which puts the painting inside the timed loop without
        // a pass of the event loop.
        table.viewport()->repaint();
    }
}

void BM_ClipTable_Scroll2000(benchmark::State& state) {
    test::offscreenApplication();
    const auto list = clips();
    fillCache(list);
    QTableView table;
    ClipTableModel model(false);
    ClipTableDelegate delegate(&table, false);
    // The view owns neither model nor delegate; both live on this stack frame until scroll has
    // returned.
    table.setModel(&model);
    table.setItemDelegate(&delegate);
    table.setAlternatingRowColors(true);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.verticalHeader()->hide();
    // Fixed sections of one height spare the view from measuring rows, and both tables use the
    // same height, so each frame shows as many rows in one as in the other.
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(ClipTableDelegate::rowHeight);
    table.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    model.setClips(list);
    scroll(state, table);
}
BENCHMARK(BM_ClipTable_Scroll2000)->Unit(benchmark::kMillisecond);

void BM_BareTableView_Scroll2000(benchmark::State& state) {
    test::offscreenApplication();
    const auto list = clips();
    fillCache(list);
    QStandardItemModel model(clipCount, 8);
    for (int row = 0; row < clipCount; ++row) {
        const ReplayClip& clip = list[size_t(row)];
        auto* thumbnail = new QStandardItem;
        // Dereferenced without a check, so fillCache must have run. Scaling here, before timing,
        // leaves only drawing in the loop; 320 × 180 and 96 × 54 have the same shape, so the
        // result fills the whole box.
        thumbnail->setData(ClipThumbnails::cached(QString::fromStdString(clip.thumbnailURL->string()))
                               ->scaled(96, 54, Qt::KeepAspectRatio),
                           Qt::DecorationRole);
        model.setItem(row, 0, thumbnail);
        const std::string texts[] = {clip.name, "12:00:00", ClipTexts::duration(clip), ClipTexts::input(clip),
                                     "17/12/2026", ClipTexts::marker(clip), "100 MB"};
        // Column 0 holds the picture, so the seven texts are shifted by one: column 1 takes
        // texts[0] and column 7 takes texts[6]. The model owns the items.
        for (int column = 1; column < 8; ++column)
            model.setItem(row, column, new QStandardItem(QString::fromStdString(texts[column - 1])));
    }
    QTableView table;
    table.setModel(&model);
    table.setAlternatingRowColors(true);
    table.verticalHeader()->hide();
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(ClipTableDelegate::rowHeight);
    table.setIconSize(QSize(96, 54));
    table.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    scroll(state, table);
}
BENCHMARK(BM_BareTableView_Scroll2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant

