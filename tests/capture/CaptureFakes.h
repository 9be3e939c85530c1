#pragma once
// Test doubles around the capture session: a device that delivers from its own thread, a
// switcher that records what it adopted, sinks that record what they were told, and a provider
// whose list can change from a thread of its own.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/HostTime.h"
#include "base/SerialQueue.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceProvider.h"
#include "capture/CaptureSession.h"
#include "capture/CaptureSink.h"
#include "capture/FrameTimeline.h"
#include "capture/InputFrameSink.h"
#include "capture/SwitcherDevice.h"
#include "support/TestSupport.h"

namespace velmorant::test {

CaptureFormat hd1080(FrameRate rate = FrameRate(1, 25), ScanMode scan = ScanMode::progressive);
CaptureDeviceInfo fakeInfo(const std::string& name, CaptureManufacturer manufacturer = CaptureManufacturer::mock,
                           int64_t maxAudioChannels = 8);
/// A picture at stream frame `streamFrame` of `format`'s rate, captured at `hostNanos`.
CaptureFrame makeFrame(const CaptureFormat& format, int64_t streamFrame, int64_t hostNanos, bool validSignal = true,
                       PixelBufferRef buffer = nullptr);
/// HDMI, 1080p25, 8 (or the given) audio channels of 24 bits.
CaptureConfiguration testConfiguration(int64_t audioChannels = 8);
CaptureAudioPacket makePacket(MediaTime streamTime, MediaTime hostTime, int64_t frames = 480);
/// Nanoseconds of `frames` frames at `rate`, from `startNanos`.
int64_t hostAt(const FrameRate& rate, int64_t frames, int64_t startNanos = 1'000'000'000);

/// A capture device whose deliveries run on its own thread, to whatever delegate it has then.
/// Test code asks for deliveries; `flush()` waits until they reached the delegate.
template <class Base>
class FakeDeviceT : public Base {
public:
    explicit FakeDeviceT(CaptureDeviceInfo info) : info_(std::move(info)), thread_("test.fake.device") {}
    ~FakeDeviceT() override { thread_.drain(); }

    CaptureDeviceInfo info() const override { return info_; }
    bool isCapturing() const override { return capturing_; }
    std::optional<CaptureFormat> activeFormat() const override { return std::nullopt; }
    SignalStatus signalStatus() const override {
        std::lock_guard g(mutex_);
        return status_;
    }
    std::vector<CaptureFormat> supportedFormats(CaptureConnection) const override { return {hd1080()}; }
    void start(const CaptureConfiguration& configuration) override {
        std::optional<CaptureError> failure;
        {
            std::lock_guard g(mutex_);
            configurations_.push_back(configuration);
            if (!startFailures_.empty()) {
                failure = startFailures_.front();
                startFailures_.pop_front();
            } else if (failAllStarts_) {
                failure = failAllStarts_;
            }
        }
        ++starts;
        if (failure) throw *failure;
        capturing_ = true;
    }
    void stop() override {
        ++stops;
        capturing_ = false;
    }

    /// Runs `onSetDelegate` (with the old and the new delegate) before storing the new one.
    void setDelegate(std::weak_ptr<CaptureDeviceDelegate> next) override {
        if (onSetDelegate) onSetDelegate(this->delegate(), next.lock());
        Base::setDelegate(std::move(next));
    }
    std::function<void(const std::shared_ptr<CaptureDeviceDelegate>& old,
                       const std::shared_ptr<CaptureDeviceDelegate>& next)>
        onSetDelegate;

    void setSignalStatus(SignalStatus status) {
        std::lock_guard g(mutex_);
        status_ = std::move(status);
    }
    /// The next starts fail with these errors, in order.
    void failNextStarts(std::vector<CaptureError> errors) {
        std::lock_guard g(mutex_);
        startFailures_.insert(startFailures_.end(), errors.begin(), errors.end());
    }
    void failAllStarts(std::optional<CaptureError> error) {
        std::lock_guard g(mutex_);
        failAllStarts_ = std::move(error);
    }
    std::vector<CaptureConfiguration> configurations() const {
        std::lock_guard g(mutex_);
        return configurations_;
    }

    void deliver(CaptureFrame frame) {
        send([frame](CaptureDeviceDelegate& d, CaptureDevice& self) { d.didReceiveFrame(self, frame); });
    }
    /// A delivery that read `target` as the delegate before it changed: it still reaches it.
    void deliverTo(std::weak_ptr<CaptureDeviceDelegate> target, CaptureFrame frame) {
        thread_.async([this, target = std::move(target), frame] {
            if (auto d = target.lock()) d->didReceiveFrame(*this, frame);
        });
    }
    /// Tells of pictures lost in the device's bridge, in order with the deliveries.
    void loseFrames(int64_t count) {
        send([count](CaptureDeviceDelegate& d, CaptureDevice& self) { d.didLoseFrames(self, count); });
    }
    void deliverAudio(CaptureAudioPacket packet) {
        send([packet](CaptureDeviceDelegate& d, CaptureDevice& self) { d.didReceiveAudio(self, packet); });
    }
    void reportSignal(SignalStatus status) {
        send([status](CaptureDeviceDelegate& d, CaptureDevice& self) { d.signalDidChange(self, status); });
    }
    void reportFormat(CaptureFormat format) {
        send([format](CaptureDeviceDelegate& d, CaptureDevice& self) { d.didDetectFormat(self, format); });
    }
    void fail(CaptureError error) {
        send([error](CaptureDeviceDelegate& d, CaptureDevice& self) { d.didFail(self, error); });
    }
    void warn(std::string text) {
        send([text](CaptureDeviceDelegate& d, CaptureDevice& self) { d.didWarn(self, text); });
    }
    void remove() {
        send([](CaptureDeviceDelegate& d, CaptureDevice& self) { d.captureDeviceWasRemoved(self); });
    }
    /// Waits until every delivery asked for so far has been handed to the delegate.
    void flush() { thread_.drain(); }

    std::atomic<int> starts{0};
    std::atomic<int> stops{0};

private:
    void send(std::function<void(CaptureDeviceDelegate&, CaptureDevice&)> call) {
        thread_.async([this, call = std::move(call)] {
            if (auto d = this->delegate()) call(*d, *this);
        });
    }

    const CaptureDeviceInfo info_;
    mutable std::mutex mutex_;
    SignalStatus status_ = SignalStatus::unknown();
    std::deque<CaptureError> startFailures_;
    std::optional<CaptureError> failAllStarts_;
    std::vector<CaptureConfiguration> configurations_;
    std::atomic<bool> capturing_{false};
    SerialQueue thread_;
};

using FakeDevice = FakeDeviceT<CaptureDevice>;

/// The switcher as the session needs it: records what it adopted.
class FakeSwitcherDevice final : public FakeDeviceT<SwitcherDevice> {
public:
    struct Adoption {
        std::shared_ptr<CaptureDevice> device;
        CaptureConfiguration configuration;
        Uuid id;
        std::string name;
        MediaTime lastStreamTime;
    };
    using FakeDeviceT::FakeDeviceT;
    void adoptRunning(std::shared_ptr<CaptureDevice> device, CaptureConfiguration configuration, Uuid id,
                      std::string name, MediaTime lastStreamTime) override {
        std::lock_guard g(adoptMutex_);
        adoptions_.push_back({std::move(device), std::move(configuration), id, std::move(name), lastStreamTime});
    }
    std::vector<Adoption> adoptions() const {
        std::lock_guard g(adoptMutex_);
        return adoptions_;
    }

private:
    mutable std::mutex adoptMutex_;
    std::vector<Adoption> adoptions_;
};

/// Records every call, in order, with the thread it came on.
class FakeSink final : public CaptureSink {
public:
    struct Started {
        RecordingSeries series;
        std::shared_ptr<FrameTimeline> timeline;
    };

    explicit FakeSink(std::string name = "sink", std::shared_ptr<std::vector<std::string>> order = nullptr)
        : name_(std::move(name)), order_(std::move(order)) {}

    void didStart(CaptureSession& session, const RecordingSeries& series,
                  const std::shared_ptr<FrameTimeline>& timeline) override {
        std::lock_guard g(mutex_);
        note("start");
        started_.push_back({series, timeline});
        latestFrameAtStart = session.latestFrame();
    }
    void didReceiveFrame(CaptureSession&, const TimedFrame& frame) override {
        {
            std::lock_guard g(mutex_);
            note("frame");
            frames_.push_back(frame);
        }
        if (onFrame) onFrame(frame);
    }
    void didReceiveAudio(CaptureSession&, const TimedAudioPacket& packet) override {
        std::lock_guard g(mutex_);
        note("audio");
        audio_.push_back(packet);
    }
    void didEnd(CaptureSession&, const Uuid& id) override {
        std::lock_guard g(mutex_);
        note("end");
        ended_.push_back(id);
    }

    std::vector<TimedFrame> frames() const { return copy(frames_); }
    std::vector<TimedAudioPacket> audio() const { return copy(audio_); }
    std::vector<Started> starts() const { return copy(started_); }
    std::vector<RecordingSeries> started() const;
    std::vector<Uuid> ended() const { return copy(ended_); }
    /// "start", "frame", "audio", "end" in call order.
    std::vector<std::string> kinds() const { return copy(kinds_); }
    bool allOnOneThread() const {
        std::lock_guard g(mutex_);
        return !mixedThreads_;
    }

    /// Runs on the session's queue inside `didReceiveFrame` (for instance to block it).
    std::function<void(const TimedFrame&)> onFrame;
    std::atomic<int64_t> latestFrameAtStart{0};

private:
    template <class T>
    std::vector<T> copy(const std::vector<T>& v) const {
        std::lock_guard g(mutex_);
        return v;
    }
    void note(const char* kind) {
        if (thread_ == std::thread::id()) thread_ = std::this_thread::get_id();
        else if (thread_ != std::this_thread::get_id()) mixedThreads_ = true;
        kinds_.push_back(kind);
        if (order_) order_->push_back(name_ + "." + kind);
    }

    std::string name_;
    std::shared_ptr<std::vector<std::string>> order_;
    mutable std::mutex mutex_;
    std::vector<std::string> kinds_;
    std::vector<Started> started_;
    std::vector<TimedFrame> frames_;
    std::vector<TimedAudioPacket> audio_;
    std::vector<Uuid> ended_;
    std::thread::id thread_;
    bool mixedThreads_ = false;
};

class FakeInputSink final : public InputFrameSink {
public:
    struct Frames {
        std::vector<SwitcherInputFrame> frames;
        int64_t frameIndex;
        uint64_t sequence;
        Date date;
    };
    explicit FakeInputSink(std::shared_ptr<std::vector<std::string>> order = nullptr) : order_(std::move(order)) {}
    void inputFramesDidStart(const RecordingSeries&, const std::shared_ptr<FrameTimeline>&) override {
        note("input.start");
    }
    void inputFrames(const std::vector<SwitcherInputFrame>& frames, int64_t frameIndex, uint64_t sequence,
                     Date date) override {
        note("input.frames");
        std::lock_guard g(mutex_);
        received_.push_back({frames, frameIndex, sequence, date});
    }
    void inputFramesDidEnd(const Uuid&) override { note("input.end"); }
    std::vector<Frames> received() const {
        std::lock_guard g(mutex_);
        return received_;
    }
    std::atomic<int> calls{0};

private:
    void note(const char* what) {
        ++calls;
        std::lock_guard g(mutex_);
        if (order_) order_->push_back(what);
    }
    std::shared_ptr<std::vector<std::string>> order_;
    mutable std::mutex mutex_;
    std::vector<Frames> received_;
};

/// A device family whose list a test changes, optionally from a thread of the provider's own.
class FakeProvider final : public CaptureDeviceProvider {
public:
    explicit FakeProvider(CaptureManufacturer manufacturer,
                          ProviderAvailability availability = ProviderAvailability::available())
        : manufacturer_(manufacturer), availability_(std::move(availability)) {}
    ~FakeProvider() override {
        for (auto& t : threads_) t.join();
    }

    CaptureManufacturer manufacturer() const override { return manufacturer_; }
    ProviderAvailability availability() const override {
        std::lock_guard g(mutex_);
        return availability_;
    }
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override {
        ++deviceReads;
        std::lock_guard g(mutex_);
        return devices_;
    }
    void startMonitoring() override { ++monitoringStarts; }

    void setDevices(std::vector<std::shared_ptr<CaptureDevice>> devices) {
        std::lock_guard g(mutex_);
        devices_ = std::move(devices);
    }
    void setAvailability(ProviderAvailability availability) {
        std::lock_guard g(mutex_);
        availability_ = std::move(availability);
    }
    /// Replaces the list on a new thread and reports the change from there; returns that
    /// thread's id once it has reported.
    std::thread::id changeFromOwnThread(std::vector<std::shared_ptr<CaptureDevice>> devices);
    void reportChange() { notifyDevicesDidChange(); }

    mutable std::atomic<int> deviceReads{0};
    std::atomic<int> monitoringStarts{0};

private:
    const CaptureManufacturer manufacturer_;
    mutable std::mutex mutex_;
    ProviderAvailability availability_;
    std::vector<std::shared_ptr<CaptureDevice>> devices_;
    std::vector<std::thread> threads_;
};

/// A latch that code on another thread (a sink, a callback) waits at while it is closed.
class Gate {
public:
    void close();
    void open();
    void passOrWait();
    /// True once some thread waits at the closed gate (false after 5 s).
    bool waitUntilSomeoneWaits();

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = true;
    bool waiting_ = false;
};

/// A capture session on a test clock with one fake device and one recording sink.
class CaptureSessionFixture : public ::testing::Test {
protected:
    void SetUp() override { sinkConnection = session->connect(sink); }
    void TearDown() override { settle(); }

    void start(CaptureConfiguration c = testConfiguration()) {
        session->start(device, c, RecordingCodec::proRes422HQ);
        settle();
    }
    /// Waits until the device's deliveries so far were handled on the session's queue.
    void settle() {
        device->flush();
        (void)session->wantedDeviceID();  // a round trip through the session's queue
    }
    /// After the test clock moved: waits until delayed work that came due has run. The queue
    /// takes due work in behind what was already waiting, hence the second round trip.
    void settleDelayed() {
        (void)session->wantedDeviceID();
        (void)session->wantedDeviceID();
    }
    void deliver(int64_t streamFrame, int64_t hostFrame, bool valid = true, CaptureFormat f = hd1080()) {
        device->deliver(makeFrame(f, streamFrame, hostAt(f.frameRate, hostFrame), valid));
    }

    TestHostClock clock;
    LogCapture log;
    std::shared_ptr<CaptureSession> session = CaptureSession::create(clock);
    std::shared_ptr<FakeDevice> device = std::make_shared<FakeDevice>(fakeInfo("Cam A"));
    std::shared_ptr<FakeSink> sink = std::make_shared<FakeSink>("a");
    Connection sinkConnection;
};

}  // namespace velmorant::test
