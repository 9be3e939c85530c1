// The recordings scan the coordinator runs off the main thread every 5 s, over a generated root
// of 100 sessions with 100 movies each, a "series.json" and an "Inputs" folder of two inputs
// with 20 movies each; beside a plain recursive std::filesystem walk that sums the sizes of the
// same movies, in the same program. Files are sparse: only listings and metadata are read.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "capture/CaptureConfiguration.h"
#include "capture/RecordingSeries.h"
#include "clipservice/RecordingsScan.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;

constexpr int sessions = 100;
constexpr int moviesPerSession = 100;
constexpr int inputsPerSession = 2;
constexpr int moviesPerInput = 20;

void sparseFile(const fs::path& path, off_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (::ftruncate(fd, size) != 0) {}
    ::close(fd);
}

// The generated root, made once for the whole program.
const fs::path& generatedRoot() {
    static test::TemporaryFolder folder;
    static const fs::path root = [] {
        const fs::path root = folder.path() / "recordings";
        RecordingSeries series;
        series.id = Uuid::random();
        series.format = CaptureConfiguration::standard().format;
        const std::string seriesText = toJson(series).dump(2);
        for (int s = 0; s < sessions; ++s) {
            const fs::path session = root / fmt::format("Session 2025-03-{:02d} {:02d}.{:02d}.00", 1 + s / 24, s % 24, s % 60);
            fs::create_directories(session);
            test::writeText(session / "series.json", seriesText);
            test::writeText(session / "index.json", "{}");
            for (int m = 0; m < moviesPerSession; ++m)
                sparseFile(session / fmt::format("segment_{:06d}.mov", m), 40'000'000 + m);
            for (int i = 0; i < inputsPerSession; ++i) {
                const fs::path input = session / "Inputs" / fmt::format("Camera {}", i + 2);
                fs::create_directories(input);
                for (int m = 0; m < moviesPerInput; ++m) sparseFile(input / fmt::format("segment_{:06d}.mov", m), 20'000'000);
            }
        }
        return root;
    }();
    return root;
}

void BM_EngineCoordinator_ScanRecordings(benchmark::State& state) {
    const fs::path& root = generatedRoot();
    int64_t total = 0;
    for (auto _ : state) {
        auto listed = RecordingsScan::scan(root, std::nullopt, std::chrono::system_clock::now());
        total = 0;
        for (const auto& session : *listed) total += session.byteSize;
        benchmark::DoNotOptimize(total);
    }
    state.counters["sessions_per_second"] =
        benchmark::Counter(double(sessions) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes_listed"] = double(total);
}
BENCHMARK(BM_EngineCoordinator_ScanRecordings)->Unit(benchmark::kMillisecond);

// The peer: one recursive walk of the root summing the sizes of every movie in it.
void BM_FilesystemWalk_SumMovieSizes(benchmark::State& state) {
    const fs::path& root = generatedRoot();
    int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.path().extension() == ".mov") total += int64_t(entry.file_size());
        benchmark::DoNotOptimize(total);
    }
    state.counters["sessions_per_second"] =
        benchmark::Counter(double(sessions) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes_listed"] = double(total);
}
BENCHMARK(BM_FilesystemWalk_SumMovieSizes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
