// One input tile's picture per display refresh: a 213 × 120 tile (the large tile size) drawing a
// new 1920 × 1080 BGRA picture from its store and painting, beside the floors in the same
// program: QPainter::drawImage of the picture into a bare widget of the tile's size, a plain
// QImage::scaled, and a memcpy of the tile's pixels. The tile's counter "allocations" is the heap
// allocations of one refresh after the first (the scaled picture is kept). Offscreen.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "AllocationCounter.h"
#include "OffscreenApplication.h"
#include "base/PixelBuffer.h"
#include "capture/DisplayFrame.h"
#include "capture/FrameRate.h"
#include "ui/tiles/InputTile.h"

namespace velmorant {
namespace {

constexpr int tileWidth = 213, tileHeight = 120;

DisplayFrame bgraPicture() {
    auto buffer = PixelBuffer::create(PixelFormat::bgra, 1920, 1080);
    for (int row = 0; row < 1080; ++row) std::memset(buffer->data() + row * buffer->stride(), row % 251, buffer->stride());
    DisplayFrame frame;
    frame.pixelBuffer = buffer;
    frame.format.width = 1920;
    frame.format.height = 1080;
    frame.format.frameRate = FrameRate::fromFps(59.94);
    return frame;
}

QImage wrapped(const DisplayFrame& frame) {
    const auto& buffer = frame.pixelBuffer;
    return QImage(buffer->data(), buffer->width(), buffer->height(), qsizetype(buffer->stride()), QImage::Format_RGB32);
}

void BM_InputTile_Paint(benchmark::State& state) {
    test::offscreenApplication();
    const DisplayFrame picture = bgraPicture();
    auto store = std::make_shared<VideoFrameStore>();
    InputTile tile({});
    InputTileValues values;
    values.facts.input.number = 2;
    values.facts.input.name = "Wide";
    values.facts.hasStore = values.facts.hasSignal = values.facts.recording = true;
    values.store = store;
    values.maxWidth = tileWidth;
    tile.setValues(values);
    tile.resize(tileWidth, tileHeight);
    QImage target(tileWidth, tileHeight, QImage::Format_ARGB32_Premultiplied);
    auto refresh = [&] {
        store->publish(picture);  // a new picture each refresh, as a live input delivers
        tile.tick();
        tile.render(&target);
    };
    refresh();
    int64_t allocations = test::allocationsDuring([&] { store->publish(picture), tile.tick(); });
    const int part = int(state.range(0));
    for (auto _ : state) {
        if (part == 0) refresh();
        else if (part == 1) store->publish(picture), tile.tick();  // the picture drawn into the tile's image
        else tile.render(&target);                                 // the tile's paint alone
    }
    state.counters["allocations_in_draw"] = double(allocations);
    state.SetLabel(part == 0 ? "draw and paint" : part == 1 ? "draw" : "paint");
}

class BareWidget : public QWidget {
public:
    const QImage* picture = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(QRect(0, 0, width(), height()), *picture);
    }
};

void BM_BareWidget_DrawImage(benchmark::State& state) {
    test::offscreenApplication();
    const DisplayFrame picture = bgraPicture();
    const QImage source = wrapped(picture);
    BareWidget widget;
    widget.picture = &source;
    widget.resize(tileWidth, tileHeight);
    QImage target(tileWidth, tileHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) widget.render(&target);
}

void BM_QImage_Scaled(benchmark::State& state) {
    const DisplayFrame picture = bgraPicture();
    const QImage source = wrapped(picture);
    for (auto _ : state) benchmark::DoNotOptimize(source.scaled(tileWidth, tileHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void BM_Memcpy_TilePixels(benchmark::State& state) {
    std::vector<uint8_t> from(size_t(tileWidth) * tileHeight * 4, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
}

BENCHMARK(BM_InputTile_Paint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareWidget_DrawImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QImage_Scaled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy_TilePixels)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
