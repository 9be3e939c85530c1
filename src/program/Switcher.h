#pragma once
// The switcher: up to eight inputs (plus inputs kept last, such as replay) turned into one
// capture device with a Live and a Preview bus, cuts, timed transitions and a T-bar. While one
// real input runs on Live it passes that input's own pictures and sound straight through; once
// there is something to switch it enters clocked mode and composes one frame per tick, on the
// Program clock's ticks or on a timer of its own. The tick itself (what each clocked frame holds)
// is `tick`, which this class leaves to the class that completes it; everything up to the tick
// is here: inputs and buses, transitions, start and stop, taking over a running device,
// pass-through, entering clocked mode with a continuous stream time, the output format.
//
// Threads: every public operation may be called from any thread. `lock_` (the base's) guards
// the switcher's fields and is taken before an input's lock, never after; devices, live-aware
// inputs, the delegate, the Program bus, the log and state listeners are called with no lock
// held (checked in debug builds). `queue_` runs clocked-mode entry, buffer preparation and
// ticks; `control_` starts and stops input devices. `stop`, `cut`, `transition` and
// `beginManualTransition` wait on `queue_` and must not be called from it.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <map>
#include <set>
#include <functional>

#include "audio/AudioStripProcessor.h"
#include "base/MediaTime.h"
#include "base/RepeatingTimer.h"
#include "capture/VideoFrameStore.h"
#include "program/ProgramBus.h"
#include "program/SwitcherDeviceBase.h"
#include "program/SwitcherLooks.h"
#include "program/SwitcherMix.h"
#include "program/SwitcherTransitionKind.h"

namespace velmorant {

class Switcher : public SwitcherDeviceBase {
public:
    /// Inputs counted toward the limit (devices kept last are not counted).
    static constexpr size_t maxInputs = 8;
    /// Seconds after which a wanted clocked mode starts even without a picture to wait for.
    static constexpr double clockTimeout = 3.0;
    /// How late the own timer may fire.
    static constexpr int64_t timerLeewayNanos = 250'000;

    /// A running transition: from the Live input (or nothing) to an input that was on Preview.
    struct Transition {
        std::optional<Uuid> from;
        Uuid to;
        SwitcherTransitionKind kind = SwitcherTransitionKind::fade;
        double startHost = 0;   // host seconds at which progress 0 applies
        double duration = 0;    // seconds of a full run
        std::optional<double> manual;  // T-bar position while held
        bool reversing = false;        // a released T-bar running back to the old picture
        /// Position 0 … 1 at host seconds `now`.
        double progress(double now) const;
        bool operator==(const Transition&) const = default;
    };

    /// A switcher with the initial state, timed on `clock`.
    static std::shared_ptr<Switcher> create(HostClock& clock = HostClock::system());
    ~Switcher() override;

    /// The configuration a switcher runs with until started: SDI, 1920 × 1080 p59.94 8-bit
    /// 4:2:2 Rec. 709, format detection, 8 channels of 32-bit sound.
    static CaptureConfiguration defaultConfiguration();

    // MARK: CaptureDevice
    CaptureDeviceInfo info() const override;
    /// Starts every input's device; passes a single real Live input through, or waits for
    /// clocked mode. Throws CaptureError when there is no input or no device starts.
    void start(const CaptureConfiguration& configuration) override;
    /// Stops the timer, lets queued ticks and device starts finish, stops every device. Inputs,
    /// Live and Preview stay for a later start. Not from the switcher's queues.
    void stop() override;
    void adoptRunning(std::shared_ptr<CaptureDevice> device, CaptureConfiguration configuration, Uuid id,
                      std::string name, MediaTime lastStreamTime) override;

