// The editing timeline's drawing: one full redraw at 1920 × 190 of a one-hour 59.94 fps
// recording (100 removed ranges, cut points, 200 markers, 100 gap runs, thumbnails, waveforms),
// beside a bare fillRect of the same area, 22 drawImage calls and a memcpy of the image buffer
// as floors, and the same paint with its hatching stroked line by line instead of tiled; the
// redraw gate on a tick where nothing visible moved, beside comparing two copied signatures;
// and the label stage alone. Offscreen, on one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <QPainter>

#include "OffscreenApplication.h"
#include "WaveformFixture.h"
#include "delay/ProgramTimeline.h"
#include "recording/SignalGapStore.h"
#include "timeline/TimelineDataSource.h"
#include "ui/timeline/model/TimelineRenderer.h"
#include "ui/timeline/model/TimelineViewport.h"

namespace velmorant {
namespace {

const FrameRate ntsc60{1001, 60000};
constexpr int64_t hourFrames = 215784;  // one hour at 59.94
constexpr double width = 1920, height = 190;

ReplayMarker markerAt(int64_t frame) {
    ReplayMarker m;
    m.id = Uuid::random();
    m.frame = frame;
    m.category = MarkerCategory(frame % 7);
    m.colorHex = "#FFCC00";
    return m;
}

/// One hour recorded, edited and marked; the same for every benchmark.
struct Recording {
    std::shared_ptr<TimelineDataSource> data = std::make_shared<TimelineDataSource>(ntsc60);
    std::vector<ReplayMarker> markers;
    QImage thumbnail{85, 48, QImage::Format_ARGB32_Premultiplied};

    Recording() {
        data->timeline = std::make_shared<ProgramTimeline>(ntsc60);
        for (int i = 0; i < 100; ++i) {
            const int64_t at = 1000 + int64_t(i) * (hourFrames - 2000) / 100;
            data->timeline->apply({Uuid::random(), at, at + 90 + i, EditAction::remove(), "Bench", Date{}, i % 3 == 0});
            data->timeline->cut(at + 600);
        }
        // 100 runs without signal, each a few frames long.
        for (int64_t f = 0; f <= hourFrames; ++f) {
            const bool gap = f % (hourFrames / 100) < 5 && f > 10;
            data->gaps->record(f, !gap);
        }
        for (int64_t f = 0; f <= hourFrames; ++f)
            test::putLevel(*data->waveforms, ntsc60, f, float((f * 7919) % 1000) / 1000.0f);
        for (int i = 0; i < 200; ++i) markers.push_back(markerAt(500 + int64_t(i) * (hourFrames - 1000) / 200));
        thumbnail.fill(QColor(40, 120, 200));
    }

    static Recording& shared() {
        static Recording recording;
        return recording;
    }

