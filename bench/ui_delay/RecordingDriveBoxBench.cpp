// One 20 Hz diagnostics tick through the recording drive box (the model's write rate changes,
// the leaf re-evaluates and the window paints what is dirty), beside a bare label handed the
// same "%.0f MB/s" text. The box should stay within twice the bare label's time and well under
// 1 ms per tick, and paint only its write-rate leaf: the counters give the paints per tick of
// the box itself (0) and of the leaf. Offscreen, over the tests' model.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>

#include <fmt/format.h>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/recordings/RecordingDriveBox.h"

namespace velmorant {
namespace {

// The window draws what the tick made dirty, as it does when the next frame is due.
void drawDirty() { QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

void BM_RecordingDriveBox_diagnosticsTick(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    model->engine.mutate([](EngineStatus& engine) {
        engine.disk.volumeName = "Media SSD";
        engine.disk.path = "/media/show/Media SSD/Recordings";
        engine.disk.capacityBytes = 2'000'000'000'000;
        engine.disk.freeBytes = 1'200'000'000'000;
        engine.disk.isAvailable = true;
        engine.disk.nominalBytesPerSecond = 220'000'000;
    });
    DriveListLoader::Environment drives;
    drives.lister = [] { return std::vector<RecordingDrive>{}; };
    drives.mountInfoPath.clear();
    RecordingDriveBox box(*model, 4, true, nullptr, drives);
    box.resize(680, box.sizeHint().height());
    box.show();
    QApplication::processEvents();
    const int boxPaints = box.paints(), leafPaints = box.cell(1)->valueLabel()->paints();
    int step = 0;
    for (auto _ : bench) {
        ++step;
        DiagnosticsSnapshot figures = model->diagnostics();
        figures.diskWriteBytesPerSecond = 180'000'000.0 + (step % 2) * 1'000'000.0;
        model->diagnostics.set(figures);
        drawDirty();
    }
    const double ticks = double(bench.iterations());
    bench.counters["boxPaintsPerTick"] = double(box.paints() - boxPaints) / ticks;
    bench.counters["leafPaintsPerTick"] = double(box.cell(1)->valueLabel()->paints() - leafPaints) / ticks;
}
BENCHMARK(BM_RecordingDriveBox_diagnosticsTick)->Unit(benchmark::kMicrosecond);

void BM_BareWriteRateLabel_diagnosticsTick(benchmark::State& bench) {
    test::offscreenApplication();
    ElidingLabel label;
    label.setFont(Fonts::text(15, QFont::DemiBold));
    label.resize(160, 24);
    label.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : bench) {
        ++step;
        label.setText(
            QString::fromStdString(fmt::format("{:.0f} MB/s", (180'000'000.0 + (step % 2) * 1'000'000.0) / 1e6)));
        drawDirty();
    }
}
BENCHMARK(BM_BareWriteRateLabel_diagnosticsTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
