// The network input's player path at 1080p30 (H.264 and AAC in an MP4 served over loopback
// HTTP): CPU per second of media and the jitter of picture release against the frame period,
// beside `ffmpeg -re -i <same address> -f null -` run from this program on the same file.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "capture/CaptureDeviceDelegate.h"
#include "capture/CaptureError.h"
#include "diagnostics/AppLog.h"
#include "ingest/network/NetworkCaptureDevice.h"
#include "support/LoopbackHTTPServer.h"

// Declared at global scope so that it names the C library's variable; inside the namespace it
// would be a different one. It hands this program's environment to the spawned ffmpeg.
extern char** environ;

namespace velmorant {
namespace {

constexpr double mediaSeconds = 6;

// Encodes the movie once, reads it into memory and deletes the file, so both benchmarks serve the
// same bytes. Failure is remembered as well and gives null on every call.
const std::string* movie() {
    static const std::optional<std::string> bytes = []() -> std::optional<std::string> {
        const auto path = std::filesystem::temp_directory_path() / fmt::format("velmorant-bench-{}.mp4", ::getpid());
        const std::string command = fmt::format(
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30000/1001 "
            "-f lavfi -i sine=frequency=440:sample_rate=48000 -t {} -c:v libx264 -preset veryfast -b:v 6M "
            "-pix_fmt yuv420p -c:a aac -ac 2 -movflags +faststart '{}'",
            mediaSeconds, path.string());
        if (std::system(command.c_str()) != 0) return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        std::stringstream body;
        body << in.rdbuf();
        std::filesystem::remove(path);
        return body.str();
    }();
    return bytes ? &*bytes : nullptr;
}

// Counts the time of all threads in this process, so work the device does off the calling thread
// is included. Child processes are not.
double processCPUSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Notes the host time at which each picture arrives and ignores the rest. The mutex guards the
// list between the thread that delivers pictures and the benchmark that reads it.
struct ReleaseLog final : CaptureDeviceDelegate {
    std::mutex mutex;
    std::vector<int64_t> hostTimes;
    void didReceiveFrame(CaptureDevice&, const CaptureFrame&) override {
        std::lock_guard lock(mutex);
        hostTimes.push_back(HostTime::now());
    }
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket&) override {}
    void signalDidChange(CaptureDevice&, const SignalStatus&) override {}
    void didDetectFormat(CaptureDevice&, const CaptureFormat&) override {}
    void didFail(CaptureDevice&, const CaptureError&) override {}
    void didWarn(CaptureDevice&, const std::string&) override {}
    void captureDeviceWasRemoved(CaptureDevice&) override {}
};

void BM_NetworkCaptureDevice_Player1080p30(benchmark::State& state) {
    const std::string* bytes = movie();
    if (!bytes) return state.SkipWithError("ffmpeg could not make the movie");
    AppLog::shared().setMirrorEnabled(false);
    test::LoopbackHTTPServer server;
    server.route("/show.mp4", {200, *bytes, {}});
    double cpu = 0, media = 0, p99 = 0;
    for (auto _ : state) {
        auto device = NetworkCaptureDevice::create(server.url("/show.mp4"));
        auto log = std::make_shared<ReleaseLog>();
        // Set before the start, so the first pictures are logged too.
        device->setDelegate(log);
        const double before = processCPUSeconds();
        device->start(CaptureConfiguration{});
        // Stops half a second before the 6 s movie ends, which keeps the end of the stream out of
        // the gaps measured below. The same 5.5 s is added to the media time.
        std::this_thread::sleep_for(std::chrono::duration<double>(mediaSeconds - 0.5));
        device->stop();
        cpu += processCPUSeconds() - before;
        media += mediaSeconds - 0.5;
        std::lock_guard lock(log->mutex);
        std::vector<double> deviations;
        const double period = 1001.0 / 30000;
        // Starting at 1 pairs each time with the one before it, and an empty log simply gives no
        // gaps. A gap of 35.0 ms against the 33.37 ms period is a deviation of 1.63 ms, or about
        // 0.05 of a period.
        for (size_t i = 1; i < log->hostTimes.size(); ++i)
            deviations.push_back(std::abs(HostTime::toSeconds(log->hostTimes[i] - log->hostTimes[i - 1]) - period));
        // Ten gaps need at least eleven pictures; this also keeps the index below from being taken
        // on an empty list.
        if (deviations.size() < 10) return state.SkipWithError("too few pictures were released");
        std::sort(deviations.begin(), deviations.end());
        // With 160 deviations the index is 159 * 0.99 = 157.41, cut to 157, the third largest.
        // Over several iterations the worst value is kept.
        p99 = std::max(p99, deviations[size_t(double(deviations.size() - 1) * 0.99)] / period);
    }
    state.counters["cpu_per_media_second"] = cpu / media;
    state.counters["release_jitter_p99_of_period"] = p99;
}
// An iteration mostly sleeps, so wall time is the time to report; the CPU cost goes into its own
// counter.
BENCHMARK(BM_NetworkCaptureDevice_Player1080p30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_FFmpeg_ReNullOutput1080p30(benchmark::State& state) {
    const std::string* bytes = movie();
    if (!bytes) return state.SkipWithError("ffmpeg could not make the movie");
    test::LoopbackHTTPServer server;
    server.route("/show.mp4", {200, *bytes, {}});
    const std::string url = server.url("/show.mp4");
    double cpu = 0, media = 0;
    for (auto _ : state) {
        std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-re",
                                              "-i",     url,        "-f",           "null", "-"};
        // These pointers lead into the strings of `arguments`, which must stay unchanged until the
        // spawn. The null entry ends the list.
        std::vector<char*> argv;
        for (auto& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0)
            return state.SkipWithError("ffmpeg could not be started");
        int status = 0;
        rusage usage{};
        // Gives the user and kernel time of this one child after it has ended, so the work of
        // serving the file from this process is not charged to ffmpeg.
        wait4(pid, &status, 0, &usage);
        cpu += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        // ffmpeg plays the whole movie, so the full 6 s count here, against 5.5 s for the device.
        // Dividing by media time makes the two comparable.
        media += mediaSeconds;
    }
    state.counters["cpu_per_media_second"] = cpu / media;
}
BENCHMARK(BM_FFmpeg_ReNullOutput1080p30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace velmorant
