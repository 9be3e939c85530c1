// The streaming service's hand-off on the Program clock's thread: copying one 1080p tick (a
// picture reference and a tick's 48 kHz stereo sound at 59.94) and queueing it for the
// service. The service is not started, so its queue empties as fast as ticks arrive and the
// figure is the clock thread's cost alone.
//
// Then the CPU one RTMP destination costs per second of 1080p29.97 stream to nginx on
// loopback, beside the ffmpeg command line encoding the same raw pictures with the same
// settings and publishing them to the same nginx in real time.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "program/ProgramClock.h"
#include "diagnostics/AppLog.h"
#include "streaming/FfmpegStreamEncoderBackend.h"
#include "streaming/RTMPStreamingService.h"
#include "support/StreamingPeers.h"
#include "support/TestSupport.h"
#include "support/TickDriver.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
// Sets how long the tick driver runs and also the command line's -t, so both sides stream for the
// same time.
constexpr double streamSeconds = 4.0;
constexpr int64_t videoBitrate = 6'000'000;
constexpr int64_t audioBitrate = 160'000;
constexpr int serviceEncoderThreads = 2;

// User and system time together. RUSAGE_SELF covers all threads of this process; RUSAGE_CHILDREN
// covers only children that have ended and been waited for.
double cpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// Eight moving 1080p BGRA pictures, and the same as a raw file for the command line.
struct RawPictures {
    std::vector<PixelBufferRef> pictures;
    // Set by its initialiser before the constructor's body, which opens it.
    fs::path raw = fs::path("/dev/shm") / fmt::format("velmorant-bench-service-{}.bgra", ::getpid());
    RawPictures() {
        std::ofstream out(raw, std::ios::binary);
        for (int i = 0; i < 8; ++i) {
            auto p = PixelBuffer::create(PixelFormat::bgra, 1920, 1080);
            for (int y = 0; y < 1080; ++y) {
                uint8_t* row = p->data(0) + p->stride(0) * size_t(y);
                for (int x = 0; x < 1920; ++x) {
                    // Bytes lie in the order blue, green, red, alpha. Each colour moves at its own
                    // pace from picture to picture and wraps at 256: x = 250 in picture 1 gives
                    // 266, stored as 10.
                    row[x * 4 + 0] = uint8_t(x + i * 16);
                    row[x * 4 + 1] = uint8_t(y + i * 8);
                    row[x * 4 + 2] = uint8_t((x ^ y) + i * 4);
                    row[x * 4 + 3] = 255;
                }
                // Only the 7,680 visible bytes of a row go out, since the command line reads the
                // file as rows without padding.
                out.write(reinterpret_cast<const char*>(row), 1920 * 4);
            }
            pictures.push_back(p);
        }
    }
    ~RawPictures() { fs::remove(raw); }
};

// A server for one benchmark, or the reason there is none. When error is set, server may be null,
// so callers test error first. The folder is declared before the server and so is destroyed after
// it.
struct Nginx {
    test::TemporaryFolder folder;
    std::unique_ptr<test::NginxRTMPServer> server;
    std::string error;
    Nginx() {
        if (auto missing = test::NginxRTMPServer::missing()) {
            error = *missing;
            return;
        }
        server = std::make_unique<test::NginxRTMPServer>(folder.path() / "nginx", std::nullopt);
        if (!server->running()) error = "nginx did not start";
    }
};

// Each iteration takes a new service live, feeds it ticks for four seconds and adds up the CPU
// time and the wall time of that stretch. The server and the pictures are set up once, outside the
// measured part.
void BM_StreamingService_Rtmp1080p30(benchmark::State& state) {
    AppLog::shared().setMirrorEnabled(false);
    Nginx nginx;
    if (!nginx.error.empty()) {
        state.SkipWithError(nginx.error.c_str());
        return;
    }
    // Drawn only after the server check, so a skipped run does not pay for the pictures.
    RawPictures input;
    StreamPreset preset;
    preset.serverURL = fmt::format("rtmp://127.0.0.1:{}/bench", nginx.server->rtmpPort());
    preset.frameRate = FrameRate(1001, 30000);
    preset.videoBitrate = videoBitrate;
    preset.audioBitrate = audioBitrate;
    // Keeps the coding on the CPU, where the figure can see it, as libx264 does on the command
    // line.
    preset.hardwareEncoding = false;
    double cpu = 0, seconds = 0;
    int64_t sent = 0, dropped = 0;
    for (auto _ : state) {
        StreamingServiceDependencies d;
        d.video.backend = std::make_shared<FfmpegStreamEncoderBackend>(FfmpegStreamEncoderBackend::Options{serviceEncoderThreads, false});
        auto service = RTMPStreamingService::create(StreamDestinationKind::customRTMP, nullptr, d);
        service->start(preset, "service", std::nullopt);
        // Waiting for live before the first CPU reading keeps connecting and encoder set-up up to
        // that point out of the cost.
        if (!test::waitFor([&] { return service->state().kind == StreamState::Kind::live; }, 5000)) {
            state.SkipWithError("the stream did not go live");
            return;
        }
        // This counts the whole process, so the driver's own work of making ticks is included,
        // while the separate server process is not.
        const double before = cpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        {
            // The inner scope destroys the driver before the drain below.
            test::TickDriver driver(*service, preset.frameRate, input.pictures);
            std::this_thread::sleep_for(std::chrono::duration<double>(streamSeconds));
        }
        // Comes before the second CPU reading, so work still queued when the ticks end is charged
        // to the stream.
        service->drain();
        cpu += cpuSeconds(RUSAGE_SELF) - before;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Read before stop, while the service still has its stream.
        sent += service->health().framesSent;
        dropped += service->health().framesDropped;
        service->stop();
        service->shutdown();
    }
    // CPU seconds per wall second: 0.5 means half a core.
    state.counters["cpu_per_stream_second"] = seconds > 0 ? cpu / seconds : 0;
    // As the last health window saw them (up to a second before the end).
    state.counters["pictures_sent"] = double(sent) / double(state.iterations());
    state.counters["pictures_dropped"] = double(dropped) / double(state.iterations());
}

