#pragma once
// Runs one captured input: starts and stops its device, receives its pictures and sound, and
// turns them into a numbered, dated timeline of recording series for its sinks. Restarts a
// failing device, waits for an unplugged one, and hands a running device to another session
// or into the switcher without stopping it.
//
// Create it with `create`: devices hold their delegate weakly, and a session is never destroyed
// on its own queue.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/InterfaceSignal.h"
#include "base/MediaTime.h"
#include "base/SerialQueue.h"
#include "base/Uuid.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceDelegate.h"
#include "capture/CaptureDeviceID.h"
#include "capture/CaptureSink.h"
#include "capture/CaptureState.h"
#include "capture/CaptureStatistics.h"
#include "capture/FrameTimeline.h"
#include "capture/InputFrameSink.h"
#include "capture/RecordingCodec.h"
#include "capture/RecordingSeries.h"
#include "capture/SignalStatus.h"
#include "capture/SwitcherDevice.h"

namespace velmorant {

class CaptureSession final : public CaptureDeviceDelegate, public std::enable_shared_from_this<CaptureSession> {
public:
    static constexpr const char* queueLabel = "com.torvanel.Ombrel.capture";
    /// Most pictures that may wait for the queue; further ones are dropped and counted.
    static constexpr int64_t maxPendingFrames = 8;
    /// How long pictures without signal are held back before a series begins anyway.
    static constexpr double noSignalHoldSeconds = 5.0;
    /// Restart attempts after a hardware failure before the session gives up.
    static constexpr int maxRestartAttempts = 8;

    /// An idle session. Restart delays are timed on `clock`.
    static std::shared_ptr<CaptureSession> create(HostClock& clock = HostClock::system());
    /// Calls `shutdown`.
    ~CaptureSession() override;
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // Control. Each returns at once; the work runs on the session's queue. After `shutdown`
    // they do nothing.

    /// Releases the current device (ending its series) and starts `device`.
    void start(std::shared_ptr<CaptureDevice> device, CaptureConfiguration configuration, RecordingCodec codec);
    /// Stops the device and ends the series; then calls `completion` on the queue.
    void stop(std::function<void()> completion = {});
    /// While reconnecting: offers a present device; taken when it is the wanted one.
    void resume(std::shared_ptr<CaptureDevice> device);

    /// Runs `work` on the session's queue after what is already queued: the session's sinks
    /// take turns with its calls this way.
    void async(std::function<void()> work);

    /// Refuses further work, lets what is queued run, then ends every connection. The device
    /// is left as it is (`stop` first to release it and end the series) but no longer heard.
    /// Idempotent; refused (logged) on the session's own queue.
    void shutdown();

    // Listeners, called on the session's queue. Connecting and disconnecting work from any
    // thread, the queue included; a listener connected meanwhile hears the next event.

    /// Connects a consumer of the timeline, held until the connection ends. Sinks are called in
    /// the order connected.
    [[nodiscard]] Connection connect(std::shared_ptr<CaptureSink> sink);
    /// Connects the one consumer of per-input pictures, replacing any connected before. Called
    /// after the sinks for the same event.
    [[nodiscard]] Connection connectInputSink(std::shared_ptr<InputFrameSink> sink);
    /// After every state write, also when the value did not change.
    [[nodiscard]] Connection connectStateChange(std::function<void(const CaptureState&)> listener);
    /// After every signal write.
    [[nodiscard]] Connection connectSignalChange(std::function<void(const SignalStatus&)> listener);
    /// With the new series and timeline when one begins; with two absent values when it ends.
    [[nodiscard]] Connection connectSeriesChange(
        std::function<void(const std::optional<RecordingSeries>&, const std::shared_ptr<FrameTimeline>&)> listener);
    /// Device warnings for the operator.
    [[nodiscard]] Connection connectWarning(std::function<void(const std::string&)> listener);

    // Synchronous: these wait for the queue and are refused (logged, nothing done) when called
    // from the queue itself, where waiting would deadlock.

    /// Runs `device`, which is already capturing (for another session), without starting it.
    void adoptRunning(std::shared_ptr<CaptureDevice> device, CaptureConfiguration configuration, RecordingCodec codec);
    /// Gives the running device to `to` without stopping it. The owner calls `to->adoptRunning`
    /// first.
    void handOver(std::shared_ptr<CaptureSession> to);
    /// Hands the running device into `switcher` as a new input and runs the switcher instead,
    /// keeping the series. False when nothing was done.
    bool adoptIntoSwitcher(std::shared_ptr<SwitcherDevice> switcher, Uuid inputID, std::string name);

    // Readable from any thread.
    CaptureState state() const;
    SignalStatus signal() const;
    /// The current series, absent between series; one atomic load.
    std::shared_ptr<const RecordingSeries> series() const;
    /// Index of the last placed picture of the current series; −1 when no series is current.
    int64_t latestFrame() const;
    CaptureStatistics statistics() const;
    /// The device the session is meant to run (survives the device's loss).
    std::optional<CaptureDeviceID> wantedDeviceID() const;
    /// The running device, if any.
    std::shared_ptr<CaptureDevice> device() const;
    /// The configuration of the last start or adoption.
    CaptureConfiguration configuration() const;

