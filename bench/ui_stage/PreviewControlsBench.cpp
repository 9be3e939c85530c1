// The deck controls over the Preview monitor under a 20 Hz clock tick with media playing: the
// timecode and transport chips, the Preview media time, the scrub bar and the switcher's media
// cue bar, beside bare labels and bare QSliders given the same values in the same program. Each
// tick moves the live frame by one and both media positions by 50 ms, so the timecode changes
// every tick and the media times every 20th. Then one scrub-bar change with its seek to a
// recording fake, beside a bare QSlider with an empty handler. Offscreen, over the tests' model.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "app/support/FakeServices.h"
#include "capture/TimeFormatter.h"
#include "format/UIFormat.h"
#include "ui/mixer/ModelMonitorOutputChooser.h"
#include "ui/stage/MediaCueBars.h"
#include "ui/stage/PreviewControls.h"
#include "ui/stage/ScrubHold.h"

namespace velmorant {
namespace {

// Drives the controls through the app model rather than through real playback: playing() puts the
// model in a state with media loaded, and tick() then moves its clocks. The tick benchmarks
// process events after each step, so the updates and paints that a step queues are timed with it.
// The change benchmarks instead move a held slider and run no events in the loop, which leaves
// queued paints out. This id is shared because the switcher input and the cue bar built for it
// must name the same input.
const Uuid mediaInput = Uuid::random();

// Call before building the widgets, so that they start with media present. The 600 s duration and
// the frame rate are repeated by hand in the bare benchmark; change them together or the two no
// longer show the same values.
void playing(AppState& state) {
    state.engine.mutate([](EngineStatus& s) { s.frameRate = FrameRate(1001, 60000); });
    MediaPlayerStatus player;
    player.isPlaying = true;
    player.duration = 600;
    state.mediaPreview.set(player);
    state.mediaPreviewCue.set(MediaCue{Uuid::random(), std::nullopt, 0, "Opener", false});
    // This is a copy: the added input reaches the model only with the set() below, and the inputs
    // already there are kept.
    SwitcherState switcher = state.switcher();
    SwitcherInputState input;
    input.id = mediaInput;
    input.number = 2;
    input.name = "Clip";
    input.deviceID = {CaptureManufacturer::mock, "media:" + Uuid::random().toString()};
    switcher.inputs.push_back(input);
    state.switcher.set(switcher);
}

// Starts from the current snapshot so that clock fields not named here keep their values.
void tick(AppState& state, int64_t step) {
    ClocksSnapshot clocks = state.clocks.snapshot();
    clocks.liveFrame = 1000 + step;
    // Wraps before the 600 s duration is reached: step 20 gives 1 s, step 11999 gives 599.95 s and
    // step 12000 gives 0 again.
    clocks.mediaPreviewPosition = 0.05 * double(step % 12000);
    clocks.switcherMediaPosition = clocks.mediaPreviewPosition;
    state.clocks.apply(clocks);
}

void BM_PreviewControls_ClocksTick(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    playing(*model);
    tick(*model, 0);
    // One hold is shared by the media time and the scrub bar. It and the model are declared before
    // the stage, so the stage and its child widgets are destroyed first and the references handed
    // to them stay valid.
    ScrubHold scrub;
    QWidget stage;
    auto* column = new QVBoxLayout(&stage);
    auto* chips = new QHBoxLayout;
    AppState& state = *model;
    // Reads the deck values anew at each call instead of keeping those of the moment it was made.
    const DeckValuesReader deck = [&state] { return state.deckValues(); };
    chips->addWidget(new HeadTimecodeChip(state.clocks, state, state, state.replayModel, state, deck, false, &stage));
    chips->addWidget(new TransportChip(state, state.replayModel, state, deck, false, false, &stage));
    chips->addWidget(new PreviewMediaTime(state, state.clocks, scrub, false, &stage));
    column->addLayout(chips);
    column->addWidget(new PreviewScrubBar(state, state, state.mediaModel, state.clocks, scrub,
                                          std::make_unique<ModelMonitorOutputChooser>(state, state.settings()), false, &stage));
    column->addWidget(new SwitcherMediaCueBar(state, state, state, state.mediaModel, state.clocks, state.settings(),
                                              SwitcherMediaCue{mediaInput, "Clip", true, 600, false}, false, &stage));
    stage.resize(640, 160);
    stage.show();
    QApplication::processEvents();
    int64_t step = 0;
    for (auto _ : bench) {
        tick(*model, ++step);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PreviewControls_ClocksTick)->Unit(benchmark::kMicrosecond);

// The same texts and slider values on bare labels and sliders, set only when they changed.
void BM_BareControls_ClocksTick(benchmark::State& bench) {
    test::offscreenApplication();
    QWidget stage;
    auto* column = new QVBoxLayout(&stage);
    auto* row = new QHBoxLayout;
    QLabel* labels[4];
    // Four labels for the timecode, the transport text and the two media times; the two sliders
    // below stand for the scrub bar and the cue bar.
    for (auto*& label : labels) {
        label = new QLabel(&stage);
        row->addWidget(label);
    }
    column->addLayout(row);
    QSlider* sliders[2];
    for (auto*& slider : sliders) {
        slider = new QSlider(Qt::Horizontal, &stage);
        // The unit is a millisecond, so 600 s is 600000. The range has to come before any value,
        // since a slider clamps values to its range and the default ends at 99.
        slider->setRange(0, 600000);
        column->addWidget(slider);
    }
    stage.resize(640, 160);
    stage.show();
    QApplication::processEvents();
    const FrameRate rate(1001, 60000);
    labels[1]->setText("1\u00D7");
    int64_t step = 0;
    for (auto _ : bench) {
        ++step;
        const double position = 0.05 * double(step % 12000);
        // Truncated to whole seconds, so steps 20 to 39 all give second 1 and the comparison below
        // skips 19 of 20 updates of the two time labels.
        const QString time = QString::fromStdString(UIFormat::clock(int64_t(position)) + " / " + UIFormat::clock(600));
        // The second entry is the label's own text, so it always compares equal and that label is
        // never set again.
        const QString texts[4] = {QString::fromStdString(TimeFormatter::timecode(1000 + step, rate)), labels[1]->text(),
                                  time, time};
        for (int i = 0; i < 4; ++i)
            if (labels[i]->text() != texts[i]) labels[i]->setText(texts[i]);
        for (QSlider* slider : sliders)
            if (slider->value() != int(position * 1000)) slider->setValue(int(position * 1000));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BareControls_ClocksTick)->Unit(benchmark::kMicrosecond);

void BM_PreviewScrubBar_Change(benchmark::State& bench) {
    test::offscreenApplication();
    auto model = test::makeState();
    playing(*model);
    auto services = std::make_shared<FakeServices>();
    // The fake is in place before the bar exists, so the seeks of the loop are recorded by it.
    model->services.set(services);
    ScrubHold scrub;
    PreviewScrubBar bar(*model, *model, model->mediaModel, model->clocks, scrub,
                        std::make_unique<ModelMonitorOutputChooser>(*model, model->settings()), false);
    bar.resize(420, bar.sizeHint().height());
    bar.show();
    QApplication::processEvents();
    QSlider* slider = bar.slider();
    // Holding the slider down makes each new position count as a drag, which emits sliderMoved as
    // well.
    slider->setSliderDown(true);
    int value = 0;
    for (auto _ : bench) {
        // The step never lands on the previous value, so each pass is a real change; a slider
        // ignores a position it already has. At the end it wraps: 599992 + 37 gives 29.
        value = (value + 37) % 600000;
        slider->setSliderPosition(value);
        // Keeps the recorded calls from growing with the length of the run. The check and the
        // occasional clearing are part of the measured time.
        if (services->calls().size() > 4096) services->clearCalls();
    }
    // Released after the loop, so whatever the release sets off is not timed.
    slider->setSliderDown(false);
}
BENCHMARK(BM_PreviewScrubBar_Change)->Unit(benchmark::kMicrosecond);

void BM_BareSlider_Change(benchmark::State& bench) {
    test::offscreenApplication();
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 600000);
    // Sliders track by default, so valueChanged fires during the drag too and the empty handler is
    // called on each pass, giving the cost of the signal alone.
    QObject::connect(&slider, &QSlider::valueChanged, &slider, [](int) {});
    slider.resize(420, 24);
    slider.show();
    QApplication::processEvents();
    slider.setSliderDown(true);
    int value = 0;
    for (auto _ : bench) {
        value = (value + 37) % 600000;
        slider.setSliderPosition(value);
    }
    slider.setSliderDown(false);
}
BENCHMARK(BM_BareSlider_Change)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
