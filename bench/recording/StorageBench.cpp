#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <future>
#include <mutex>

#include "base/Uuid.h"
#include "diagnostics/AppLog.h"
#include "recording/StorageMonitor.h"

using namespace velmorant;
namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr int64_t speedTestBytes = 536'870'912;

// Where the write benchmarks write: VELMORANT_BENCH_DIR, else the temporary folder.
fs::path storageBenchFolder() {
    const char* dir = std::getenv("VELMORANT_BENCH_DIR");
    auto folder = fs::path(dir && *dir ? dir : fs::temp_directory_path().c_str()) /
                  ("velmorant-bench-" + Uuid::random().toString());
    fs::create_directories(folder);
    return folder;
}

StorageMonitorOptions quietOptions() {
    StorageMonitorOptions o;
    o.watchUnmounts = [](std::function<void()>) { return std::shared_ptr<void>(); };
    return o;
}

}  // namespace

// The volume probe alone: the mount table, a few stats and a statvfs.
static void BM_StorageMonitor_probe(benchmark::State& state) {
    auto folder = storageBenchFolder();
    for (auto _ : state) benchmark::DoNotOptimize(StorageMonitor::probe(folder / "Session" / "Sub"));
    state.SetItemsProcessed(state.iterations());
    fs::remove_all(folder);
}
BENCHMARK(BM_StorageMonitor_probe);

// One whole poll on the monitor's queue, started by update() and ended by onChange.
static void BM_StorageMonitor_poll(benchmark::State& state) {
    AppLog::shared().setMirrorEnabled(false);
    auto folder = storageBenchFolder();
    StorageMonitorProviders providers;
    providers.nominalRate = [] { return 18'375'018.0; };
    providers.droppedFrames = [] { return int64_t(0); };
    auto monitor = StorageMonitor::create(folder, 0, providers, quietOptions());
    std::mutex mutex;
    std::condition_variable cv;
    int64_t polls = 0;
    Connection connection = monitor->connectChange([&](const DiskStatus&) {
        std::lock_guard g(mutex);
        ++polls;
        cv.notify_all();
    });
    for (auto _ : state) {
        int64_t before;
        {
            std::lock_guard g(mutex);
            before = polls;
        }
        monitor->update(folder, 0);
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return polls > before; });
    }
    state.SetItemsProcessed(state.iterations());
    fs::remove_all(folder);
}
BENCHMARK(BM_StorageMonitor_poll)->UseRealTime();

// dd writing what the speed test writes, with direct I/O and a final fsync; gives dd's own figure
// in bytes per second, which like the speed test's runs from the first write to the end of the
// flush. Absent when dd cannot run.
std::optional<double> ddBytesPerSecond(const fs::path& folder) {
    auto report = folder / "dd.txt";
    std::vector<std::string> args{"dd", "if=/dev/zero", "of=" + (folder / "f").string(), "bs=8M", "count=64",
                                  "oflag=direct", "conv=fsync"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    int spawned = posix_spawnp(&pid, "dd", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    fs::remove(folder / "f");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    // "536870912 bytes (537 MB, 512 MiB) copied, 0.8 s, 671 MB/s"
    std::ifstream in(report);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto copied = text.find("copied, ");
    if (copied == std::string::npos) return std::nullopt;
    double seconds = std::strtod(text.c_str() + copied + 8, nullptr);
    return seconds > 0 ? double(speedTestBytes) / seconds : std::optional<double>();
}

// The 512 MiB write-speed test, each run followed by dd writing the same on the same folder, so
// that the two figures share the machine's state of the moment.
static void BM_StorageMonitor_writeSpeed(benchmark::State& state) {
    AppLog::shared().setMirrorEnabled(false);
    auto folder = storageBenchFolder();
    auto monitor = StorageMonitor::create(folder, 0, {}, quietOptions());
    double measured = 0, dd = 0;
    bool ddFirst = false;  // alternate, so that neither run always follows the other's clean-up
    for (auto _ : state) {
        std::optional<double> peer;
        if (ddFirst) {
            state.PauseTiming();
            peer = ddBytesPerSecond(folder);
            state.ResumeTiming();
        }
        std::promise<WriteSpeedResult> done;
        monitor->measureWriteSpeed([&](WriteSpeedResult r) { done.set_value(std::move(r)); });
        auto result = done.get_future().get();
        if (auto* error = std::get_if<StorageError>(&result)) {
            state.SkipWithError(error->what());
            break;
        }
        measured += std::get<double>(result);
        if (!ddFirst) {
            state.PauseTiming();
            peer = ddBytesPerSecond(folder);
            state.ResumeTiming();
        }
        ddFirst = !ddFirst;
        if (!peer) {
            state.SkipWithError("dd did not run");
            break;
        }
        dd += *peer;
    }
    auto n = double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * speedTestBytes);
    state.counters["measured_MBps"] = measured / n / 1e6;
    state.counters["dd_MBps"] = dd / n / 1e6;
    state.counters["measured_over_dd"] = dd > 0 ? measured / dd : 0;
    fs::remove_all(folder);
}
BENCHMARK(BM_StorageMonitor_writeSpeed)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();