// Takes the same pictures, rates and encoder threads as the service, but measures a child process,
// sound source included.
void BM_FfmpegCLI_Rtmp1080p30(benchmark::State& state) {
    Nginx nginx;
    const auto program = test::PeerProcess::find("ffmpeg");
    if (!nginx.error.empty() || !program) {
        state.SkipWithError(program ? nginx.error.c_str() : "ffmpeg is not installed");
        return;
    }
    RawPictures input;
    const FrameRate rate(1001, 30000);
    const fs::path log = fs::temp_directory_path() / fmt::format("velmorant-bench-ffmpeg-rtmp-{}.log", ::getpid());
    double cpu = 0, seconds = 0;
    for (auto _ : state) {
        // A child's time enters this figure only when it has been waited for. The reading after
        // waitForExit therefore holds the whole ffmpeg run, start-up included, and a server still
        // running adds nothing.
        const double before = cpuSeconds(RUSAGE_CHILDREN);
        const auto start = std::chrono::steady_clock::now();
        // -re applies to one input, so it stands before each -i and holds both to real time.
        // Pictures and sine have no end of their own; -t, placed after the inputs, limits the
        // output to four seconds.
        test::PeerProcess ffmpeg(
            {*program, "-nostdin", "-v", "error", "-re", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1920x1080",
             "-framerate", fmt::format("{}/{}", rate.timescale, rate.duration), "-stream_loop", "-1", "-i",
             input.raw.string(), "-re", "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000", "-t",
             fmt::format("{}", streamSeconds), "-vf", "scale=out_color_matrix=bt709:out_range=tv,format=nv12", "-c:v",
             "libx264", "-preset", "superfast", "-tune", "zerolatency", "-x264-params", "sliced-threads=0", "-profile:v", "high", "-bf", "0", "-b:v",
             std::to_string(videoBitrate), "-maxrate", std::to_string(videoBitrate * 11 / 10), "-bufsize",
             std::to_string(videoBitrate * 11 / 10), "-g", std::to_string(int(rate.fps() * 2.0)), "-threads",
             std::to_string(serviceEncoderThreads), "-c:a", "aac", "-b:a", std::to_string(audioBitrate), "-ac", "2", "-f", "flv",
             fmt::format("rtmp://127.0.0.1:{}/bench/cli", nginx.server->rtmpPort())},
            "/dev/null", log);
        const auto status = ffmpeg.waitForExit(std::chrono::seconds(60));
        if (!status || *status != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        cpu += cpuSeconds(RUSAGE_CHILDREN) - before;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["cpu_per_stream_second"] = seconds > 0 ? cpu / seconds : 0;
}

// One tick object is reused and only its number and times change, so building pictures or sound
// stays out of the timed loop.
void BM_StreamingService_Tick(benchmark::State& state) {
    AppLog::shared().setMirrorEnabled(false);
    auto service = RTMPStreamingService::create(StreamDestinationKind::customRTMP);
    ProgramTick tick;
    tick.frameRate = FrameRate(1001, 60000);
    tick.frame.emplace();
    tick.frame->pixelBuffer = PixelBuffer::create(PixelFormat::bgra, 1920, 1080);
    tick.isNewFrame = true;
    // A 59.94 tick lasts 48,000 × 1001 / 60000 = 800.8 sample frames; 801 are used, or 1,602
    // floats in stereo.
    tick.audio.assign(801 * 2, 0.1f);
    // The service does not read the clock; an idle one stands in, never started.
    const auto idleClock = ProgramClock::create(FrameRate(1001, 60000), nullptr);
    ProgramClock* clock = idleClock.get();
    int64_t n = 0;
    for (auto _ : state) {
        tick.number = n;
        // Tick 60 falls at 60,060 / 60,000 = 1.001 s.
        tick.time = MediaTime::make(n * 1001, 60000);
        // Advances by the length of the sound above, so ticks join without a gap or overlap.
        tick.audioSample = n * 801;
        service->didTick(*clock, tick);
        ++n;
        // Keeps the queue short, as a 60 Hz clock would; not timed.
        if (n % 256 == 0) {
            // Pausing the timer has a cost of its own, which doing it once in 256 ticks spreads
            // thin.
            state.PauseTiming();
            service->drain();
            state.ResumeTiming();
        }
    }
    service->shutdown();
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_StreamingService_Tick)->Unit(benchmark::kMicrosecond);
// An iteration's time is mostly the four seconds of streaming, here and for the command line;
// cpu_per_stream_second is the figure to compare.
BENCHMARK(BM_StreamingService_Rtmp1080p30)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FfmpegCLI_Rtmp1080p30)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace velmorant
