// The key filter sees every key press of the application: its per-press cost, the pass-through
// path (a text field has the focus) beside an empty event filter in the same program, with the
// allocations of the pass-through counted; and the announcer's build handler, which runs for
// every frame a building delay gains.
#include <QApplication>
#include <QKeyEvent>
#include <QObject>

#include <benchmark/benchmark.h>

#include "DeckFixture.h"
#include "control/DeckAnnouncer.h"
#include "control/qt/DeckKeyFilter.h"
#include "delay/AllocationCounter.h"

namespace velmorant::test {
namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "bench_control";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

class EmptyFilter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent*) override { return false; }
};

void BM_EmptyEventFilter(benchmark::State& state) {
    application();
    EmptyFilter filter;
    QObject receiver;
    QKeyEvent event(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, 28, 0, 0, "t");
    for (auto _ : state) benchmark::DoNotOptimize(filter.eventFilter(&receiver, &event));
}
BENCHMARK(BM_EmptyEventFilter);

// A press into a focused text field: read, decided and let through.
void BM_KeyboardController_PassThrough(benchmark::State& state) {
    application();
    FakeDeck deck;
    DeckKeyboard keyboard;
    keyboard.setModel(&deck);
    KeyFocus focus;
    focus.text = true;
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, 28, 0, 0, "t");
    int64_t allocations = 0;
    int64_t presses = 0;
    for (auto _ : state) {
        AllocationCount count;
        benchmark::DoNotOptimize(keyboard.keyDown(DeckKeyFilter::pressFrom(event), focus));
        allocations += count.value();
        ++presses;
    }
    state.counters["allocationsPerPress"] = double(allocations) / double(presses);
}
BENCHMARK(BM_KeyboardController_PassThrough);

// A deck key that acts: J shuttles the replay.
void BM_KeyboardController_Dispatch(benchmark::State& state) {
    application();
    FakeDeck deck;
    deck.v.sidebarIsReplay = true;
    deck.v.sidebarIsDashboard = false;
    deck.v.replay.mode = ProgramMode::replay;
    DeckKeyboard keyboard;
    keyboard.setModel(&deck);
    const KeyFocus focus;
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_J, Qt::NoModifier, 44, 0, 0, "j");
    for (auto _ : state) {
        benchmark::DoNotOptimize(keyboard.keyDown(DeckKeyFilter::pressFrom(event), focus));
        deck.calls.clear();
    }
}
BENCHMARK(BM_KeyboardController_Dispatch);

// 10,000 changes of a building delay, far inside the 50 ms status tick.
void BM_DeckAnnouncer_BuildChanges(benchmark::State& state) {
    ManualScheduler clock;
    DeckAnnouncer announcer([] { return AnnouncerValues{}; }, clock);
    for (auto _ : state) {
        std::optional<DelayBuild> last;
        for (int i = 0; i < 10000; ++i) {
            const DelayBuild next{i * 0.001, 600};
            announcer.buildChanged(last, next);
            last = next;
        }
        announcer.buildChanged(last, std::nullopt);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DeckAnnouncer_BuildChanges)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant::test