    // CaptureDeviceDelegate: called on device threads; each only counts, enqueues and returns.
    void didReceiveFrame(CaptureDevice& device, const CaptureFrame& frame) override;
    void didReceiveAudio(CaptureDevice& device, const CaptureAudioPacket& packet) override;
    void signalDidChange(CaptureDevice& device, const SignalStatus& status) override;
    void didDetectFormat(CaptureDevice& device, const CaptureFormat& format) override;
    void didFail(CaptureDevice& device, const CaptureError& error) override;
    void didWarn(CaptureDevice& device, const std::string& message) override;
    void captureDeviceWasRemoved(CaptureDevice& device) override;
    void didLoseFrames(CaptureDevice& device, int64_t count) override;

private:
    // Only `create` makes a session.
    struct Private {
        explicit Private() = default;
    };

public:
    CaptureSession(Private, HostClock& clock);

private:
    enum class Sender { own, handed, foreign };

    /// Queues `work` unless the session is shut down; work that slips in while it shuts down is
    /// dropped once what came before has run.
    template <class Work>
    void enqueue(Work&& work);

    // Everything below runs on `queue_`.
    bool runSync(const char* operation, const std::function<void()>& work);
    /// A field that only the queue writes, read from any thread (through the queue).
    template <class T>
    T readOnQueue(const T& field) const;
    Sender classify(const CaptureDevice* sender) const;
    void setState(CaptureState state);
    void setSignal(SignalStatus signal);
    void stopDeviceLocked();
    void endSeriesLocked(bool logged);
    void beginSeries(const CaptureFormat& format, std::optional<AudioFormat> audio, const MediaTime& hostTime);
    void takeFrame(const CaptureDevice* sender, CaptureFrame&& frame);
    void process(CaptureFrame&& frame);
    void handleAudio(const CaptureDevice* sender, const CaptureAudioPacket& packet);
    void handleFailure(const CaptureDevice* sender, const CaptureError& error);
    void handleRemoval(const CaptureDevice* sender, const std::string& name);
    void scheduleRetry(const std::shared_ptr<CaptureDevice>& device, int attempt, std::string message);
    void runRetry(const std::weak_ptr<CaptureDevice>& device, int attempt, const std::string& message);
    void giveUp(const std::string& message);
    void clearAnchor();
    /// The shared_ptr of `sender` when it is one of the devices this session knows.
    std::shared_ptr<CaptureDevice> knownDevice(const CaptureDevice* sender) const;

    std::shared_ptr<CaptureDevice> device_;
    CaptureConfiguration configuration_;
    RecordingCodec codec_ = RecordingCodec::proRes422;
    std::shared_ptr<FrameTimeline> timeline_;
    // The current series, replaced whole by the queue: the queue reads its own copy, other
    // threads the published one, with one load.
    std::shared_ptr<const RecordingSeries> currentSeries_;
    std::atomic<std::shared_ptr<const RecordingSeries>> series_;
    uint64_t sequence_ = 0;
    MediaTime lastStreamTime_ = MediaTime::invalid();
    std::weak_ptr<CaptureDevice> adoptedDevice_;
    std::weak_ptr<CaptureDevice> handedDevice_;
    std::weak_ptr<CaptureSession> handedTo_;
    /// Pictures accepted from the device and not yet taken up by the queue. An atomic counter
    /// serves as its own short lock: device threads and the queue never wait on each other.
    std::atomic<int64_t> pendingFrames_{0};
    std::optional<MediaTime> noSignalSince_;
    mutable std::mutex statsLock_;
    CaptureStatistics stats_;
    /// Pictures lost here (back-pressure) or in the device's bridge whose frame numbers the
    /// next gap has not yet passed over: that many of its missing frames are losses, not a
    /// gap in what the device sent. Under `statsLock_`.
    int64_t unplacedLosses_ = 0;
    MediaTime fpsWindowStart_ = MediaTime::invalid();
    int64_t fpsWindowCount_ = 0;
    mutable std::mutex stateLock_;
    CaptureState state_ = CaptureState::idle();
    SignalStatus signal_ = SignalStatus::unknown();
    std::optional<CaptureDeviceID> wantedDeviceID_;
    std::atomic<int64_t> latestFrame_{-1};
    std::atomic<bool> shutDown_{false};  // refuses new work
    std::atomic<bool> drained_{false};   // what was queued before shutdown has run
    std::once_flag shutdownOnce_;

    InterfaceSignal<CaptureSink> sinks_;
    InterfaceSignal<InputFrameSink> inputSink_;
    Signal<const CaptureState&> stateChanged_;
    Signal<const SignalStatus&> signalChanged_;
    Signal<const std::optional<RecordingSeries>&, const std::shared_ptr<FrameTimeline>&> seriesChanged_;
    Signal<const std::string&> warned_;

    // Declared last so that it is destroyed first: work still queued runs while every other
    // member is alive.
    mutable SerialQueue queue_;
};

}  // namespace velmorant
