// The live stream cluster and the recording pill under the 20 Hz status tick, beside a bare
// QLabel that the same tick gives the same live texts: the UI thread's time per tick (the model
// writes, the views' reaction and the paint), and how often each part repainted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

#include "AppTestSupport.h"
#include "recording/EngineStatus.h"
#include "ui/frame/RecordingElapsedPill.h"
#include "ui/frame/StreamControls.h"
#include "ui/kit/ElidingLabel.h"

namespace velmorant {
namespace {

/// The application for one benchmark run; none when one exists (another benchmark of this
/// program made it), as there may be only one at a time.
std::unique_ptr<QApplication> application() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance()) return nullptr;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

/// One 20 Hz tick's clock advance.
constexpr double tickSeconds = 0.05;

void BM_StreamControls_ClocksTick(benchmark::State& benchState) {
    const auto app = application();
    const bool bareLabel = benchState.range(0) == 1;
    auto model = test::makeState();
    StreamStatus stream;
    stream.state = StreamState::live(std::chrono::system_clock::now());
    stream.destination = StreamDestinationKind::youtube;
    stream.isConfigured = true;
    model->stream.set(stream);
    EngineStatus engine;
    engine.captureState = CaptureState::capturing();
    engine.isRecording = true;
    engine.seriesStartDate = std::chrono::system_clock::now();
    model->engine.set(engine);

    QWidget window;
    auto* row = new QHBoxLayout(&window);
    StreamControlsView* cluster = nullptr;
    RecordingElapsedPillView* pill = nullptr;
    QLabel* label = nullptr;
    Connection labelClock;
    if (bareLabel) {
        label = new QLabel(&window);
        row->addWidget(label);
        labelClock = model->clocks.connect(ClocksSnapshot::Field::streamElapsedSeconds, [&] {
            label->setText(QString::fromStdString(StreamLiveText::text(model->clocks.streamElapsedSeconds(), "YouTube Live")));
        });
    } else {
        pill = new RecordingElapsedPillView(*model, &window);
        cluster = new StreamControlsView(*model, *model, model->clocks, model->settings(), {}, &window);
        row->addWidget(pill);
        row->addWidget(cluster);
    }
    window.resize(700, 40);
    window.show();
    QApplication::processEvents();
    const int livePaintsBefore = cluster ? cluster->liveLabel()->paints() : 0;
    const int pillPaintsBefore = pill ? pill->paints() : 0;
    int textChanges = 0;
    QString lastText;
    double elapsed = 0;
    for (auto _ : benchState) {
        // The same tick for both: the clocks advance and the engine status is written unchanged.
        elapsed += tickSeconds;
        ClocksSnapshot clocks = model->clocks.snapshot();
        clocks.streamElapsedSeconds = elapsed;
        clocks.recordedSeconds = elapsed;
        model->clocks.apply(clocks);
        model->engine.set(EngineStatus(model->engine()));
        QApplication::processEvents();
        const QString shown = bareLabel ? label->text() : cluster->liveLabel()->text();
        if (shown != lastText) ++textChanges;
        lastText = shown;
    }
    benchState.counters["textChanges"] = textChanges;
    if (cluster) {
        benchState.counters["liveRepaints"] = cluster->liveLabel()->paints() - livePaintsBefore;
        benchState.counters["pillRepaints"] = pill->paints() - pillPaintsBefore;
    }
}

BENCHMARK(BM_StreamControls_ClocksTick)->Arg(0)->Arg(1)->ArgNames({"bareLabel"})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
