// The road of one picture through a capture session: what the device thread pays to hand it
// over, what the session's queue pays to place it and call its sinks, and, for scale, one
// memcpy of the 1080p UYVY picture the road must never copy.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <thread>
#include <vector>

#include "base/HostTime.h"
#include "capture/CaptureSession.h"
#include "diagnostics/AppLog.h"

using namespace velmorant;

namespace {

class BenchDevice final : public CaptureDevice {
public:
    CaptureDeviceInfo info() const override {
        return {{CaptureManufacturer::mock, "bench"}, "Bench", "", "", {CaptureConnection::sdi}, 2, false};
    }
    bool isCapturing() const override { return true; }
    std::optional<CaptureFormat> activeFormat() const override { return std::nullopt; }
    SignalStatus signalStatus() const override { return SignalStatus::unknown(); }
    std::vector<CaptureFormat> supportedFormats(CaptureConnection) const override { return {}; }
    void start(const CaptureConfiguration&) override {}
    void stop() override {}
};

/// Does nothing but count, and check that the picture is the device's own buffer.
class NullSink final : public CaptureSink {
public:
    explicit NullSink(const PixelBuffer* expected) : expected_(expected) {}
    void didStart(CaptureSession&, const RecordingSeries&, const std::shared_ptr<FrameTimeline>&) override {}
    void didReceiveFrame(CaptureSession&, const TimedFrame& frame) override {
        if (!queueClockKnown.load(std::memory_order_relaxed)) {
            pthread_getcpuclockid(pthread_self(), &queueClock);
            queueClockKnown.store(true, std::memory_order_release);
        }
        if (frame.frame.pixelBuffer.get() != expected_) copied = true;
        if (stampBursts) {
            // First and last picture of each burst of eight, as the queue finishes them.
            int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch()).count();
            int64_t k = frames.load(std::memory_order_relaxed) % CaptureSession::maxPendingFrames;
            if (k == 0) burstFirst = now;
            if (k == CaptureSession::maxPendingFrames - 1) burstNanos += now - burstFirst;
        }
        frames.fetch_add(1, std::memory_order_release);
    }
    void didReceiveAudio(CaptureSession&, const TimedAudioPacket&) override {}
    void didEnd(CaptureSession&, const Uuid&) override {}

    std::atomic<int64_t> frames{0};
    std::atomic<bool> copied{false};
    /// CPU clock of the session's queue thread, known after the first picture.
    clockid_t queueClock{};
    std::atomic<bool> queueClockKnown{false};
    /// Sums, per burst of eight pictures, the time from finishing the first to finishing the last.
    bool stampBursts = false;
    int64_t burstFirst = 0;
    std::atomic<int64_t> burstNanos{0};

private:
    const PixelBuffer* expected_;
};

constexpr int width = 1920, height = 1080;

struct Road {
    PixelBufferRef buffer = PixelBuffer::create(PixelFormat::uyvy422, width, height);
    std::shared_ptr<BenchDevice> device = std::make_shared<BenchDevice>();
    std::shared_ptr<CaptureSession> session = CaptureSession::create();
    std::vector<std::shared_ptr<NullSink>> sinks;
    ConnectionBag connections;
    CaptureFormat format;

    explicit Road(int sinkCount) {
        AppLog::shared().setMirrorEnabled(false);
        format.width = width;
        format.height = height;
        format.frameRate = FrameRate(1001, 60000);
        for (int i = 0; i < sinkCount; ++i) {
            sinks.push_back(std::make_shared<NullSink>(buffer.get()));
            connections.add(session->connect(sinks.back()));
        }
        CaptureConfiguration configuration;
        configuration.format = format;
        session->start(device, configuration, RecordingCodec::proRes422);
        (void)session->wantedDeviceID();
    }
    CaptureFrame frame(int64_t n) const {
        CaptureFrame f;
        f.pixelBuffer = buffer;
        f.format = format;
        f.streamTime = format.frameRate.time(n);
        f.duration = format.frameRate.frameDurationTime();
        f.hostTime = HostTime::toMediaTime(1'000'000'000 + n * 16'683'333);
        return f;
    }
    int64_t processed() const { return sinks.front()->frames.load(std::memory_order_acquire); }
    bool anyCopied() const {
        return std::any_of(sinks.begin(), sinks.end(), [](auto& s) { return s->copied.load(); });
    }
};

int64_t cpuNanos(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    size_t k = std::min(samples.size() - 1, size_t(p * double(samples.size() - 1) + 0.5));
    std::nth_element(samples.begin(), samples.begin() + long(k), samples.end());
    return samples[k];
}

/// Spins 50 µs so that the receiving thread finishes and goes to sleep, as it has long done
/// between two pictures at a device's frame rate. How long a thread has slept changes what
/// waking it costs (an idle virtual CPU is slower to wake), so the peer below waits the same.
void letTheReceiverIdle() {
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    while (std::chrono::steady_clock::now() < until) {
    }
}

/// Times single calls as the iteration time and reports their median and 99th percentile.
class Latencies {
public:
    explicit Latencies(benchmark::State& state) : state_(state) { micros_.reserve(1 << 20); }
    template <class F>
    void time(F&& call) {
        auto begin = std::chrono::steady_clock::now();
        call();
        auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state_.SetIterationTime(elapsed);
        micros_.push_back(elapsed * 1e6);
    }
    void report() {
        state_.counters["median_us"] = percentile(micros_, 0.5);
        state_.counters["p99_us"] = percentile(micros_, 0.99);
    }

private:
    benchmark::State& state_;
    std::vector<double> micros_;
};

}  // namespace

