// Looping a 1080p H.264 file into 4:2:2 8-bit pictures, beside FFmpeg's own command line
// decoding the same file to nowhere. The file is made once per run with the ffmpeg tool.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "capture/SampleFileSource.h"

using namespace velmorant;

namespace {
constexpr int fileFrames = 120;

// Owns a temporary folder with the encoded movie: the constructor makes both, the destructor
// removes them. The benchmarks must check ready before they use the path.
struct H264File {
    std::filesystem::path folder;
    std::filesystem::path path;
    bool ready = false;
    H264File() {
        // The process id keeps two runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("velmorant-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        path = folder / "hd.mp4";
        // 120 frames at 30 fps make a 4 s movie. Input from /dev/null keeps ffmpeg from reading
        // the terminal.
        std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v " +
                              std::to_string(fileFrames) + " -c:v libx264 -preset veryfast -pix_fmt yuv420p '" +
                              path.string() + "' </dev/null";
        // A missing ffmpeg also ends here as false, since the shell then returns a non-zero
        // status.
        ready = std::system(command.c_str()) == 0;
    }
    ~H264File() {
        // With an error code the removal reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// The movie is encoded on the first call, and both benchmarks then share it. Each calls this
// before its timed loop, so the encoding is not measured.
const H264File& file() {
    static H264File made;
    return made;
}
}  // namespace

static void BM_SampleFileSource_decode1080pH264(benchmark::State& state) {
    if (!file().ready) {
        state.SkipWithError("ffmpeg could not make the 1080p H.264 file");
        return;
    }
    SampleFileSource source(file().path);
    for (int n = 0; n < 30; ++n) source.nextPixelBuffer();  // the decoder threads fill up first
    for (auto _ : state) {
        auto picture = source.nextPixelBuffer();
        if (!picture) {
            state.SkipWithError("no picture");
            break;
        }
        benchmark::DoNotOptimize(picture->data());
    }
    // One iteration is one picture, so the iteration rate is the frame rate.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SampleFileSource_decode1080pH264)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// Peer: `ffmpeg -i file -f null -` on the same file, whole runs.
static void BM_FFmpegCLI_nullDecode1080pH264(benchmark::State& state) {
    if (!file().ready) {
        state.SkipWithError("ffmpeg could not make the 1080p H.264 file");
        return;
    }
    const std::string command = "ffmpeg -v error -i '" + file().path.string() + "' -f null - </dev/null";
    for (auto _ : state) {
        // Each iteration pays for starting the process and opening the file as well as for
        // decoding.
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
    }
    // One iteration decodes the whole file: a run of 0.5 s counts as 240 fps.
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()) * fileFrames, benchmark::Counter::kIsRate);
}
// The decoding happens in a child process, whose CPU time the benchmark's own thread does not
// show, hence real time.
BENCHMARK(BM_FFmpegCLI_nullDecode1080pH264)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
