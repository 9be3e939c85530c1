#pragma once
// Test doubles around the switcher: inputs that must know when they are shown, an input kept
// last, a receiver of the switcher's own output, and a switcher whose queues a test can settle.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/EngineOwnership.h"
#include "capture/CaptureFakes.h"
#include "program/Switcher.h"
#include "program/SwitcherKeepsLast.h"
#include "program/SwitcherLiveAware.h"

namespace velmorant::test {

class LiveAwareDevice : public FakeDevice, public SwitcherLiveAware {
public:
    using FakeDevice::FakeDevice;
    void switcherWillShow() override { ++shows; }
    void switcherDidHide() override { ++hides; }
    std::atomic<int> shows{0};
    std::atomic<int> hides{0};
};

/// Like the replay input: live-aware, kept at the end, not counted toward the limit.
class KeepsLastDevice final : public LiveAwareDevice, public SwitcherKeepsLast {
public:
    using LiveAwareDevice::LiveAwareDevice;
};

/// Records what the switcher hands on as a device.
class OutputRecorder final : public CaptureDeviceDelegate {
public:
    void didReceiveFrame(CaptureDevice&, const CaptureFrame& frame) override {
        std::lock_guard g(mutex);
        frames.push_back(frame);
    }
    void didReceiveAudio(CaptureDevice&, const CaptureAudioPacket& packet) override {
        std::lock_guard g(mutex);
        packets.push_back(packet);
    }
    void signalDidChange(CaptureDevice&, const SignalStatus& status) override {
        std::lock_guard g(mutex);
        signals.push_back(status);
    }
    void didDetectFormat(CaptureDevice&, const CaptureFormat& format) override {
        std::lock_guard g(mutex);
        formats.push_back(format);
    }
    void didFail(CaptureDevice&, const CaptureError& error) override {
        std::lock_guard g(mutex);
        failures.push_back(error.message());
    }
    void didWarn(CaptureDevice&, const std::string& message) override {
        std::lock_guard g(mutex);
        warnings.push_back(message);
    }
    void captureDeviceWasRemoved(CaptureDevice&) override { ++removals; }
    void didLoseFrames(CaptureDevice&, int64_t count) override { lost += count; }

    template <class T>
    std::vector<T> copy(const std::vector<T>& v) {
        std::lock_guard g(mutex);
        return v;
    }

    std::mutex mutex;
    std::vector<CaptureFrame> frames;
    std::vector<CaptureAudioPacket> packets;
    std::vector<SignalStatus> signals;
    std::vector<CaptureFormat> formats;
    std::vector<std::string> failures;
    std::vector<std::string> warnings;
    std::atomic<int> removals{0};
    std::atomic<int64_t> lost{0};
};

/// The switcher with its queue reachable: settled after work is queued, ticks counted.
class SwitcherUnderTest final : public Switcher {
public:
    static std::shared_ptr<SwitcherUnderTest> create(HostClock& clock) {
        auto* s = new SwitcherUnderTest(clock);
        return shareEngine(s, s->queue_);
    }
    /// Waits for work queued so far on both queues.
    void settle() {
        queue_.drain();
        control_.drain();
    }
    /// After the test clock moved: lets delayed work that came due run.
    void settleDelayed() {
        queue_.drain();
        queue_.drain();
    }
    MediaTime nextStreamTime() {
        MediaTime t;
        queue_.sync([&] { t = run_.nextStreamTime; });
        return t;
    }
    std::optional<CaptureFormat> preparedFormat() {
        std::optional<CaptureFormat> f;
        queue_.sync([&] { f = looks_.preparedFormat(); });
        return f;
    }
    bool wantsClock() {
        std::lock_guard g(lock_);
        return wantsClock_;
    }
    bool clocked() {
        std::lock_guard g(lock_);
        return clocked_;
    }
    /// Makes the input's strip as the tick does.
    void makeStrip(const Uuid& id) {
        std::lock_guard g(lock_);
        stripLocked(id);
    }
    /// Runs one tick on the switcher's queue at the clock's time and waits for it.
    void tickNow(bool driven) {
        queue_.sync([&] { tick(driven, nowSeconds()); });
    }
    /// A tick the Program clock drives with due time `dueAt`.
    void tickDriven(double dueAt) {
        queue_.sync([&] { tick(true, dueAt); });
    }
    int64_t ticksEmitted() {
        int64_t n = 0;
        queue_.sync([&] { n = run_.ticksEmitted; });
        return n;
    }
    std::atomic<int> ticks{0};

private:
    explicit SwitcherUnderTest(HostClock& clock) : Switcher(clock) {}
    void tick(bool driven, double dueAt) override {
        Switcher::tick(driven, dueAt);
        ++ticks;
    }
};

}  // namespace velmorant::test
