#pragma once
// The switcher's state that its inputs and its core share, and the operations at its edges:
// the capture-device answers, the Program clock's will-tick call, telling live-aware inputs
// that they are shown or hidden, putting a new device behind an input, starting input devices
// and publishing the switcher's state. The switcher itself (adding and removing inputs, Live
// and Preview, transitions, clocked mode and the tick) derives from it.
//
// `lock_` guards every field after it. Lock order: the switcher's lock before an input's lock;
// devices, live-aware inputs, the log and state listeners are called with no lock held. The
// Program clock's queue may wait for the switcher's queue, never the reverse.
#include <functional>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/LockOrder.h"
#include "base/SerialQueue.h"
#include "base/Uuid.h"
#include "capture/SignalStatus.h"
#include "capture/SwitcherDevice.h"
#include "program/ProgramClockDriven.h"
#include "program/SwitcherInput.h"
#include "program/SwitcherInputOwner.h"
#include "program/SwitcherState.h"

namespace velmorant {

class SwitcherDeviceBase : public SwitcherDevice,
                           public SwitcherInputOwner,
                           public ProgramClockDriven,
                           public std::enable_shared_from_this<SwitcherDeviceBase> {
public:
    static constexpr const char* queueLabel = "com.torvanel.Velmorant.switcher";
    static constexpr const char* controlQueueLabel = "com.torvanel.Velmorant.switcher.control";

    /// Rank of the switcher's lock: below its inputs' locks, which may be taken under it.
    static constexpr int lockRank = 10;

    ~SwitcherDeviceBase() override;

    /// Refuses new work, lets queued device starts and stops finish, and ends every connection
    /// (state listeners, the inputs' links). Idempotent; not from the switcher's own queues.
    void shutdown();

    // CaptureDevice face, readable from any thread.
    bool isCapturing() const override;
    std::optional<CaptureFormat> activeFormat() const override;
    SignalStatus signalStatus() const override;
    /// The common capture formats, whatever the connection.
    std::vector<CaptureFormat> supportedFormats(CaptureConnection connection) const override;

    /// On the Program clock's queue before each tick: when the switcher is driven by the
    /// Program clock, capturing and clocked, runs a driven tick for `dueAt` on the switcher's
    /// queue and waits for it, so the clock's tick sees this tick's picture; otherwise returns
    /// at once.
    void programClockWillTick(ProgramClock& clock, double dueAt) override;

    /// Puts `device` behind the input `id`, keeping its id, position, name, configuration,
    /// strip and Live/Preview role, with fresh buffers and frame store. The old device no
    /// longer reaches the switcher once this returns (a delivery running on its thread is
    /// waited for) and is stopped on the control queue; the new one starts there when the
    /// switcher is capturing. Nothing happens for an unknown id or the input's own device.
    void replaceDevice(const Uuid& id, std::shared_ptr<CaptureDevice> device);

    /// Tells `hide`'s device `switcherDidHide()` (unless it is the input shown) and `show`'s
    /// device `switcherWillShow()`, each only when the device is live-aware.
    static void announce(const SwitcherInput* show, const SwitcherInput* hide);

    /// Starts the input's device with its configuration on the control queue, when the switcher
    /// still captures and still has the input then; a failure shows on the input's tile.
    void startOnControlQueue(std::shared_ptr<SwitcherInput> input);
    /// An input whose device did not start: its tile shows why, and the log says it.
    static void markStartFailed(SwitcherInput& input, const std::exception& error);

    /// The state as published now: inputs numbered from 1 in order, Live, Preview, whether a
    /// transition runs, clocked mode and the output format.
    SwitcherState state() const;
    /// Builds the state and hands it to the state listeners on the calling thread.
    void publishState() override;
    /// Called with every published state, on the publishing thread.
    [[nodiscard]] Connection connectStateChange(std::function<void(const SwitcherState&)> listener);

    std::vector<std::shared_ptr<SwitcherInput>> inputs() const;
    /// The frame store of the input `id` (for its tile), or none.
    std::shared_ptr<VideoFrameStore> frameStore(const Uuid& id) const;

protected:
    explicit SwitcherDeviceBase(HostClock& clock = HostClock::system());

    /// Called once by `shutdown`, before the queues are drained, with no lock held: stop any
    /// timer that feeds the queues.
    virtual void willShutDown() {}
    /// One tick of clocked mode, on `queue_`.
    virtual void tick(bool driven, double dueAt) = 0;
    /// Whether a transition runs; called with `lock_` held.
    virtual bool isTransitioningLocked() const { return false; }

    /// Links `input` to this switcher (it tells the switcher of its events from now on).
    /// Called with `lock_` held.
    void linkInputLocked(const std::shared_ptr<SwitcherInput>& input);
    /// Takes the input's link out, to be ended after `lock_` is released (ending it waits for
    /// a call that may need the lock).
    Connection unlinkInputLocked(const SwitcherInput& input);
    /// The input `id` in `inputs_`, or end. Called with `lock_` held.
    std::vector<std::shared_ptr<SwitcherInput>>::iterator findLocked(const Uuid& id);

    HostClock& clock_;
    SerialQueue queue_;
    SerialQueue control_;

    mutable OrderedMutex lock_{lockRank};
    std::vector<std::shared_ptr<SwitcherInput>> inputs_;
    std::optional<Uuid> liveID_;
    std::optional<Uuid> previewID_;
    bool capturing_ = false;
    bool clocked_ = false;
    bool drivenByProgramClock_ = false;
    std::optional<CaptureFormat> activeFormat_;
    SignalStatus signalStatus_;
    std::optional<CaptureFormat> outputFormat_;

private:
    void startNow(const std::shared_ptr<SwitcherInput>& input);

    std::unordered_map<const SwitcherInput*, Connection> inputLinks_;  // under lock_
    Signal<const SwitcherState&> stateChanged_;
    // Held from the snapshot to the end of its report, so that reports from two threads go out
    // in the order their snapshots were taken: otherwise an older snapshot reported last would
    // stand as the switcher's state until its next change. Recursive: a listener may change
    // the switcher, which reports again on the same thread.
    std::recursive_mutex publishLock_;
    std::atomic<bool> shutDown_{false};
    std::once_flag shutdownOnce_;
};

}  // namespace velmorant
