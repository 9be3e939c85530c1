// One status tick that publishes ~25 unchanged status records into the model, beside a raw copy
// and comparison of the same records.
#include <benchmark/benchmark.h>

#include <array>

#include "app/AlertsModel.h"
#include "app/ModelProperty.h"
#include "delay/AllocationCounter.h"
#include "delay/ProgramDelayStatus.h"
#include "recording/EngineStatus.h"

namespace velmorant {
namespace {

// The two counts size the arrays and also give the items per tick, 13 + 12 = 25, so the reported
// rate is per record and not per tick.
constexpr int engineRecords = 13, delayRecords = 12;

// The series ID is random, so two calls give records that compare unequal. Each benchmark calls
// this once and reuses the result.
EngineStatus sampleEngineStatus() {
    EngineStatus status;
    status.deviceName = "Camera 1";
    status.inputName = "SDI";
    status.liveFrame = 123456;
    status.oldestFrame = 100;
    status.seriesID = Uuid::random();
    return status;
}

void BM_ModelProperty_publishUnchangedTick(benchmark::State& state) {
    std::array<ModelProperty<EngineStatus>, engineRecords> engine;
    std::array<ModelProperty<ProgramDelayStatus>, delayRecords> delay;
    const EngineStatus engineStatus = sampleEngineStatus();
    const ProgramDelayStatus delayStatus{};
    int notified = 0;
    ConnectionBag connections;
    for (auto& field : engine) {
        // Set before connecting: going from a default record to the sample is a real change and
        // would otherwise count in notified.
        field.set(engineStatus);
        connections.add(field.connect([&](const EngineStatus&) { ++notified; }));
    }
    // These fields are not set first, since delayStatus is itself a default-built record.
    for (auto& field : delay) connections.add(field.connect([&](const ProgramDelayStatus&) { ++notified; }));
    for (auto _ : state) {
        for (auto& field : engine) field.set(engineStatus);
        for (auto& field : delay) field.set(delayStatus);
    }
    // Checked after the loop, so the timed part holds only the 25 set calls of each tick.
    if (notified != 0) state.SkipWithError("an unchanged record notified");
    state.SetItemsProcessed(state.iterations() * (engineRecords + delayRecords));
}
BENCHMARK(BM_ModelProperty_publishUnchangedTick);

// The peer: the records copied and compared as plain structs.
void BM_RawStructs_copyAndCompareTick(benchmark::State& state) {
    std::array<EngineStatus, engineRecords> engine;
    std::array<ProgramDelayStatus, delayRecords> delay;
    const EngineStatus engineStatus = sampleEngineStatus();
    const ProgramDelayStatus delayStatus{};
    engine.fill(engineStatus);
    int differing = 0;
    for (auto _ : state) {
        for (auto& record : engine) {
            // Copied anew for each record, so that the cost of copying its strings is part of
            // every tick.
            EngineStatus copy = engineStatus;
            differing += !(copy == record);
        }
        for (auto& record : delay) {
            ProgramDelayStatus copy = delayStatus;
            differing += !(copy == record);
        }
        // Keeps the compiler from dropping the comparisons, whose sum is not used otherwise.
        benchmark::DoNotOptimize(differing);
    }
    state.SetItemsProcessed(state.iterations() * (engineRecords + delayRecords));
}
BENCHMARK(BM_RawStructs_copyAndCompareTick);

// The status tick's expiry check of a full alert list of which nothing has expired.
void BM_AlertsModel_pruneNothingExpired(benchmark::State& state) {
    AppLog::shared().setMirrorEnabled(false);
    AlertsModel model;
    const Date now = std::chrono::system_clock::now();
    for (int i = 0; i < int(AlertsModel::capacity); ++i)
        model.append(OperatorAlert{Uuid::random(), i % 2 ? OperatorAlert::Severity::critical : OperatorAlert::Severity::info,
                                   "Alert " + std::to_string(i), "detail", now});
    int heard = 0;
    // Connected once the list is full, so the appends are not heard.
    auto listener = model.alerts.connect([&](const auto&) { ++heard; });
    int64_t allocations = 0;
    for (auto _ : state) {
        // A new count for each pass, so the sum covers the prune call and not the loop around it.
        test::AllocationCount count;
        // The time passed in is fixed at one second after the alerts' shared stamp, so they never
        // age, however long the run lasts.
        model.pruneAlerts(now + std::chrono::seconds(1));
        allocations += count.value();
    }
    if (heard != 0 || model.alerts().size() != AlertsModel::capacity) state.SkipWithError("an alert expired");
    if (allocations != 0) state.SkipWithError("pruning allocated");
    // One item is one pass over the whole list, not one alert.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AlertsModel_pruneNothingExpired);

}  // namespace
}  // namespace velmorant