// One accepted picture on the device's thread: a counter and one enqueue. The queue is idle
// before each call (the previous picture was fully processed), as it is at a device's frame
// rate, so each call wakes the queue's thread: compare with BM_ConditionVariable_WakeIdleThread.
static void BM_CaptureSession_DeviceThreadAccept(benchmark::State& state) {
    Road road(3);
    road.session->didReceiveFrame(*road.device, road.frame(-1));  // begins the series
    while (road.processed() < 1) std::this_thread::yield();
    road.sinks.front()->frames = 0;
    Latencies latencies(state);
    int64_t n = 0;
    for (auto _ : state) {
        auto f = road.frame(n);
        latencies.time([&] { road.session->didReceiveFrame(*road.device, f); });
        ++n;
        while (road.processed() < n) std::this_thread::yield();
        letTheReceiverIdle();
    }
    latencies.report();
    state.counters["dropped"] = double(road.session->statistics().framesDroppedBackpressure);
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_CaptureSession_DeviceThreadAccept)->UseManualTime();

// The same call while the queue is still working on earlier pictures (1 to 7 waiting): no
// sleeping worker to wake, so this is the lock and the enqueue alone.
static void BM_CaptureSession_DeviceThreadAcceptBusyQueue(benchmark::State& state) {
    Road road(3);
    Latencies latencies(state);
    int64_t n = 0;
    for (auto _ : state) {
        while (n - road.processed() >= CaptureSession::maxPendingFrames - 1) std::this_thread::yield();
        auto f = road.frame(n);
        latencies.time([&] { road.session->didReceiveFrame(*road.device, f); });
        ++n;
    }
    while (road.processed() < n) std::this_thread::yield();
    latencies.report();
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_CaptureSession_DeviceThreadAcceptBusyQueue)->UseManualTime();

// The peer of the call above: handing one item to a thread asleep for the same time with a
// plain mutex and condition variable. The kernel's wake-up dominates both.
static void BM_ConditionVariable_WakeIdleThread(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable cv;
    int64_t queued = 0;
    bool stop = false;
    std::atomic<int64_t> taken{0};
    std::thread worker([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            cv.wait(lock, [&] { return queued > 0 || stop; });
            if (stop) return;
            --queued;
            taken.fetch_add(1, std::memory_order_release);
        }
    });
    Latencies latencies(state);
    int64_t n = 0;
    for (auto _ : state) {
        latencies.time([&] {
            {
                std::lock_guard g(mutex);
                ++queued;
            }
            cv.notify_all();
        });
        ++n;
        while (taken.load(std::memory_order_acquire) < n) std::this_thread::yield();
        letTheReceiverIdle();
    }
    {
        std::lock_guard g(mutex);
        stop = true;
    }
    cv.notify_all();
    worker.join();
    latencies.report();
}
BENCHMARK(BM_ConditionVariable_WakeIdleThread)->UseManualTime();

