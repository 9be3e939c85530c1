// The audio mixer under the 30 Hz meter tick, offscreen over the tests' model: eight input strips
// whose meters read changing levels, beside as many bare mixer meters in a plain window. The
// mixer's tick should cost at most 1.1 times the bare meters' (only the meters redraw). And the
// master strip's reading of Program's level store beside an uncontended mutex lock and unlock:
// under 2 µs.
#include <benchmark/benchmark.h>

#include <mutex>

#include <QApplication>
#include <QHBoxLayout>
#include <QWidget>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "app/AppState.h"
#include "audio/MeterLevelStore.h"
#include "settings/AppSettings.h"
#include "ui/mixer/AudioMixerView.h"
#include "ui/mixer/MeterRefresh.h"
#include "ui/mixer/MixerInputStrip.h"
#include "ui/mixer/MixerMeterView.h"
#include "ui/mixer/MixerStripRules.h"

namespace velmorant {
namespace {

constexpr int inputs = 8;

StereoMeter::Reading readingAt(int64_t tick, int strip) {
    const float level = 0.05f + 0.9f * float((tick + strip) % 64) / 64;
    return {level, level * 0.9f, level, level};
}

void BM_AudioMixerView_MeterTick(benchmark::State& state) {
    test::offscreenApplication();
    auto model = test::makeState();
    std::vector<SwitcherInputSetting> stored;
    SwitcherState shown;
    for (int i = 0; i < inputs; ++i) {
        SwitcherInputSetting setting;
        setting.id = Uuid::random(), setting.name = "Cam " + std::to_string(i + 1);
        stored.push_back(setting);
        SwitcherInputState input;
        input.id = setting.id, input.name = setting.name, input.number = i + 1;
        shown.inputs.push_back(input);
    }
    model->settings().switcherInputs.set(stored);
    model->switcher.set(shown);
    AudioMixerView mixer(*model, false, {}, AudioMixerView::Launch{});
    mixer.resize(1000, 420);
    int64_t tick = 0;
    // The engine's strip meters stand in as changing readings.
    for (int i = 0; i < inputs; ++i)
        mixer.inputStrip(shown.inputs[size_t(i)].id)->meter()->setRead([&tick, i] { return readingAt(tick, i); });
    mixer.show();
    QApplication::processEvents();
    MeterRefresh* refresh = MeterRefresh::of(&mixer);
    const int containerPaints = mixer.paintCount();
    for (auto _ : state) {
        ++tick;
        refresh->tickNow(MeterRefresh::mixerMeterPeriodMs);
        QApplication::processEvents();
    }
    state.counters["containerPaints"] = mixer.paintCount() - containerPaints;
    int meterPaints = 0;
    for (const auto& input : shown.inputs) meterPaints += mixer.inputStrip(input.id)->meter()->paintCount();
    state.counters["meterPaints"] = meterPaints;

}
BENCHMARK(BM_AudioMixerView_MeterTick);

void BM_AudioMixerView_BareMetersTick(benchmark::State& state) {
    test::offscreenApplication();
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    int64_t tick = 0;
    for (int i = 0; i < inputs; ++i) {
        auto* meter = new MixerMeterView([&tick, i] { return readingAt(tick, i); }, true, "Input");
        meter->setFixedSize(10, 300);
        row->addWidget(meter);
    }
    window.resize(1000, 420);
    window.show();
    QApplication::processEvents();
    MeterRefresh* refresh = MeterRefresh::of(&window);
    for (auto _ : state) {
        ++tick;
        refresh->tickNow(MeterRefresh::mixerMeterPeriodMs);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_AudioMixerView_BareMetersTick);

void BM_MixerBusStrip_programReading(benchmark::State& state) {
    MeterLevelStore store;
    ChannelLevel level;
    level.peak = -12, level.holdPeak = -6;
    const ChannelLevel levels[] = {level, level};
    store.publish(levels, 0);
    for (auto _ : state) {
        const auto snapshot = store.value();
        benchmark::DoNotOptimize(programReading(snapshot.levels));
    }
}
BENCHMARK(BM_MixerBusStrip_programReading);

void BM_UncontendedMutex(benchmark::State& state) {
    std::mutex lock;
    for (auto _ : state) {
        lock.lock();
        benchmark::ClobberMemory();
        lock.unlock();
    }
}
BENCHMARK(BM_UncontendedMutex);

}  // namespace
}  // namespace velmorant
