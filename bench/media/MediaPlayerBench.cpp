// One picture decoded and converted to BGRA by the media file player, beside the ffmpeg
// command line decoding the same file to BGRA (`ffmpeg -i f -pix_fmt bgra -f null -`), per
// picture, on files the ffmpeg command line makes at start-up.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "base/HostTime.h"
#include "base/MediaFilePlayer.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;

// Measures the time to get one BGRA picture out of a movie file, through the player and through an
// ffmpeg process. Two movies are made on first use and shared by all four benchmarks. The player
// side steps a hand-driven clock by one picture period per iteration, while the ffmpeg side times
// a run over the whole file and divides by its picture count, which puts both on the same
// per-picture scale.
bool shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

struct Movies {
    fs::path folder = fs::temp_directory_path() / ("velmorant-bench-player-" + std::to_string(::getpid()));
    fs::path h264 = folder / "1080p5994.mp4";  // 4 s, 240 pictures
    fs::path prores = folder / "1080p2997.mov";  // 2 s, 60 pictures
    Movies() {
        fs::create_directories(folder);
        // The second movie is made only if the first succeeded. The paths are quoted because the
        // command passes through a shell.
        if (!shell("ffmpeg -y -f lavfi -i testsrc2=s=1920x1080:r=60000/1001:d=4 -c:v libx264 -preset veryfast "
                   "-pix_fmt yuv420p -g 60 '" + h264.string() + "'") ||
            !shell("ffmpeg -y -f lavfi -i testsrc2=s=1920x1080:r=30000/1001:d=2 -c:v prores_ks -profile:v 2 "
                   "-pix_fmt yuv422p10le '" + prores.string() + "'"))
            throw std::runtime_error("ffmpeg could not make the fixtures (is it installed?)");
    }
    ~Movies() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const Movies& movies() {
    static Movies m;
    return m;
}

void decodeConvert(benchmark::State& state, const fs::path& file, int64_t frameNanos) {
    TestHostClock clock;
    MediaFilePlayer player(file, nullptr, nullptr, clock);
    if (player.status() != MediaFilePlayer::Status::readyToPlay) {
        state.SkipWithError(player.errorText().c_str());
        return;
    }
    player.play();
    for (auto _ : state) {
        // Time moves only here, so the loop runs as fast as pictures can be delivered instead of
        // waiting for real time.
        clock.advance(frameNanos);
        auto picture = player.advance(player.itemTime());
        if (!picture) {
            // Without a picture the player is rewound and started again, with the timer stopped so
            // that the seek stays out of the result.
            state.PauseTiming();
            player.seek(0);
            player.play();
            state.ResumeTiming();
            continue;
        }
        benchmark::DoNotOptimize(picture->buffer->data());
    }
}

void peer(benchmark::State& state, const fs::path& file, int pictures) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!shell("ffmpeg -nostdin -i '" + file.string() + "' -pix_fmt bgra -f null -")) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // A run of 0.48 s over 240 pictures is reported as 2 ms. Process start-up is part of the
        // figure, spread over the pictures.
        state.SetIterationTime(took.count() / pictures);
    }
}

void BM_MediaPlayer_DecodeConvert1080pH264(benchmark::State& state) {
    // Dividing first keeps the product within int: 1'001'000'000 / 60'000 truncates to 16'683,
    // giving 16'683'000 ns. Multiplying first would overflow.
    decodeConvert(state, movies().h264, 1'001'000'000 / 60'000 * 1000);
}
void BM_MediaPlayer_DecodeConvert1080pProRes(benchmark::State& state) {
    decodeConvert(state, movies().prores, 1'001'000'000 / 30'000 * 1000);
}
// The counts must follow the movies' length and rate: 4 s at 60000/1001 is 239.76, so 240
// pictures, and 2 s at half that rate gives 60.
void BM_MediaPlayer_FFmpegPeer1080pH264(benchmark::State& state) { peer(state, movies().h264, 240); }
void BM_MediaPlayer_FFmpegPeer1080pProRes(benchmark::State& state) { peer(state, movies().prores, 60); }

BENCHMARK(BM_MediaPlayer_DecodeConvert1080pH264)->Unit(benchmark::kMillisecond);
// The count is fixed because the reported time is one picture's share of a run. Left to itself,
// the library would repeat whole runs until those small shares added up to its minimum time.
BENCHMARK(BM_MediaPlayer_FFmpegPeer1080pH264)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediaPlayer_DecodeConvert1080pProRes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediaPlayer_FFmpegPeer1080pProRes)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
