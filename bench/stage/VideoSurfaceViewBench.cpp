// The main thread's cost of the pictures it shows. A monitor: one refresh of a video surface
// with a new 1080p picture (ask its worker, wait, take the finished image, repaint), beside the
// same drawing (convert, scale-fit) done on the calling thread as the main thread once did it.
// An input tile: one refresh with a new 1080p picture, converting only the pixels the tile shows,
// beside converting the whole picture. QPainter drawing an already converted picture, and a
// refresh that finds nothing new. Pictures are v210, as cards deliver them. The CPU column is
// the calling (main) thread's time; the worker's is not in it. Offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "base/V210.h"
#include "program/VideoRenderer.h"
#include "ui/stage/MonitorPictureWorker.h"
#include "ui/stage/VideoSurfaceView.h"
#include "ui/tiles/StoreVideoSurface.h"
#include "OffscreenApplication.h"
#include "VideoPictures.h"

namespace velmorant {
namespace {

// Runs the event loop until `done`, sleeping while no event comes (the worker posts one when it
// finishes); false after 10 000 events without it.
template <typename Done>
bool waitFor(Done done) {
    for (int i = 0; i < 10000 && !done(); ++i) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// A 1080p v210 picture of one colour, at 59.94.
DisplayFrame v210Frame(uint8_t y) {
    DisplayFrame frame = test::flatUYVYFrame(1920, 1080, y, 128, 128);
    auto v210 = PixelBuffer::create(PixelFormat::v210, 1920, 1080);
    for (int row = 0; row < 1080; ++row)
        v210::packRow2vuy(frame.pixelBuffer->data() + row * frame.pixelBuffer->stride(), 1920,
                          v210->data() + row * v210->stride());
    frame.pixelBuffer = v210;
    frame.format.pixelFormat = CapturePixelFormat::yuv422_10bit;
    return frame;
}

void BM_VideoSurfaceView_NewPicture_1080p(benchmark::State& state) {
    test::offscreenApplication();
    VideoFrameStore store;
    VideoSurfaceView view;
    view.pausesWhenOccluded = false;
    view.setStore(&store);
    view.resize(int(state.range(0)), int(state.range(1)));
    const DisplayFrame frames[2] = {v210Frame(235), v210Frame(126)};
    QImage target(view.size(), QImage::Format_RGB32);
    size_t n = 0;
    for (auto _ : state) {
        const uint64_t shown = view.picturesShown();
        store.publish(frames[n++ % 2]);
        view.tick();
        if (!waitFor([&] { return view.picturesShown() != shown; })) state.SkipWithError("nothing drawn");
        view.render(&target);  // the repaint the finished picture asked for
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MonitorPicture_OnTheCallingThread_1080p(benchmark::State& state) {
    test::offscreenApplication();
    const DisplayFrame frames[2] = {v210Frame(235), v210Frame(126)};
    VideoRenderer renderer;
    QImage spare;
    size_t n = 0;
    for (auto _ : state) {
        const uint64_t sequence = n;
        auto picture = MonitorPictureWorker::draw(
            {frames[n++ % 2], sequence, QSize(int(state.range(0)), int(state.range(1))), 1}, std::move(spare), renderer);
        spare = std::move(picture.image);
    }
}

void BM_InputTile_NewPicture_1080p(benchmark::State& state) {
    auto store = std::make_shared<VideoFrameStore>();
    StoreVideoSurface surface;
    surface.setStore(store);
    const DisplayFrame frames[2] = {v210Frame(235), v210Frame(126)};
    const QSize size(int(state.range(0)), int(state.range(1)));
    const size_t distinct = size_t(state.range(2));  // 1: the picture stays in the caches
    size_t n = 0;
    for (auto _ : state) {
        store->publish(frames[n++ % distinct]);
        if (!surface.refresh(size)) state.SkipWithError("nothing drawn");
    }
}

void BM_VideoRenderer_ConvertWhole_1080p(benchmark::State& state) {
    const DisplayFrame frame = v210Frame(235);
    VideoRenderer renderer;
    PixelBufferRef slot;
    for (auto _ : state) benchmark::DoNotOptimize(renderer.convert(frame, slot));
}

void BM_QPainter_DrawConvertedImage_1080p(benchmark::State& state) {
    test::offscreenApplication();
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QImage target(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(0, 0, 1920, 1080), picture);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_VideoSurfaceView_UnchangedRefresh(benchmark::State& state) {
    test::offscreenApplication();
    VideoFrameStore store;
    VideoSurfaceView view;
    view.pausesWhenOccluded = false;
    view.setStore(&store);
    view.resize(1920, 1080);
    store.publish(test::whiteFrame(1920, 1080));
    view.tick();
    waitFor([&] { return !view.isDrawing(); });
    for (auto _ : state) benchmark::DoNotOptimize(view.tick());
}

BENCHMARK(BM_VideoSurfaceView_NewPicture_1080p)->Args({1920, 1080})->Args({960, 540})->Args({640, 360})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonitorPicture_OnTheCallingThread_1080p)->Args({1920, 1080})->Args({960, 540})->Args({640, 360})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InputTile_NewPicture_1080p)->Args({240, 135, 2})->Args({320, 180, 2})->Args({240, 135, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VideoRenderer_ConvertWhole_1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter_DrawConvertedImage_1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VideoSurfaceView_UnchangedRefresh)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace velmorant
