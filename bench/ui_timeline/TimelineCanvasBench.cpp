// One pointer move over the timeline canvas holding 1000 removed ranges and 500 markers: the
// frame under the pointer, the edge hit test over every range and the cursor bookkeeping, with
// no repaint; beside a bare widget with mouse tracking receiving the same event.
#include <benchmark/benchmark.h>

#include <QMouseEvent>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "TimelineEditRecorder.h"
#include "ui/timeline/TimelineCanvas.h"
#include "ui/timeline/model/TimelineInteraction.h"

namespace velmorant {
namespace {

constexpr int64_t frames = 100000;

void sendMoves(benchmark::State& state, QWidget& widget) {
    // Two points a few frames apart, both off every edge: the hover frame changes on every event.
    QMouseEvent a(QEvent::MouseMove, QPointF(600.25, 60), widget.mapToGlobal(QPointF(600.25, 60)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QMouseEvent b(QEvent::MouseMove, QPointF(603.5, 60), widget.mapToGlobal(QPointF(603.5, 60)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    bool flip = false;
    for (auto _ : state) {
        QApplication::sendEvent(&widget, flip ? &a : &b);
        flip = !flip;
    }
}

void BM_TimelineCanvas_hover(benchmark::State& state) {
    test::offscreenApplication();
    auto model = test::makeState();
    model->engine.mutate([](EngineStatus& engine) {
        engine.hasFrames = true;
        engine.frameRate = FrameRate{1001, 60000};
    });
    ClocksSnapshot clocks = model->clocks.snapshot();
    clocks.liveFrame = frames;
    clocks.oldestFrame = 0;
    clocks.programFrame = 10;
    model->clocks.apply(clocks);
    model->delayEditsModel.timelineFollowsLive.set(false);
    model->delayEditsModel.timelineRightEdge.set(frames);
    model->delayEditsModel.timelineZoomSeconds.set(double(frames) * 1001 / 60000);
    test::mainExecutor().drain();

    TimelineInteraction interaction;
    test::TimelineEditRecorder target;
    target.program = 10;
    for (int64_t i = 0; i < 1000; ++i) target.removed.push_back({i * 100 + 40, i * 100 + 70});
    for (int64_t i = 0; i < 500; ++i) {
        ReplayMarker m;
        m.id = Uuid::random();
        m.frame = i * 200 + 7;
        target.markerList.push_back(m);
    }
    TimelineCanvas canvas(*model, interaction, TimelineFraming::live);
    canvas.setEditTarget(&target);
    canvas.resize(1920, 190);
    canvas.show();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    const int64_t paints = canvas.paintCount();
    sendMoves(state, canvas);
    QApplication::processEvents();
    state.counters["paints"] = double(canvas.paintCount() - paints);
}

void BM_TimelineCanvas_hoverBareWidget(benchmark::State& state) {
    test::offscreenApplication();
    QWidget widget;
    widget.setMouseTracking(true);
    widget.resize(1920, 190);
    widget.show();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    sendMoves(state, widget);
}

BENCHMARK(BM_TimelineCanvas_hover)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimelineCanvas_hoverBareWidget)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
