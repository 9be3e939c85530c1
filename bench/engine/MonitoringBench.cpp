// The status tick's monitoring step with nothing changed: Listen to Program on, a headphone
// device chosen and connected, a device list that counts its queries. Beside it, a loop that
// only reads the same model flags and sets the same four volumes, the floor of the step.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "AppTestSupport.h"
#include "BenchCoordinator.h"
#include "audio/support/FakeAudioOutputDirectory.h"
#include "delay/AllocationCounter.h"
#include "engine/EngineCoordinator.h"
#include "replay/AudioPlaybackEngine.h"
#include "support/TestSupport.h"
#include "audioservice/AudioMonitoringService.h"

namespace velmorant {
namespace {

/// An output that plays on any device and pulls nothing, so that a chosen device is applied.
class AnyDeviceOutput final : public AudioOutput {
public:
    void setRender(Render) override {}
    void setConfigurationChangeHandler(std::function<void()>) override {}
    std::optional<std::string> start() override { return std::nullopt; }
    void stop() override {}
    bool selectDevice(const std::optional<std::string>&) override { return true; }
    void reconnect() override {}
    void setVolume(double) override {}
};

void BM_EngineCoordinator_UpdateMonitoring_Steady(benchmark::State& state) {
    auto devices = std::make_shared<test::FakeAudioOutputDirectory>();
    devices->add("usb-phones", "USB Phones");
    devices->add("usb-desk", "Desk Interface");
    test::BenchCoordinator bench([&](AppState& model, EngineCoordinator::Environment& environment) {
        model.settings().monitorLive.set(true);
        model.settings().monitorOutputDeviceUID.set(std::string("usb-phones"));
        AudioMixerSettings mixer;
        mixer.busA.deviceUID = "usb-desk";
        model.settings().audioMixer.set(mixer);
        environment.audioOutputs = devices;
        environment.makeAudioOutput = [] { return std::make_unique<AnyDeviceOutput>(); };
    });
    EngineCoordinator* coordinator = bench.coordinator.get();
    coordinator->audioMixerChanged();
    coordinator->updateMonitoring();  // applies the headphone device
    coordinator->updateMonitoring();

    const int64_t queriesBefore = devices->listQueries;
    int64_t calls = 0, allocations = 0;
    for (auto _ : state) {
        test::AllocationCount count;
        coordinator->updateMonitoring();
        allocations += count.value();
        ++calls;
    }
    state.counters["deviceQueriesPerCall"] = double(devices->listQueries - queriesBefore) / double(calls);
    state.counters["allocationsPerCall"] = double(allocations) / double(calls);
    state.counters["programPlaying"] =
        coordinator->monitoring().headphonePlayer(AudioMonitoringService::HeadphonePlayer::program)->running();
    state.counters["busAPlaying"] = coordinator->monitoring().busPlayer(AudioBus::a)->running();
}
BENCHMARK(BM_EngineCoordinator_UpdateMonitoring_Steady);

/// The same flags read from the same model and the same volumes set on four players.
void BM_EngineCoordinator_UpdateMonitoring_FlagsOnlyBaseline(benchmark::State& state) {
    auto model = test::makeState();
    model->settings().monitorLive.set(true);
    AudioPlaybackEngine players[4];
    for (auto _ : state) {
        const AppSettings& settings = model->settings();
        const bool solo = !model->mediaModel.soloInputs().empty();
        const bool preview = model->mediaModel.soloPreview();
        const bool review = model->replayModel.isReviewing();
        const bool listen = settings.monitorLive();
        const double volume = settings.monitorVolume();
        benchmark::DoNotOptimize(listen && !solo && !preview && !review);
        for (auto& player : players) {
            benchmark::DoNotOptimize(player.running());
            player.setVolume(volume);
        }
    }
}
BENCHMARK(BM_EngineCoordinator_UpdateMonitoring_FlagsOnlyBaseline);

}  // namespace
}  // namespace velmorant
