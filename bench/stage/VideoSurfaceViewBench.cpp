// One refresh of a 1920 × 1080 video surface with a new 2vuy picture (convert, scale-fit into the
// drawable, repaint), beside QPainter drawing the already converted picture alone, and a refresh
// that finds nothing new. Offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "ui/stage/VideoSurfaceView.h"
#include "OffscreenApplication.h"
#include "VideoPictures.h"

namespace velmorant {
namespace {

void BM_VideoSurfaceView_NewPicture_1080p(benchmark::State& state) {
    test::offscreenApplication();
    VideoFrameStore store;
    VideoSurfaceView view;
    view.pausesWhenOccluded = false;
    view.setStore(&store);
    view.resize(1920, 1080);
    const DisplayFrame frames[2] = {test::whiteFrame(1920, 1080), test::greyFrame(1920, 1080)};
    QImage target(1920, 1080, QImage::Format_RGB32);
    size_t n = 0;
    for (auto _ : state) {
        store.publish(frames[n++ % 2]);
        if (!view.tick()) state.SkipWithError("nothing drawn");
        view.render(&target);  // the repaint the tick asked for
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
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
    for (auto _ : state) benchmark::DoNotOptimize(view.tick());
}

BENCHMARK(BM_VideoSurfaceView_NewPicture_1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter_DrawConvertedImage_1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VideoSurfaceView_UnchangedRefresh)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace velmorant
