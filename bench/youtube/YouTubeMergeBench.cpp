// Joining a downloaded video and audio stream of about 200 MB, beside the ffmpeg command line's
// stream copy of the same pair and a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "youtube/YouTubeImporter.h"

namespace velmorant {
namespace {

struct Pair {
    std::filesystem::path folder, video, audio;
    bool made = false;
    Pair() {
        char name[] = "/tmp/velmorant-bench-merge-XXXXXX";
        folder = ::mkdtemp(name);
        video = folder / "v.mp4";
        audio = folder / "a.m4a";
        // Lossless H.264 with B-frames: about 2 MB per second of 720p test picture.
        made = std::system(("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=1280x720:rate=30000/1001 -t 100 "
                            "-c:v libx264 -preset ultrafast -qp 0 -bf 3 -pix_fmt yuv420p '" + video.string() + "'")
                               .c_str()) == 0 &&
               std::system(("ffmpeg -nostdin -y -v error -f lavfi -i sine=frequency=440:sample_rate=48000 -t 100.5 "
                            "-c:a aac -b:a 256k '" + audio.string() + "'")
                               .c_str()) == 0;
    }
    ~Pair() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    int64_t bytes() const { return int64_t(std::filesystem::file_size(video) + std::filesystem::file_size(audio)); }
};

Pair& pair() {
    static Pair p;
    return p;
}

/// Resident set size now and its peak since the last reset, in KiB.
int64_t statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(field)) return std::atoll(line.c_str() + std::strlen(field));
    return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_YouTubeImporter_Merge(benchmark::State& state) {
    auto& p = pair();
    if (!p.made) return state.SkipWithError("ffmpeg could not make the pair");
    const auto out = p.folder / "out.mp4";
    int64_t growth = 0;
    for (auto _ : state) {
        std::filesystem::remove(out);
        resetPeak();
        const int64_t before = statusKiB("VmRSS:");
        YouTubeImporter::merge(p.video, p.audio, out);
        growth = std::max(growth, statusKiB("VmHWM:") - before);
    }
    state.SetBytesProcessed(state.iterations() * p.bytes());
    state.counters["peak_rss_growth_MiB"] = double(growth) / 1024;
}
BENCHMARK(BM_YouTubeImporter_Merge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FFmpegCLI_StreamCopy(benchmark::State& state) {
    auto& p = pair();
    if (!p.made) return state.SkipWithError("ffmpeg could not make the pair");
    const auto out = p.folder / "cli.mp4";
    const std::string command = "ffmpeg -nostdin -y -v error -i '" + p.video.string() + "' -i '" + p.audio.string() +
                                "' -map 0:v:0 -map 1:a:0 -c copy -shortest -movflags +faststart '" + out.string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    state.SetBytesProcessed(state.iterations() * p.bytes());
    state.counters["child_peak_rss_MiB"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_FFmpegCLI_StreamCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PlainCopy_SameBytes(benchmark::State& state) {
    auto& p = pair();
    if (!p.made) return state.SkipWithError("ffmpeg could not make the pair");
    for (auto _ : state) {
        std::filesystem::remove(p.folder / "v.copy");
        std::filesystem::remove(p.folder / "a.copy");
        std::filesystem::copy_file(p.video, p.folder / "v.copy");
        std::filesystem::copy_file(p.audio, p.folder / "a.copy");
    }
    state.SetBytesProcessed(state.iterations() * p.bytes());
}
BENCHMARK(BM_PlainCopy_SameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace velmorant
