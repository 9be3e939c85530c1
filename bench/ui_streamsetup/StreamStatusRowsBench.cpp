// One 20 Hz republish of the main stream's status (and the 1 Hz clock on every twentieth)
// through the shown Stream pane's status and health rows, beside a bare widget setting the same
// texts. The pane should stay well under 1 ms per tick. Also the hidden pane, which must leave
// its health rows alone. Offscreen, over the tests' model.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "ui/streamsetup/StreamSetupForm.h"
#include "ui/streamsetup/StreamStatusViews.h"

namespace velmorant {
namespace {

void goLive(AppState& state) {
    StreamStatus status;
    status.state = StreamState::live(Date());
    status.isConfigured = true;
    status.destination = StreamDestinationKind::customRTMP;
    status.resolutionName = "1080p29.97";
    status.videoBitrateMbps = 6;
    status.audioBitrate = 160000;
    status.health.quality = StreamConnectionQuality::good;
    status.health.targetBitrate = 6'160'000;
    status.health.audioOK = true;
    state.stream.set(status);
    state.streamHealth.set(status.health);
}

// The next status tick, as the coordinator publishes it: the stream's slow status (whose
// health copy keeps only its slow part) every tick, the full health when it changed, and every
// twentieth tick the clock.
void tick(AppState& state, int step) {
    StreamStatus status = state.stream();
    status.durationSeconds = step / 20.0;
    state.stream.set(status);
    StreamHealth health = state.streamHealth();
    health.measuredBitrate = 6'000'000 + (step % 7) * 10'000;
    health.framesSent = step * 3;
    state.streamHealth.set(health);
    if (step % 20 == 0) {
        ClocksSnapshot clocks = state.clocks.snapshot();
        clocks.streamElapsedSeconds = step / 20.0;
        state.clocks.apply(clocks);
    }
}

// The pane, shown offscreen over a live stream.
std::unique_ptr<StreamSetupForm> shownForm(AppState& model) {
    goLive(model);
    auto form = std::make_unique<StreamSetupForm>(model);
    form->resize(420, 900);
    form->show();
    QApplication::processEvents();
    return form;
}

void BM_StreamStatusRows_Tick(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    auto form = shownForm(*model);
    int step = 0;
    for (auto _ : bench) {
        tick(*model, ++step);
        // The event loop paints what the tick marked as changed, as the window would.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_StreamStatusRows_Tick)->Unit(benchmark::kMicrosecond);

void BM_StreamStatusRows_HiddenTick(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    auto form = shownForm(*model);
    form->setActive(false);
    QApplication::processEvents();
    const int applies = form->healthRows()->applies();
    int step = 0;
    for (auto _ : bench) tick(*model, ++step);
    bench.counters["healthApplies"] = double(form->healthRows()->applies() - applies);
}
BENCHMARK(BM_StreamStatusRows_HiddenTick)->Unit(benchmark::kMicrosecond);

// The same texts set on plain labels that are handed them.
void BM_BareStatusWidget_Tick(benchmark::State& bench) {
    test::offscreenApplication();
    QWidget bare;
    auto* layout = new QVBoxLayout(&bare);
    std::vector<QLabel*> labels;
    for (int i = 0; i < 14; ++i) labels.push_back(new QLabel(&bare)), layout->addWidget(labels.back());
    bare.resize(420, 400);
    bare.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : bench) {
        ++step;
        labels[0]->setText(QString("Live 0:%1").arg(step / 20));
        labels[1]->setText(QString("%1 / 6.16 Mbps").arg(6.0 + (step % 7) * 0.01, 0, 'f', 2));
        labels[2]->setText(QString("0.00 % (0)"));
        labels[3]->setText(QString::number(step * 3));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BareStatusWidget_Tick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
