// The media grid scrolled one row per frame: a 1,000-asset grid at 1200 × 800 whose thumbnails
// are all in the cache already, each step a scroll and a synchronous repaint offscreen, beside a
// bare widget drawing the same visible thumbnails with QPainter::drawImage. The counter
// "main_thread_decodes" must stay 0: painting only looks pictures up.
#include <benchmark/benchmark.h>

#include <atomic>
#include <future>

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QThread>

#include "AppTestSupport.h"
#include "media/ThumbnailImageCache.h"
#include "ui/mediaviews/MediaBrowser.h"
#include "ui/mediaviews/MediaGridKeys.h"
#include "ui/mediaviews/model/MediaPoolModel.h"
#include "ui/mediaviews/model/MediaWorkspaceState.h"
#include "ui/mediaviews/model/MediaBrowserRules.h"

namespace velmorant {
namespace {

constexpr int assetCount = 1000;
constexpr int pictureWidth = 320, pictureHeight = 180;

struct Bench {
    int argc = 1;
    char name[6] = "bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    std::atomic<int> decodes{0};
    std::atomic<int> mainThreadDecodes{0};
    std::unique_ptr<ThumbnailImageCache> cache;
    std::unique_ptr<AppState> model;
    std::vector<MediaAsset> assets;

    Bench() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        cache = std::make_unique<ThumbnailImageCache>(
            size_t(512) << 20, [this](const std::filesystem::path& file, int) -> PixelBufferRef {
                ++decodes;
                if (QThread::currentThread() == app->thread()) ++mainThreadDecodes;
                auto picture = PixelBuffer::create(PixelFormat::bgra, pictureWidth, pictureHeight);
                std::fill_n(picture->data(), picture->stride() * pictureHeight,
                            uint8_t(std::hash<std::string>{}(file.string()) & 0xFF));
                return picture;
            });
        model = test::makeState();
        std::vector<std::future<ThumbnailImageCache::Image>> warm;
        for (int i = 0; i < assetCount; ++i) {
            MediaAsset asset;
            asset.name = "Clip " + std::to_string(i);
            asset.width = 1920;
            asset.height = 1080;
            asset.frameRate = 59.94;
            asset.duration = 12.5 + i;
            asset.thumbnailURL = "/bench/thumbnails/" + std::to_string(i) + ".jpg";
            warm.push_back(cache->image(*asset.thumbnailURL, MediaPoolModel::thumbnailPixelSize));
            assets.push_back(std::move(asset));
        }
        for (auto& picture : warm) picture.get();
    }
};

Bench& bench() {
    // Never destroyed: the application object must outlive every static of Qt's.
    static Bench* const instance = new Bench;
    return *instance;
}

/// Scrolls `scrollBar` one `step` on, back to the top at the end.
void nextRow(QScrollBar& scrollBar, int step) {
    const int next = scrollBar.value() + step;
    scrollBar.setValue(next > scrollBar.maximum() ? 0 : next);
}

void BM_MediaBrowser_ScrollGrid1000(benchmark::State& state) {
    Bench& b = bench();
    MediaWorkspaceState pane(*b.model, false);
    MediaGridKeys keys;
    MediaBrowser browser(pane, false, *b.cache, keys);
    MediaBrowser::Inputs inputs;
    inputs.assets = b.assets;
    browser.setInputs(inputs);
    browser.resize(1200, 800);
    browser.show();
    QApplication::processEvents();
    QScrollBar& scrollBar = *browser.view()->verticalScrollBar();
    const int row = browser.view()->gridSize().height();
    // One pass over the whole grid first, so every visible row has met its thumbnails.
    for (int value = 0; value <= scrollBar.maximum(); value += row) {
        scrollBar.setValue(value);
        browser.view()->viewport()->repaint();
    }
    scrollBar.setValue(0);
    const int decodesBefore = b.decodes;
    for (auto _ : state) {
        nextRow(scrollBar, row);
        browser.view()->viewport()->repaint();
    }
    state.counters["columns"] = browser.columns();
    state.counters["decodes_during_run"] = b.decodes - decodesBefore;
    state.counters["main_thread_decodes"] = b.mainThreadDecodes.load();
}
BENCHMARK(BM_MediaBrowser_ScrollGrid1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// The peer: the same visible pictures in the same cells, drawn by a bare widget.
class BareThumbnails : public QWidget {
public:
    std::vector<QImage> pictures;
    QSize cell;
    int columns = 1;
    int offset = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const int firstRow = offset / cell.height();
        const int rows = height() / cell.height() + 2;
        for (int r = firstRow; r < firstRow + rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const size_t index = size_t(r * columns + c);
                if (index >= pictures.size()) return;
                const QRectF well(c * cell.width() + 12, r * cell.height() - offset + 12, cell.width() - 24,
                                  (cell.width() - 24) * 9.0 / 16);
                painter.drawImage(well, pictures[index]);
            }
    }
};

void BM_BareWidget_DrawVisibleThumbnails(benchmark::State& state) {
    Bench& b = bench();
    BareThumbnails bare;
    for (const auto& asset : b.assets) {
        const auto picture = b.cache->cachedImage(*asset.thumbnailURL, MediaPoolModel::thumbnailPixelSize);
        const QImage view(picture->data(), picture->width(), picture->height(), qsizetype(picture->stride()),
                          QImage::Format_ARGB32);
        bare.pictures.push_back(view.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // The grid's cells at 1200 points.
    bare.columns = MediaBrowserRules::columns(MediaPoolLayout::grid, 1200);
    bare.cell = MediaTileDelegate::cellSize(int(MediaBrowserRules::cellWidth(1200, bare.columns)));
    bare.resize(1200, 800);
    bare.show();
    QApplication::processEvents();
    const int rows = (assetCount + bare.columns - 1) / bare.columns;
    const int end = rows * bare.cell.height() - bare.height();
    for (auto _ : state) {
        bare.offset += bare.cell.height();
        if (bare.offset > end) bare.offset = 0;
        bare.repaint();
    }
}
BENCHMARK(BM_BareWidget_DrawVisibleThumbnails)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace velmorant