    TimelineSceneInputs inputs() const {
        TimelineSceneInputs in;
        in.frameRate = ntsc60;
        in.liveFrame = hourFrames;
        in.availableRange = FrameRange{0, hourFrames};
        in.programFrame = hourFrames - 1800;
        in.onAir = true;
        in.markers = markers;
        in.selectedMarkerID = markers[190].id;
        in.seriesStart = Date{} + std::chrono::hours(24 * 365 * 50);
        in.data = data;
        return in;
    }
};

TimelineScene sceneFor(const TimelineSceneInputs& in, double windowSeconds) {
    const int64_t frames = ntsc60.frames(windowSeconds);
    return makeScene(in, FrameRange{hourFrames - frames, hourFrames + 60}, QSizeF(width, height),
                     TimelineLaneLayout(height, {false, false}));
}

QImage canvas(double dpr) {
    QImage image(int(width * dpr), int(height * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    return image;
}

void BM_TimelineRenderer_fullRedraw(benchmark::State& state) {
    test::offscreenApplication();
    const double windowSeconds = double(state.range(0));
    const double dpr = double(state.range(1));
    Recording& recording = Recording::shared();
    const TimelineScene scene = sceneFor(recording.inputs(), windowSeconds);
    TimelineDrawCache cache;
    const TimelineMeasure measure = fontMeasure();
    const QImage thumb = recording.thumbnail;
    const auto lookup = [&](int64_t frame, int64_t) { return TimelineThumb{thumb, uint64_t(frame % 64) + 1}; };
    QImage image = canvas(dpr);
    for (auto _ : state) {
        TimelineRenderer renderer(scene, cache, {true, false}, measure);
        renderer.setThumbnailLookup(lookup);
        const TimelineDrawList list = renderer.draw();
        QPainter painter(&image);
        paintTimeline(painter, list);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    // Where one paint's time goes: the three costliest operations, by kind and index.
    TimelineRenderer renderer(scene, cache, {true, false}, measure);
    renderer.setThumbnailLookup(lookup);
    const TimelineDrawList list = renderer.draw();
    std::vector<double> seconds;
    QPainter painter(&image);
    paintTimeline(painter, list, &seconds);
    painter.end();
    std::vector<size_t> order(seconds.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return seconds[a] > seconds[b]; });
    std::string costliest;
    for (size_t i = 0; i < std::min<size_t>(3, order.size()); ++i)
        costliest += " op" + std::to_string(order[i]) + "(kind " + std::to_string(int(list[order[i]].kind)) + " dash " +
                     std::to_string(int(list[order[i]].dash)) + " elements " +
                     std::to_string(list[order[i]].path ? list[order[i]].path->elementCount() : 0) + ")=" +
                     std::to_string(seconds[order[i]] * 1000).substr(0, 5) + "ms";
    state.SetLabel(std::to_string(int(windowSeconds)) + " s window, DPR " + std::to_string(int(dpr)) + costliest);
}
/// The same paint with the hatching stroked line by line under its clip instead of tiled.
void BM_TimelineRenderer_fullRedrawStrokedHatch(benchmark::State& state) {
    test::offscreenApplication();
    Recording& recording = Recording::shared();
    const TimelineScene scene = sceneFor(recording.inputs(), double(state.range(0)));
    TimelineDrawCache cache;
    const QImage thumb = recording.thumbnail;
    TimelineRenderer renderer(scene, cache, {true, false}, fontMeasure());
    renderer.setThumbnailLookup([&](int64_t frame, int64_t) { return TimelineThumb{thumb, uint64_t(frame % 64) + 1}; });
    TimelineDrawList tiled = renderer.draw(), stroked = tiled;
    for (TimelineDrawOp& op : stroked) op.hatch = false;
    const bool tile = state.range(2) != 0;
    QImage image = canvas(double(state.range(1)));
    for (auto _ : state) {
        QPainter painter(&image);
        paintTimeline(painter, tile ? tiled : stroked);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(tile ? "hatching tiled" : "hatching stroked");
}
BENCHMARK(BM_TimelineRenderer_fullRedrawStrokedHatch)
    ->Args({60, 2, 1})
    ->Args({60, 2, 0})
    ->Args({1800, 2, 1})
    ->Args({1800, 2, 0})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TimelineRenderer_fullRedraw)
    ->Args({60, 1})
    ->Args({60, 2})
    ->Args({1800, 1})
    ->Args({1800, 2})
    ->Unit(benchmark::kMillisecond);

/// The renderer's list alone, without painting: how much of a redraw is deciding what to draw.
void BM_TimelineRenderer_drawListOnly(benchmark::State& state) {
    test::offscreenApplication();
    Recording& recording = Recording::shared();
    const TimelineScene scene = sceneFor(recording.inputs(), double(state.range(0)));
    TimelineDrawCache cache;
    const TimelineMeasure measure = fontMeasure();
    const QImage thumb = recording.thumbnail;
    const auto lookup = [&](int64_t frame, int64_t) { return TimelineThumb{thumb, uint64_t(frame % 64) + 1}; };
    size_t ops = 0;
    for (auto _ : state) {
        TimelineRenderer renderer(scene, cache, {true, false}, measure);
        renderer.setThumbnailLookup(lookup);
        const TimelineDrawList list = renderer.draw();
        ops = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["ops"] = double(ops);
}
BENCHMARK(BM_TimelineRenderer_drawListOnly)->Arg(60)->Arg(1800)->Unit(benchmark::kMillisecond);

void BM_TimelineRenderer_fillRectFloor(benchmark::State& state) {
    test::offscreenApplication();
    QImage image = canvas(double(state.range(0)));
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(QRectF(0, 0, width, height), QColor(28, 28, 30));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_TimelineRenderer_fillRectFloor)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_TimelineRenderer_drawImage22Floor(benchmark::State& state) {
    test::offscreenApplication();
    QImage image = canvas(double(state.range(0)));
    const QImage thumb = Recording::shared().thumbnail;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < 22; ++i) painter.drawImage(QRectF(28 + i * 86.0, 20, 85, 48), thumb);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_TimelineRenderer_drawImage22Floor)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_TimelineRenderer_memcpyFloor(benchmark::State& state) {
    const QImage source = canvas(double(state.range(0)));
    std::vector<uchar> target(size_t(source.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(target.data(), source.constBits(), target.size());
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_TimelineRenderer_memcpyFloor)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

/// A 20 Hz tick with nothing visibly moved: the framing, the scene, its signature and the gate.
void BM_TimelineDrawCache_gateUnchanged(benchmark::State& state) {
    TimelineSceneInputs in = Recording::shared().inputs();
    in.markers.clear();
    for (int i = 0; i < 500; ++i) in.markers.push_back(markerAt(1000 + int64_t(i) * 400));
    TimelineFramingInputs framing;
    framing.frameRate = ntsc60;
    framing.liveFrame = hourFrames;
    framing.oldestFrame = 0;
    framing.availableRange = FrameRange{0, hourFrames};
    framing.programFrame = hourFrames - 1800;
    TimelineDrawCache cache;
    const TimelineLaneLayout lanes(height, {false, false});
    int64_t token = 0;
    for (auto _ : state) {
        const TimelineViewport viewport = TimelineViewport::of(framing, TimelineFraming::live);
        const TimelineScene scene = makeScene(in, viewport.window, QSizeF(width, height), lanes);
        const TimelineSceneSignature sig = signature(scene, in, {true, false});
        token = cache.sceneToDraw(scene, 7, sig).token;
        benchmark::DoNotOptimize(token);
    }
    state.counters["token"] = double(token);
}
BENCHMARK(BM_TimelineDrawCache_gateUnchanged)->Unit(benchmark::kMicrosecond);

void BM_TimelineDrawCache_signatureCompareFloor(benchmark::State& state) {
    TimelineSceneInputs in = Recording::shared().inputs();
    in.markers.clear();
    for (int i = 0; i < 500; ++i) in.markers.push_back(markerAt(1000 + int64_t(i) * 400));
    const TimelineScene scene = sceneFor(in, 60);
    const TimelineSceneSignature sig = signature(scene, in, {true, false});
    for (auto _ : state) {
        const TimelineSceneSignature a = sig, b = sig;
        bool same = a == b;
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_TimelineDrawCache_signatureCompareFloor)->Unit(benchmark::kMicrosecond);

/// The label row alone: 20 heads, 200 marker boxes and a ruler of about 300 ticks.
void BM_TimelineLabels_place(benchmark::State& state) {
    test::offscreenApplication();
    LabelStageInput in;
    // Five hours at a minute per tick, 70 points apart: 300 ticks.
    in.width = 21100;
    in.window = {0, 18000 * 60};
    in.pxPerFrame = (21100 - 28) / double(18000 * 60);
    in.fr = FrameRate{1, 60};
    in.seriesStart = Date{};
    for (int i = 0; i < 20; ++i)
        in.heads.push_back({40.0 + i * 1050, Qt::red, i % 2 ? "Playhead" : "Live · REC", Qt::white, i % 2 == 0, i == 0,
                            i % 5 == 0});
    for (int i = 0; i < 200; ++i) in.markerRects.emplace_back(30 + i * 105.0, 5, 14, 14);
    in.spans = {{"Aired", 28, 10000}, {"Not aired · editable", 10000, 21100}};
    const TimelineMeasure measure = fontMeasure();
    size_t ticks = 0;
    for (auto _ : state) {
        const LabelStage stage = placeLabels(in, measure);
        ticks = stage.ticks.size();
        benchmark::DoNotOptimize(stage.laneLabels.data());
    }
    state.counters["ticks"] = double(ticks);
}
BENCHMARK(BM_TimelineLabels_place)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