// The whole road at full speed: the device thread keeps at most 8 pictures waiting and the
// queue places each one and calls three sinks that do nothing.
static void BM_CaptureSession_Queue3NullSinks(benchmark::State& state) {
    Road road(3);
    road.session->didReceiveFrame(*road.device, road.frame(0));  // begins the series
    while (road.processed() < 1) std::this_thread::yield();
    auto& probe = *road.sinks.front();
    while (!probe.queueClockKnown.load(std::memory_order_acquire)) std::this_thread::yield();
    int64_t queueCpuBefore = cpuNanos(probe.queueClock);
    int64_t n = 1;
    for (auto _ : state) {
        while (n - road.processed() >= CaptureSession::maxPendingFrames) std::this_thread::yield();
        road.session->didReceiveFrame(*road.device, road.frame(n));
        ++n;
    }
    while (road.processed() < n) std::this_thread::yield();
    // CPU the queue thread spent per picture: placing it, calling the sinks, and its wake-ups.
    state.counters["queue_cpu_ns_per_frame"] = double(cpuNanos(probe.queueClock) - queueCpuBefore) / double(n - 1);
    --n;
    if (road.anyCopied()) state.SkipWithError("a sink received another buffer than the device's");
    if (road.session->statistics().framesDroppedBackpressure != 0) state.SkipWithError("pictures were dropped");
    state.counters["fps"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
    state.counters["ns_per_frame"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_CaptureSession_Queue3NullSinks)->UseRealTime();

// What the queue pays per picture: eight pictures wait while the queue is held, then it
// places them one after another and calls three sinks that do nothing. The time per iteration
// holds the queue thread's wake-up; `queue_ns_per_frame` is measured on the queue itself, from
// the first picture of a burst to the last, so it is the placing and the sink calls alone.
static void BM_CaptureSession_QueueProcessing(benchmark::State& state) {
    Road road(3);
    road.sinks.back()->stampBursts = true;
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool held = false, open = false;
    road.connections.add(road.session->connectWarning([&](const std::string&) {
        std::unique_lock lock(gateMutex);
        held = true;
        gateChanged.notify_all();
        gateChanged.wait(lock, [&] { return open; });
    }));
    int64_t n = 0;
    for (auto _ : state) {
        {
            std::lock_guard g(gateMutex);
            held = open = false;
        }
        road.session->didWarn(*road.device, "hold");
        {
            std::unique_lock lock(gateMutex);
            gateChanged.wait(lock, [&] { return held; });
        }
        for (int i = 0; i < CaptureSession::maxPendingFrames; ++i) road.session->didReceiveFrame(*road.device, road.frame(n++));
        auto begin = std::chrono::steady_clock::now();
        {
            std::lock_guard g(gateMutex);
            open = true;
        }
        gateChanged.notify_all();
        while (road.processed() < n) {
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    if (road.anyCopied()) state.SkipWithError("a sink received another buffer than the device's");
    if (road.session->statistics().framesDroppedBackpressure != 0) state.SkipWithError("pictures were dropped");
    state.counters["ns_per_frame"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    int64_t bursts = n / CaptureSession::maxPendingFrames;
    if (bursts > 0)
        state.counters["queue_ns_per_frame"] =
            double(road.sinks.back()->burstNanos.load()) / double(bursts * (CaptureSession::maxPendingFrames - 1));
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_CaptureSession_QueueProcessing)->UseManualTime();

// The peer: copying one 1920×1080 UYVY picture (4.1 MB) once.
static void BM_Memcpy_UYVY1080(benchmark::State& state) {
    const size_t bytes = size_t(width) * height * 2;
    std::vector<uint8_t> from(bytes, 0x80), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Memcpy_UYVY1080)->UseRealTime();

// Failure and removal reports on the device's thread must return at once: they only enqueue.
template <bool removal>
static void reportLatency(benchmark::State& state) {
    AppLog::shared().setMirrorEnabled(false);
    BenchDevice device;
    auto session = CaptureSession::create();  // idle: the reports are logged only
    const auto error = CaptureError::hardware("Link lost");
    Latencies latencies(state);
    int64_t n = 0;
    for (auto _ : state) {
        latencies.time([&] {
            if constexpr (removal) session->captureDeviceWasRemoved(device);
            else session->didFail(device, error);
        });
        if (++n % 64 == 0) (void)session->wantedDeviceID();  // let the queue catch up, untimed
    }
    latencies.report();
}
static void BM_CaptureSession_FailureReport(benchmark::State& state) { reportLatency<false>(state); }
static void BM_CaptureSession_RemovalReport(benchmark::State& state) { reportLatency<true>(state); }
BENCHMARK(BM_CaptureSession_FailureReport)->UseManualTime();
BENCHMARK(BM_CaptureSession_RemovalReport)->UseManualTime();
