// An SRT input at 1080p59.94, 8 Mbit/s H.264 and AAC, from the socket to capture frames: the
// process's CPU time per second of stream while srt-live-transmit sends an ffmpeg-made stream
// in real time, beside `ffmpeg -i in.ts -f null -` decoding the same file with the same slice
// threads. Counter: CPU seconds per second of stream.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/resource.h>

#include <fmt/format.h>

#include "capture/CaptureDeviceDelegate.h"
#include "ingest/SRTCaptureDevice.h"
#include "PeerProcess.h"
#include "support/TestSupport.h"
#include "support/UDPRelay.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SRT::Bytes;

// Sets the length of the encoded stream, the pace at which it is sent and the divisor of both CPU
// figures, so these stay in step.
constexpr double streamSeconds = 5;
// Given to the device and to ffmpeg alike, so both decode with the same number of threads.
constexpr int decodeThreads = 2;

/// Counts what arrives and keeps nothing.
class CountingDelegate final : public CaptureDeviceDelegate {
public:
    void didReceiveFrame(CaptureDevice&, const CaptureFrame&) override { ++frames; }
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket&) override { ++packets; }
    void signalDidChange(CaptureDevice&, const SignalStatus&) override {}
    void didDetectFormat(CaptureDevice&, const CaptureFormat&) override {}
    void didFail(CaptureDevice&, const CaptureError&) override {}
    void didWarn(CaptureDevice&, const std::string&) override {}
    void captureDeviceWasRemoved(CaptureDevice&) override {}
    // Atomic because the callbacks may run on the device's threads while the benchmark thread
    // reads the count.
    std::atomic<int> frames = 0;
    std::atomic<int> packets = 0;
};

// With RUSAGE_SELF this covers all threads of this process; with RUSAGE_CHILDREN, only children
// that have ended and been waited for. User and kernel time are added.
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// The 1080p59.94 stream, made once per run.
struct Fixture {
    // Must stay ahead of `ts`, whose initialiser uses it: members are built in the order they are
    // declared.
    test::TemporaryFolder folder;
    fs::path ts = folder.path() / "in.ts";
    bool made = false;
};

// Encodes on the first call and returns the same object afterwards. `made` becomes true only when
// ffmpeg exits with 0, so after a failure the next caller tries again.
Fixture& fixture(const std::string& ffmpeg) {
    static Fixture f;
    if (!f.made) {
        test::PeerProcess make({ffmpeg, "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc2=size=1920x1080:rate=60000/1001", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=48000", "-t", fmt::format("{}", streamSeconds),
                                "-c:v", "libx264", "-preset", "veryfast", "-b:v", "8M", "-maxrate", "8M", "-bufsize",
                                "8M", "-bf", "2", "-g", "60", "-c:a", "aac", "-b:a", "128k", "-f", "mpegts",
                                f.ts.string()},
                               f.folder.path() / "ffmpeg.out", f.folder.path() / "ffmpeg.err");
        make.closeInput();
        f.made = make.waitForExit(300s) == 0;
    }
    return f;
}