    // MARK: wiring (set before the switcher starts)
    void setPreviewOutput(std::shared_ptr<VideoFrameStore> store);
    std::shared_ptr<VideoFrameStore> previewOutput() const;
    void setProgramBus(std::weak_ptr<ProgramBus> bus);
    void setDrivenByProgramClock(bool driven);
    bool drivenByProgramClock() const;
    void setStartsInPreview(bool startsInPreview);
    bool startsInPreview() const;
    void setFixedOutputFormat(std::optional<CaptureFormat> format);
    std::optional<CaptureFormat> fixedOutputFormat() const;
    /// Whether each Program frame carries the inputs' own pictures (and sound) for recording.
    void setRecordsInputs(bool records);
    bool recordsInputs() const;
    /// The input whose picture and sound the recording follows; none: the recording follows
    /// Program.
    void setRecordedInputID(std::optional<Uuid> id);
    std::optional<Uuid> recordedInputID() const;
    /// Inputs heard in the solo mix.
    void setSoloIDs(std::set<Uuid> ids);
    std::set<Uuid> soloIDs() const;
    /// Level, mute and device of buses A and B.
    void setBusOutputs(std::map<AudioBus, AudioBusOutput> outputs);
    std::map<AudioBus, AudioBusOutput> busOutputs() const;

    /// The meter of a bus (master, A, B), updated with every clocked frame.
    StereoMeter& busMeter(AudioBus bus) { return mix_.busMeter(bus); }
    /// Bus A's and B's sound for their output devices, on the switcher's queue.
    [[nodiscard]] Connection connectBusAudio(std::function<void(AudioBus, const CaptureAudioPacket&)> listener) {
        return mix_.connectBusAudio(std::move(listener));
    }
    /// The solo mix, on the switcher's queue, while any input is soloed.
    [[nodiscard]] Connection connectSoloAudio(std::function<void(const CaptureAudioPacket&)> listener) {
        return mix_.connectSoloAudio(std::move(listener));
    }

    // MARK: inputs and buses
    /// Adds an input; throws CaptureError::startFailed at the limit or for a device or id that
    /// is already an input (the switcher unchanged).
    std::shared_ptr<SwitcherInput> addInput(std::shared_ptr<CaptureDevice> device, CaptureConfiguration configuration,
                                            std::optional<std::string> name, Uuid id);
    void removeInput(const Uuid& id);
    /// Renames the input and publishes the state (also for an unknown id).
    void renameInput(const Uuid& id, std::string name);
    void setAudio(const Uuid& id, SwitcherAudioSetting setting);
    /// Stores the configuration; a running device restarts with it on the control queue.
    void updateConfiguration(const Uuid& id, CaptureConfiguration configuration);
    void setPreview(const Uuid& id);
    /// Preview to Live, Live to Preview; ends a running transition.
    void cut();
    /// Puts `id` on Preview and cuts; nothing for an unknown id or the Live input.
    void cutTo(const Uuid& id);
    /// A timed transition from Live to Preview; a cut when not clocked or `duration` ≤ 0.
    void transition(SwitcherTransitionKind kind, double duration);
    /// Starts a T-bar transition at 0; false when not clocked, without Preview, or while a
    /// transition runs.
    bool beginManualTransition(SwitcherTransitionKind kind);
    void setManualPosition(double position);
    /// Lets go of the T-bar: on forward from 0.5, back to the old picture below it, the rest
    /// of the way at the speed of a full run of `duration` (at least 0.05 s).
    void releaseManualTransition(double duration);
    std::optional<Transition> currentTransition() const;
    /// The meters of the input's audio strip, once the strip was made.
    std::shared_ptr<StripMeters> meters(const Uuid& id) const;

    // MARK: clocked mode
    /// Asks for clocked mode while passing through (a second input came): Live keeps passing
    /// through until its next picture, or until the timeout.
    void requestClock();
    /// On the switcher's queue after the timeout: enters clocked mode if run `generation` still
    /// wants it.
    void scheduleClockTimeout(int64_t generation);
    /// When waiting while passing through, enters clocked mode now and waits for it.
    void startClockIfPassingThrough();
    bool hasOwnTimer() const;

    // MARK: SwitcherInputOwner (on the input devices' threads)
    void inputDidReceiveFrame(const CaptureFrame& frame, SwitcherInput& from) override;
    void inputDidReceiveAudio(const CaptureAudioPacket& packet, SwitcherInput& from) override;
    void inputDidChange(SwitcherInput& input, const SignalStatus& signal) override;
    void inputDidDetect(const CaptureFormat& format, SwitcherInput& from) override;
    void inputDidLoseFrames(SwitcherInput& input, int64_t count) override;
    void inputDidFail(SwitcherInput& input, const CaptureError& error) override;
    void inputDidWarn(SwitcherInput& input, const std::string& message) override;
    void inputWasRemoved(SwitcherInput& input) override;

protected:
    explicit Switcher(HostClock& clock);

