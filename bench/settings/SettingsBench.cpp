// Assigning a structured setting (encode + store write) beside a plain JSON dump of the same
// value, and a full load of every key.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "diagnostics/AppLog.h"
#include "settings/AppSettings.h"

namespace velmorant {
namespace {

const RunMode normalRun{"com.torvanel.Velmorant", false, false};

std::vector<SwitcherInputSetting> eightInputs() {
    std::vector<SwitcherInputSetting> inputs;
    for (int i = 0; i < 8; ++i) {
        SwitcherInputSetting input;
        input.id = Uuid::random();
        input.deviceID = {CaptureManufacturer::ndi, "Studio " + std::to_string(i)};
        input.name = "Camera " + std::to_string(i + 1);
        input.configuration = AppSettings::defaultCaptureConfiguration();
        input.audio.gainDB = -i;
        inputs.push_back(input);
    }
    return inputs;
}

void BM_AppSettings_assignSwitcherInputs(benchmark::State& state) {
    AppSettings settings(std::make_shared<InMemoryDefaultsStore>(), normalRun);
    auto a = eightInputs(), b = a;
    b[0].name = "Changed";
    bool flip = false;
    for (auto _ : state) {
        settings.switcherInputs.set((flip = !flip) ? a : b);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppSettings_assignSwitcherInputs);

// The peer: the same value encoded and dumped, without the setting around it.
void BM_Json_dumpSwitcherInputs(benchmark::State& state) {
    auto inputs = eightInputs();
    for (auto _ : state) {
        nlohmann::json json = nlohmann::json::array();
        for (const auto& input : inputs) json.push_back(toJson(input));
        benchmark::DoNotOptimize(json.dump());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Json_dumpSwitcherInputs);

// With the suite file replaced (and fsynced) on every assignment, as the application does.
void BM_AppSettings_assignSwitcherInputsToFile(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "velmorant-settings-bench";
    std::filesystem::create_directories(folder);
    AppSettings settings(std::make_shared<JsonFileDefaultsStore>(folder / "suite.json"), normalRun);
    auto a = eightInputs(), b = a;
    b[0].name = "Changed";
    bool flip = false;
    for (auto _ : state) settings.switcherInputs.set((flip = !flip) ? a : b);
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_AppSettings_assignSwitcherInputsToFile)->Unit(benchmark::kMicrosecond);

void BM_AppSettings_loadAllKeys(benchmark::State& state) {
    auto store = std::make_shared<InMemoryDefaultsStore>();
    {
        AppSettings seed(store, normalRun);
        seed.switcherInputs.set(eightInputs());
    }
    for (auto _ : state) {
        AppSettings settings(store, normalRun);
        benchmark::DoNotOptimize(settings.switcherInputs().size());
    }
}
BENCHMARK(BM_AppSettings_loadAllKeys)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
