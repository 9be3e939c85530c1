// The audio mixer under the 30 Hz meter tick, offscreen over the tests' model: eight input strips,
// the Program, A and B strips (whose meters read changing levels) and the headphones strip,
// beside as many bare mixer meters in a plain window. The mixer's tick should cost at most 1.1
// times the bare meters' (only the meters redraw). And the master strip's reading of Program's
// level store, and an input strip's reading of a running switcher's strip meter, each beside an
// uncontended mutex lock and unlock: under 2 µs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <QApplication>
#include <QHBoxLayout>
#include <QWidget>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/support/FakeServices.h"
#include "app/SwitcherMeters.h"
#include "audio/AudioMixerSettings.h"
#include "audio/MeterLevelStore.h"
#include "capture/MockCaptureDevice.h"
#include "program/Switcher.h"
#include "settings/AppSettings.h"
#include "ui/mixer/AudioMixerView.h"
#include "ui/mixer/MixerBusStrip.h"
#include "ui/mixer/MeterRefresh.h"
#include "ui/mixer/MixerInputStrip.h"
#include "ui/mixer/MixerMeterView.h"
#include "ui/mixer/model/MixerBusReading.h"
#include "ui/mixer/model/MixerStripRules.h"

namespace velmorant {
namespace {

constexpr int inputs = 8;
constexpr int buses = 3;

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
    // Buses A and B are shown: each plays on a device.
    AudioMixerSettings mixing;
    mixing.busA.deviceUID = "a";
    mixing.busB.deviceUID = "b";
    model->settings().audioMixer.set(mixing);
    model->settings().switcherInputs.set(stored);
    model->switcher.set(shown);
    AudioMixerView mixer(*model, false, {}, AudioMixerView::Launch{});
    mixer.resize(1400, 420);
    int64_t tick = 0;
    // The engine's strip and bus meters stand in as changing readings.
    for (int i = 0; i < inputs; ++i)
        mixer.inputStrip(shown.inputs[size_t(i)].id)->meter()->setRead([&tick, i] { return readingAt(tick, i); });
    for (int i = 0; i < buses; ++i)
        mixer.busStrip(allAudioBuses[size_t(i)])->meter()->setRead([&tick, i] { return readingAt(tick, inputs + i); });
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
    for (const AudioBus bus : allAudioBuses) meterPaints += mixer.busStrip(bus)->meter()->paintCount();
    state.counters["meterPaints"] = meterPaints;
    state.counters["headphones"] = mixer.monitorStrip() != nullptr;

}
BENCHMARK(BM_AudioMixerView_MeterTick);

void BM_AudioMixerView_BareMetersTick(benchmark::State& state) {
    test::offscreenApplication();
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    int64_t tick = 0;
    for (int i = 0; i < inputs + buses; ++i) {
        auto* meter = new MixerMeterView([&tick, i] { return readingAt(tick, i); }, true, "Input");
        meter->setFixedSize(10, 300);
        row->addWidget(meter);
    }
    window.resize(1400, 420);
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
    auto model = test::makeState();
    ChannelLevel level;
    level.peak = -12, level.holdPeak = -6;
    const ChannelLevel levels[] = {level, level};
    model->meters.programStore()->publish(levels, 0);
    for (auto _ : state) benchmark::DoNotOptimize(MixerBusReading::programReading(*model));
}
BENCHMARK(BM_MixerBusStrip_programReading);

void BM_MixerInputStrip_reading(benchmark::State& state) {
    // A running switcher with two test-pattern inputs, handed out as the engines do; its clock
    // writes the strip meters while they are read.
    auto model = test::makeState();
    CaptureConfiguration configuration = CaptureConfiguration::standard();
    configuration.autoDetectFormat = false;
    auto device = Switcher::create();
    const Uuid ids[] = {SwitcherInputSetting::primaryID, Uuid::random()};
    for (int i = 0; i < 2; ++i)
        device->addInput(std::make_shared<MockCaptureDevice>(MockCaptureDevice::Source::testPattern(),
                                                             configuration.format, i + 1),
                         configuration, i == 0 ? "Cam A" : "Cam B", ids[i]);
    device->setDrivenByProgramClock(false);
    auto services = std::make_shared<FakeServices>();
    services->switcherDevice = device.get();
    model->services.forceSet(services);
    device->start(configuration);
    // The strips are made at the switcher's first clocked frames.
    for (int i = 0; i < 1000 && !switcherStripMeters(*model, ids[1]); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    state.counters["meterFound"] = switcherStripMeters(*model, ids[1]) != nullptr;
    for (auto _ : state) benchmark::DoNotOptimize(switcherInputReading(*model, ids[1], false, meterNow()));
    device->stop();
    device->shutdown();
}
BENCHMARK(BM_MixerInputStrip_reading);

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
