// The status tick's stream and media step with a live main stream and four extra destinations
// that report nothing new: its time, and the secret-store calls and model writes it makes
// (both should stay at zero).
#include <benchmark/benchmark.h>

#include <atomic>

#include "BenchCoordinator.h"
#include "app/AppState.h"
#include "base/HostTime.h"
#include "engine/EngineCoordinator.h"
#include "engine/EngineCoordinatorTestAccess.h"
#include "engine/FakeStreamingService.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"

namespace velmorant {
namespace {

/// An in-memory store that counts its reads.
class CountingCredentialStore final : public CredentialStore {
public:
    void store(const std::string& secret, const std::string& account) override { inner_.store(secret, account); }
    // Only lookups are counted; `store` and `remove` pass straight through. The counter is mutable
    // because this method is const, and atomic so that lookups from several threads would add up
    // correctly.
    SecretLookup secret(const std::string& account) const override {
        ++reads;
        return inner_.secret(account);
    }
    void remove(const std::string& account) override { inner_.remove(account); }
    mutable std::atomic<int64_t> reads{0};

private:
    InMemoryCredentialStore inner_;
};

void BM_EngineCoordinator_PublishStreamAndMedia_Steady(benchmark::State& state) {
    // The clock, factory and store are declared before `bench`, so they outlive the coordinator
    // that is handed them.
    TestHostClock clock;
    test::FakeStreamFactory factory;
    auto store = std::make_shared<CountingCredentialStore>();
    test::BenchCoordinator bench(
        [&](AppState&, EngineCoordinator::Environment& environment) {
            environment.clock = &clock;
            environment.makeStreamService = factory.maker();
        },
        store);
    AppState& model = *bench.model;
    EngineCoordinator& coordinator = *bench.coordinator;

    std::vector<StreamPreset> presets;
    for (int i = 0; i < 5; ++i) {
        StreamPreset preset;
        preset.name = "Destination " + std::to_string(i);
        // Preset 0 is the RTMP main stream; 1 to 4 are the SRT extras, on ports 9001 to 9004.
        preset.destination = i == 0 ? StreamDestinationKind::customRTMP : StreamDestinationKind::srt;
        preset.serverURL = i == 0 ? "rtmp://127.0.0.1:1935/live" : "srt://127.0.0.1:" + std::to_string(9000 + i);
        preset.credentialID = "key-" + std::to_string(i);
        presets.push_back(preset);
    }
    store->store("main-key", presets[0].credentialID);
    // The presets go into the model before any stream starts, since startExtraStream gets only an
    // id and not the preset itself.
    model.streamPresets.set(presets);
    model.settings().selectedStreamPresetID.set(presets[0].id);
    coordinator.streamConfigurationChanged();
    coordinator.goLiveOnStream(presets[0], "main-key", true);
    for (int i = 1; i < 5; ++i) coordinator.startExtraStream(presets[size_t(i)].id);
    StreamHealth health;
    health.quality = StreamConnectionQuality::excellent;
    health.targetBitrate = 6.16e6;
    health.measuredBitrate = 6.1e6;
    // Every service gets the same health once and then reports live; the drain below delivers what
    // this queued on the main executor. Nothing changes these values later, which is what makes
    // the following ticks steady.
    for (const auto& service : factory.made) {
        service->setHealth(health);
        service->report(StreamState::live({}));
    }
    test::mainExecutor().drain();

    // One tick: time moves on by exactly one status interval, the publishing step works on a copy
    // of the clocks snapshot, and the copy is then applied to the model. All of it is inside the
    // measured time.
    const auto step = [&] {
        clock.advance(HostTime::fromSeconds(EngineCoordinator::statusInterval));
        ClocksSnapshot clocks = model.clocks.snapshot();
        EngineCoordinatorTestAccess::publishStreamAndMedia(coordinator, EngineCoordinatorTestAccess::statusNow(coordinator),
                                                           clocks);
        model.clocks.apply(clocks);
    };
    for (int i = 0; i < 40; ++i) step();  // settle the first writes

    int64_t writes = 0;
    // Connected after the settling ticks, so their writes are not counted. The bag is declared
    // after `writes` and so is destroyed before the counter its callbacks refer to.
    ConnectionBag bag;
    bag.add(model.stream.connect([&](const StreamStatus&) { ++writes; }));
    bag.add(model.streamHealth.connect([&](const StreamHealth&) { ++writes; }));
    bag.add(model.extraStreams.connect([&](const std::vector<ExtraStreamStatus>&) { ++writes; }));
    bag.add(model.media.connect([&](const MediaStatus&) { ++writes; }));
    bag.add(model.mediaPreview.connect([&](const MediaPlayerStatus&) { ++writes; }));
    bag.add(model.program.connect([&](const ProgramStatus&) { ++writes; }));
    bag.add(model.alertsModel.alerts.connect([&](const std::vector<OperatorAlert>&) { ++writes; }));
    // Going live may already have read secrets; subtracting this value leaves the reads made by
    // the measured ticks.
    const int64_t readsBefore = store->reads.load();
    int64_t ticks = 0;
    for (auto _ : state) {
        step();
        ++ticks;
    }
    // This and `modelWrites` are totals for the run. `ticks` is reported with them so that a rate
    // can be worked out: 5 writes in 1000 ticks is one every 200.
    state.counters["secretStoreCalls"] = double(store->reads.load() - readsBefore);
    state.counters["modelWrites"] = double(writes);
    state.counters["ticks"] = double(ticks);
}
BENCHMARK(BM_EngineCoordinator_PublishStreamAndMedia_Steady)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
