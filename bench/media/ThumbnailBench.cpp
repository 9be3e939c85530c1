// Probing with a thumbnail beside the ffmpeg command line doing the same picture, and the
// DCT-scaled JPEG decode beside a full-size decode plus libswscale, on files the ffmpeg command
// line makes at start-up.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/FFmpeg.h"
#include "media/StillImage.h"
#include "media/ThumbnailImageCache.h"
#include "media/ThumbnailService.h"

// Compares making a thumbnail through the service with an ffmpeg process doing so, and a reduced
// JPEG decode with a full decode followed by scaling. A ten-second 1080p clip and a 4000 by 3000
// JPEG are made on first use and shared by the benchmarks, and everything written goes into the
// same temporary folder, deleted at exit. ffmpeg is started directly rather than through a shell,
// both for the fixtures and for the timed peer.
extern char** environ;

namespace velmorant {
namespace {

namespace fs = std::filesystem;

// The strings are taken by value because argv needs writable pointers, and they stay alive until
// the child has been waited for. Each argument reaches the program as it is, so spaces in a path
// need no quoting.
bool run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    // posix_spawnp finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Input from /dev/null keeps ffmpeg from reading the terminal, and its output is discarded so
    // that it does not mix with the benchmark table.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number directly. Returning here also matters because pid
    // could still be -1, and waitpid would take that to mean any child.
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code, so it counts as a failure before the code is
    // looked at.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Fixtures {
    fs::path folder = fs::temp_directory_path() / ("velmorant-bench-media-" + std::to_string(::getpid()));
    fs::path movie = folder / "clip.mp4";
    fs::path jpeg = folder / "12mp.jpg";
    Fixtures() {
        fs::create_directories(folder);
        // -shortest ends the clip with the shorter of picture and sound. The JPEG is made only if
        // the clip succeeded.
        if (!run({"ffmpeg", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30000/1001:d=10", "-f", "lavfi", "-i",
                  "sine=sample_rate=48000:duration=10", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt",
                  "yuv420p", "-c:a", "aac", "-shortest", movie.string()}) ||
            !run({"ffmpeg", "-y", "-f", "lavfi", "-i", "testsrc2=s=4000x3000", "-frames:v", "1", "-q:v", "3",
                  jpeg.string()}))
            throw std::runtime_error("ffmpeg could not make the fixtures (is it installed?)");
    }
    ~Fixtures() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Fixtures& fixtures() {
    static Fixtures f;
    return f;
}

void BM_ThumbnailService_ProbeVideo1080p(benchmark::State& state) {
    const auto& f = fixtures();
    ThumbnailService service(f.folder / "thumbs");
    for (auto _ : state) {
        std::error_code ec;
        // The thumbnail of the previous pass is deleted first, so each probe starts without one.
        // The deletion is within the timing.
        fs::remove(service.thumbnailURL(f.movie), ec);
        auto probe = service.probeSync(f.movie);
        if (!probe) state.SkipWithError("probe failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThumbnailService_ProbeVideo1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThumbnailService_ReprobeVideo1080p(benchmark::State& state) {
    const auto& f = fixtures();
    ThumbnailService service(f.folder / "thumbs");
    // This untimed probe comes first so that the loop measures asking again about a file already
    // probed.
    service.probeSync(f.movie);
    for (auto _ : state) benchmark::DoNotOptimize(service.probeSync(f.movie));
}
BENCHMARK(BM_ThumbnailService_ReprobeVideo1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the command line making the same thumbnail.
void BM_FFmpegCommand_Thumbnail1080p(benchmark::State& state) {
    const auto& f = fixtures();
    const auto out = f.folder / "cli.jpg";
    for (auto _ : state) {
        // -ss ahead of -i seeks in the input instead of decoding up to that second. A height of -2
        // keeps the proportions and makes the result even: 1920 by 1080 becomes 480 by 270.
        if (!run({"ffmpeg", "-y", "-ss", "1", "-i", f.movie.string(), "-frames:v", "1", "-vf", "scale=480:-2",
                  out.string()}))
            state.SkipWithError("ffmpeg failed");
    }
}
// The work happens in a child process, whose CPU time is not charged to this one, so wall time has
// to be the measure.
BENCHMARK(BM_FFmpegCommand_Thumbnail1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThumbnailImageCache_DecodeJpeg12MP(benchmark::State& state) {
    const auto& f = fixtures();
    for (auto _ : state) {
        auto image = ThumbnailImageCache::decode(f.jpeg, 320);
        if (!image) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThumbnailImageCache_DecodeJpeg12MP)->Unit(benchmark::kMillisecond);

// The peer: FFmpeg's decoder at full size, then libswscale down to 320 px.
void BM_FullDecodeAndSwscale_Jpeg12MP(benchmark::State& state) {
    const auto& f = fixtures();
    for (auto _ : state) {
        // The file is opened anew in each pass because the cache's decode also starts from a path.
        auto ctx = ffmpeg::openInput(f.jpeg.string());
        const AVCodec* codec = nullptr;
        int index = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        ffmpeg::CodecContext dec(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(dec.get(), ctx->streams[index]->codecpar);
        avcodec_open2(dec.get(), codec, nullptr);
        auto pkt = ffmpeg::makePacket();
        auto frame = ffmpeg::makeFrame();
        av_read_frame(ctx.get(), pkt.get());
        avcodec_send_packet(dec.get(), pkt.get());
        // The null packet tells the decoder that no more input follows, so it hands over a picture
        // it might otherwise hold back while waiting for another packet.
        avcodec_send_packet(dec.get(), nullptr);
        if (avcodec_receive_frame(dec.get(), frame.get()) < 0) state.SkipWithError("decode failed");
        // The limit of 320 must match the one given to ThumbnailImageCache::decode, or the two
        // results would differ in size.
        auto [w, h] = StillImage::fitSize(frame->width, frame->height, 320);
        auto image = StillImage::scaleToBGRA(frame->data, frame->linesize, AVPixelFormat(frame->format), frame->width,
                                             frame->height, w, h);
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullDecodeAndSwscale_Jpeg12MP)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