void BM_SRTCaptureDevice_1080p60(benchmark::State& state) {
    const auto peer = test::PeerProcess::find("srt-live-transmit");
    const auto ffmpeg = test::PeerProcess::find("ffmpeg");
    if (!peer || !ffmpeg) {
        state.SkipWithError("srt-live-transmit or ffmpeg is missing (packages srt-tools, ffmpeg)");
        return;
    }
    Fixture& f = fixture(*ffmpeg);
    const Bytes stream = test::readFile(f.ts);
    if (!f.made || stream.empty()) {
        state.SkipWithError("the stream could not be made");
        return;
    }
    double perSecond = 0;
    for (auto _ : state) {
        test::TemporaryFolder work;
        const int port = test::freeUDPPort();
        // The device listens and the sender calls it, which is why the device is started first.
        // The 120 here matches the latency in the sender's address.
        auto device = SRTCaptureDevice::make({Uuid::random(), "Bench", SRTReceiverMode::listener(port), 120, ""},
                                             [] { return std::optional<std::string>(""); },
                                             {&HostClock::system(), SRTSocketProvider::system(), decodeThreads});
        auto delegate = std::make_shared<CountingDelegate>();
        device->setDelegate(delegate);
        device->start({});
        // Gives the listener time to open its port before the caller starts.
        std::this_thread::sleep_for(200ms);
        test::PeerProcess sender({*peer, "-a:no", "-q", "file://con",
                                  fmt::format("srt://127.0.0.1:{}?mode=caller&latency=120", port)},
                                 work.path() / "out", work.path() / "err");
        // Holds the stream back until the device reports a peer, so the connection's set-up stays
        // out of the CPU time taken below.
        test::waitFor([&] {
            const auto s = device->statistics();
            return s && s->peer.has_value();
        }, 10'000);
        // Real time: the stream's bytes spread evenly over its length.
        const double before = cpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        // Eight groups of seven 188-byte transport packets, 10,528 bytes. At 8 Mbit/s, a million
        // bytes a second, that is a write about every 10.5 ms.
        constexpr size_t piece = 188 * 7 * 8;
        const double bytesPerSecond = double(stream.size()) / streamSeconds;
        for (size_t offset = 0; offset < stream.size(); offset += piece) {
            // Each write has a fixed time counted from the start, so a late one does not push back
            // those after it. In a stream of 5,000,000 bytes, offset 1,052,800 is due at 1.0528 s.
            std::this_thread::sleep_until(start + std::chrono::duration<double>(double(offset) / bytesPerSecond));
            // The last piece is usually shorter, so its end is held to the stream's size.
            test::writeAll(sender.inputFD(), Bytes(stream.begin() + ptrdiff_t(offset),
                                                   stream.begin() + ptrdiff_t(std::min(stream.size(), offset + piece))));
        }
        // The last pictures leave after the latency and the decoder's delay.
        std::this_thread::sleep_for(500ms);
        // Read before the device stops, so shutting down is not counted. The sender is a separate
        // process and is left out as well. 2.5 CPU seconds over the 5 s stream would give 0.5,
        // half a core.
        perSecond = (cpuSeconds(RUSAGE_SELF) - before) / streamSeconds;
        device->stop();
        // Shows whether the CPU figure covers the whole stream: 5 s at 59.94 pictures a second is
        // about 300.
        state.counters["frames"] = delegate->frames.load();
    }
    state.counters["CPU s per s"] = perSecond;
}
BENCHMARK(BM_SRTCaptureDevice_1080p60)->Iterations(1)->Unit(benchmark::kMillisecond);

/// The peer: ffmpeg decoding the same file with as many slice threads, as fast as it can.
void BM_FFmpeg_DecodeSameStream(benchmark::State& state) {
    const auto ffmpeg = test::PeerProcess::find("ffmpeg");
    if (!ffmpeg) {
        state.SkipWithError("ffmpeg is missing");
        return;
    }
    // If the stream has yet to be made, it is encoded here, before the first CPU reading, so the
    // encoder's time stays out of the result.
    Fixture& f = fixture(*ffmpeg);
    if (!f.made) {
        state.SkipWithError("the stream could not be made");
        return;
    }
    double perSecond = 0;
    for (auto _ : state) {
        // This total covers all children waited for so far, the encoder among them, so only the
        // difference belongs to this decode.
        const double before = cpuSeconds(RUSAGE_CHILDREN);
        test::PeerProcess decode({*ffmpeg, "-nostdin", "-v", "error", "-threads", fmt::format("{}", decodeThreads),
                                  "-thread_type", "slice", "-i", f.ts.string(), "-f", "null", "-"},
                                 f.folder.path() / "decode.out", f.folder.path() / "decode.err");
        decode.closeInput();
        // A child's time joins the total only once it has been waited for, so this must come
        // before the second reading.
        decode.waitForExit(120s);
        perSecond = (cpuSeconds(RUSAGE_CHILDREN) - before) / streamSeconds;
    }
    state.counters["CPU s per s"] = perSecond;
}
BENCHMARK(BM_FFmpeg_DecodeSameStream)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