    /// One clocked tick on `queue_`: ends a finished transition, composes Live and Preview and
    /// the inputs' own pictures, and emits one frame (an own-clock tick catching up: up to six,
    /// or jumps) with its sound to the recording and the Program bus.
    void tick(bool driven, double dueAt) override;
    /// One input's picture for this tick (`now` in host seconds), or none.
    /// With `lost`, also tells whether the input's own picture for this tick was lost before it
    /// got here (the picture given is then the one before it).
    /// `matched`: the picture follows the input's sound (see `SwitcherInput::Picture`).
    PixelBufferRef frameOf(SwitcherInput& input, double now, bool* lost = nullptr, bool* matched = nullptr);
    bool isTransitioningLocked() const override { return transition_.has_value(); }
    /// Stops the own timer, so that no tick is queued once the switcher shuts down.
    void willShutDown() override;

    /// On `queue_` only: enters clocked mode when run `generation` still wants it, choosing the
    /// output format (`hint` after the series, fixed and before the input's formats).
    void enterClockedMode(int64_t generation, std::optional<CaptureFormat> hint);
    /// Whether `input`'s pictures and sound pass through now; `lock_` held.
    bool passesThroughLocked(const SwitcherInput& input) const;
    /// The input's audio strip, made on first request. `lock_` held.
    const std::shared_ptr<AudioStripProcessor>& stripLocked(const Uuid& id);
    /// Neither a placeholder nor live-aware.
    static bool isRealInput(const SwitcherInput& input);
    double nowSeconds() const { return HostTime::toSeconds(clock_.now()); }

    // Under lock_.
    std::shared_ptr<VideoFrameStore> previewOutput_;
    std::weak_ptr<ProgramBus> programBus_;
    bool startsInPreview_ = false;
    int64_t generation_ = 0;
    bool wantsClock_ = false;
    bool passThroughWhileWaiting_ = false;
    bool emitsAudio_ = true;
    CaptureConfiguration configuration_;
    std::optional<CaptureFormat> seriesFormat_;
    std::optional<CaptureFormat> fixedOutputFormat_;
    MediaTime lastPassThroughStreamTime_;
    MediaTime lastPassThroughDuration_;
    double lastPassThroughAt_ = 0;
    std::optional<Transition> transition_;
    std::unique_ptr<RepeatingTimer> timer_;
    // Shared with the tick that mixes through them, so removing an input while a tick runs frees
    // its strip only after that tick.
    std::unordered_map<Uuid, std::shared_ptr<AudioStripProcessor>> strips_;
    bool recordsInputs_ = false;
    std::optional<Uuid> recordedInputID_;
    std::set<Uuid> soloIDs_;
    std::map<AudioBus, AudioBusOutput> busOutputs_;

    // Belong to `queue_`: only work running there touches them, without the lock.
    struct ClockedRun {
        MediaTime nextStreamTime;
        int64_t tickSoundFrames = 1600;
        double tickTime = 0;
        double audioRemainder = 0;
        double clockStartHost = 0;
        int64_t ticksEmitted = 0;
        /// Due time of the last tick the Program clock drove; none before the first.
        std::optional<double> lastDueAt;
        /// Per input, the last source picture converted to the output format and its conversion.
        std::unordered_map<Uuid, std::pair<PixelBufferRef, PixelBufferRef>> inputPictureCache;
        /// Inputs whose own recording has had a picture chosen by its sound since the run began.
        std::unordered_set<Uuid> inputsFollowingSound;
        /// Each input's sound of the frame being mixed, reused from frame to frame.
        std::vector<std::vector<float>> sounds;
        std::vector<SwitcherMixChannel> channels;
        SwitcherMixFrame mixed;
    };
    ClockedRun run_;
    SwitcherLooks looks_;
    SwitcherMix mix_{clock_};

private:
    std::shared_ptr<SwitcherInput> liveInputLocked() const;
    /// On `queue_`, ahead of anything a new run queues: no output stream time yet, no sound
    /// remainder, and the blend warmed up so the first transition does not stall a tick.
    void prepareRunOnQueue();
    std::shared_ptr<Switcher> self() { return std::static_pointer_cast<Switcher>(shared_from_this()); }
};

}  // namespace velmorant
