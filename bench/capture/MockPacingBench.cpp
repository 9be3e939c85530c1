// How evenly a 59.94 test-pattern input delivers on the real clock: the error of each interval
// between two deliveries against the frame period, over ten seconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/MockCaptureDevice.h"

using namespace velmorant;

namespace {
// Keeps two parallel lists, one entry per delivered frame: when it arrived on the host clock and
// the tick time it carried. Both grow under one lock, so index i names the same frame in each. The
// benchmark reads them after stopping the device.
class TimingDelegate final : public CaptureDeviceDelegate {
public:
    std::mutex mutex;
    std::vector<int64_t> arrivals, tickTimes;
    void didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) override {
        // The clock is read before the lock is taken, so a wait for the mutex does not count as a
        // late delivery.
        int64_t now = HostTime::now();
        std::lock_guard g(mutex);
        arrivals.push_back(now);
        tickTimes.push_back(frame.hostTime.value);
    }
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket&) override {}
    void signalDidChange(CaptureDevice&, const SignalStatus&) override {}
    void didDetectFormat(CaptureDevice&, const CaptureFormat&) override {}
    void didFail(CaptureDevice&, const CaptureError&) override {}
    void didWarn(CaptureDevice&, const std::string&) override {}
    void captureDeviceWasRemoved(CaptureDevice&) override {}
};
}  // namespace

static void BM_MockCaptureDevice_pacing5994(benchmark::State& state) {
    const CaptureFormat format{1920, 1080, FrameRate(1001, 60000), ScanMode::progressive,
                               CapturePixelFormat::yuv422_8bit, VideoColorspace::rec709};
    // About 16,683,333 ns, kept as a double because the period is not a whole number of
    // nanoseconds.
    const double period = 1001.0 / 60000.0 * 1e9;
    std::vector<double> errors;
    size_t frames = 0, catchUps = 0;
    for (auto _ : state) {
        MockCaptureDevice device(MockCaptureDevice::Source::testPattern(), format);
        // A new delegate for each run, so that no interval spans the gap between two runs.
        auto delegate = std::make_shared<TimingDelegate>();
        device.setDelegate(delegate);
        CaptureConfiguration configuration;
        configuration.format = format;
        configuration.audioChannels = 2;
        device.start(configuration);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        device.stop();
        std::lock_guard g(delegate->mutex);
        // n arrivals give n - 1 intervals, and none for zero or one. An interval of 18.683 ms is
        // an error of 2 ms; early and late count alike.
        for (size_t i = 1; i < delegate->arrivals.size(); ++i)
            errors.push_back(std::fabs(double(delegate->arrivals[i] - delegate->arrivals[i - 1]) - period) / 1e6);
        frames += delegate->arrivals.size();
        // Ticks that had to bring two frames because the previous one came too late.
        for (size_t i = 1; i < delegate->tickTimes.size(); ++i) catchUps += delegate->tickTimes[i] == delegate->tickTimes[i - 1];
    }
    // Sorts the caller's vector in place and picks by rank: with 200 values, p = 0.99 reads index
    // 198. The clamp keeps p = 1 inside the vector.
    auto percentile = [](std::vector<double>& values, double p) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[std::min(values.size() - 1, size_t(p * double(values.size())))];
    };
    state.counters["frames"] = double(frames);
    state.counters["p50_error_ms"] = percentile(errors, 0.50);
    state.counters["p99_error_ms"] = percentile(errors, 0.99);
    // The last element is the largest only because the percentile calls above have sorted the
    // errors.
    state.counters["max_error_ms"] = errors.empty() ? 0.0 : errors.back();
    state.counters["catch_up_ticks"] = double(catchUps);
}
BENCHMARK(BM_MockCaptureDevice_pacing5994)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
