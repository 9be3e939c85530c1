// The now-playing readout at a 20 Hz position tick (UI-thread time and paints, beside a bare
// label taking the same text), and the command strip's step choice on a resize with kept
// natural widths, after the widths were forgotten, and beside one QHBoxLayout::sizeHint().
// Offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "app/MediaPlayButton.h"
#include "ui/commandstrip/NowPlaying.h"
#include "ui/commandstrip/NowPlayingTime.h"
#include "ui/commandstrip/model/NowPlayingRules.h"
#include "ui/deck/CommandStrip.h"

namespace velmorant {
namespace {

void mediaOnProgram(AppState& model) {
    model.program.mutate([](ProgramStatus& status) { status.source = ProgramSource::media; });
    MediaStatus media;
    media.player.assetName = "Opening Titles";
    media.player.duration = 3600 * 2;
    media.player.isPlaying = true;
    media.itemCount = 3;
    media.hasNextItem = true;
    model.media.set(media);
}

void setPosition(AppState& model, double seconds) {
    ClocksSnapshot next = model.clocks.snapshot();
    next.mediaPosition = seconds;
    model.clocks.apply(next);
}

void BM_NowPlaying_PositionTick(benchmark::State& state) {
    test::offscreenApplication();
    auto model = test::makeState();
    mediaOnProgram(*model);
    NowPlaying view(*model, *model, *model, *model, *model, model->clocks, [&] { deckMediaPlayPause(*model); },
                    StripStep::full);
    view.show();
    QApplication::processEvents();
    const int paintsBefore = view.time()->paints();
    double seconds = 0;
    for (auto _ : state) {
        // One 20 Hz tick: a new position, then the repaint it asks for.
        seconds += 1.0;
        setPosition(*model, seconds);
        // The update it asked for, drawn now rather than at the platform's next frame.
        view.time()->repaint();
    }
    state.counters["paints_per_change"] = double(view.time()->paints() - paintsBefore) / double(state.iterations());
}

void BM_NowPlaying_BareLabelTick(benchmark::State& state) {
    test::offscreenApplication();
    QLabel label;
    label.show();
    QApplication::processEvents();
    double seconds = 0;
    for (auto _ : state) {
        seconds += 1.0;
        label.setText(QString::fromStdString(NowPlayingRules::timeText(seconds, 7200)));
        label.repaint();
    }
}

struct ShownStrip {
    std::unique_ptr<AppState> model = test::makeState();
    std::unique_ptr<CommandStrip> strip;
    ShownStrip() {
        test::offscreenApplication();
        EngineStatus status = model->engine();
        status.hasFrames = true;
        status.seriesID = Uuid::random();
        model->engine.set(status);
        mediaOnProgram(*model);
        strip = std::make_unique<CommandStrip>(*model);
        strip->resize(1400, CommandStripLayout::height);
        strip->show();
        for (int pass = 0; pass < 8; ++pass) QApplication::processEvents();
    }
};

void BM_CommandStrip_ChooseStep(benchmark::State& state) {
    ShownStrip shown;
    CommandStrip& strip = *shown.strip;
    // A window edge dragged within one step: the choice compares kept widths only.
    const int full = strip.naturalWidth(StripStep::full, false);
    const int measured = strip.measurements();
    int i = 0;
    for (auto _ : state) strip.resize(full + 10 + (i++ % 40), CommandStripLayout::height);
    state.counters["measurements"] = strip.measurements() - measured;
}

void BM_CommandStrip_StepChange(benchmark::State& state) {
    ShownStrip shown;
    CommandStrip& strip = *shown.strip;
    // Across two steps: the groups take the new step and the row is laid out again.
    const std::array<int, 2> widths{strip.naturalWidth(StripStep::full, false), strip.naturalWidth(StripStep::markIcon, false)};
    const int measured = strip.measurements();
    int i = 0;
    for (auto _ : state) {
        strip.resize(widths[size_t(i++ % 2)], CommandStripLayout::height);
        QApplication::processEvents();
    }
    state.counters["measurements_per_change"] = double(strip.measurements() - measured) / double(state.iterations());
}

void BM_CommandStrip_ChooseStepRemeasured(benchmark::State& state) {
    ShownStrip shown;
    for (auto _ : state) shown.strip->invalidateWidths();
}

void BM_QHBoxLayout_SizeHint(benchmark::State& state) {
    test::offscreenApplication();
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    for (const char* title : {"In", "Out", "Preview Cut", "Remove 0:04", "Clear", "Mark", "Previous", "Play", "Next"})
        layout->addWidget(new QPushButton(title, &row));
    for (auto _ : state) {
        layout->invalidate();
        benchmark::DoNotOptimize(layout->sizeHint());
    }
}

BENCHMARK(BM_NowPlaying_PositionTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NowPlaying_BareLabelTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandStrip_ChooseStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandStrip_StepChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandStrip_ChooseStepRemeasured)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QHBoxLayout_SizeHint)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
