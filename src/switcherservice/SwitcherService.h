#pragma once
// The switcher around input 1 and the other inputs: making one (its Preview output, the Program
// bus, the Program clock it drives, the soloed inputs, the solo and bus sound, the buses'
// outputs), the listeners of each switcher made, the saved inputs' devices, the media inputs'
// devices with their sources and options, the running switcher, the operator's switching
// (Preview, cuts, the T-bar, the recorded input), the media inputs' transport, keeping the
// inputs in step with the device list and the NDI tally.
//
// The owner runs the switcher in its capture session; the service holds it while it runs and
// tells what it publishes. Main thread, except `snapshot()`, which any thread may read.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioBus.h"
#include "base/Connection.h"
#include "base/MainHop.h"
#include "base/Snapshot.h"
#include "base/Uuid.h"
#include "capture/CaptureConfiguration.h"
#include "program/MediaInputOptions.h"
#include "program/ProgramSource.h"
#include "program/SwitcherState.h"
#include "switcherservice/SwitcherAlert.h"
#include "switcherservice/SwitcherSnapshot.h"

namespace velmorant {

class AudioPlaybackEngine;
class CaptureDevice;
class CaptureDeviceManager;
class MainExecutor;
class MainScheduler;
class MediaInputDevice;
class MediaInputSources;
class ProgramBus;
class ProgramClock;
class ScheduledWork;
class StereoMeter;
class Switcher;
class SwitcherSettings;
class VideoFrameStore;
struct CaptureDeviceID;
struct SwitcherInputSetting;

class SwitcherService final {
public:
    struct Environment {
        /// Where the switchers' reports and the media cues' answers are brought; outlives the service.
        MainExecutor* mainExecutor = nullptr;
        /// Runs the media cues' time limits on the main thread; outlives the service.
        MainScheduler* scheduler = nullptr;
        /// What every switcher shows on Preview.
        std::shared_ptr<VideoFrameStore> previewOutput;
        std::shared_ptr<ProgramBus> programBus;
        /// Driven by each switcher made.
        std::shared_ptr<ProgramClock> programClock;
        /// Plays the soloed inputs' sound.
        std::shared_ptr<AudioPlaybackEngine> soloPlayer;
        /// Play the sound of buses A and B.
        std::map<AudioBus, std::shared_ptr<AudioPlaybackEngine>> busPlayers;
        /// The device list as it is now; none, or a null list, where there is none.
        std::function<CaptureDeviceManager*()> deviceList;
        /// What the switchers are built from; outlives the service.
        SwitcherSettings* settings = nullptr;
    };

    static std::shared_ptr<SwitcherService> create(Environment environment);
    ~SwitcherService();
    SwitcherService(const SwitcherService&) = delete;
    SwitcherService& operator=(const SwitcherService&) = delete;

    /// Where media inputs come from; without them a media input has no device.
    void setMediaSources(std::shared_ptr<MediaInputSources> sources);
    const std::shared_ptr<MediaInputSources>& mediaSources() const { return mediaSources_; }

    // ---- Making switchers.

    /// Input 1 runs inside the switcher: inputs start in Preview, other inputs are saved, or
    /// input 1 is a media source.
    bool inputOneNeedsSwitcher() const;
    /// Input 1's device: a media source's device, or the listed device; none when absent or
    /// unplayable.
    std::shared_ptr<CaptureDevice> inputOneDevice(const CaptureDeviceID& id);
    /// Input 1's name: the stored name, the device's listed name, or the running device's name.
    std::string primaryInputName() const;
    /// A wired switcher without inputs; `connectMade` listeners hear it before it is returned.
    std::shared_ptr<Switcher> newSwitcher();
    /// The complete switcher around `primary`: input 1, the saved inputs, Live and Preview
    /// carried over from the switcher as shown. Not held.
    std::shared_ptr<Switcher> makeSwitcher(std::shared_ptr<CaptureDevice> primary,
                                           const CaptureConfiguration& configuration);
    /// Adds a saved input with its strip; a refusal becomes an alert.
    void addSaved(const SwitcherInputSetting& setting, Switcher& switcher);
    /// The device that plays a media source input, made once per source and kept; none when
    /// the entry is no media source or nothing of it can play.
    std::shared_ptr<MediaInputDevice> mediaInputDevice(const SwitcherInputSetting& setting);

    // ---- The running switcher.

    /// Holds `switcher` as the one running; its reports are told from now on.
    void hold(std::shared_ptr<Switcher> switcher);
    /// Lets the running switcher go; its later reports change nothing.
    void drop();
    const std::shared_ptr<Switcher>& current() const { return current_; }
    /// `switcher`, made by `newSwitcher` and running input 1 already, becomes the running one
    /// with input 1's strip and `input`, and its state is told at once.
    void adopt(const std::shared_ptr<Switcher>& switcher, const SwitcherInputSetting& input);

    // ---- Switching; each does nothing while no switcher runs.

    void preview(const Uuid& input);
    /// Cuts to `to`, or swaps Live and Preview without it.
    void cut(std::optional<Uuid> to);
    /// Below 0 and not a number give 0, above 1 gives 1.
    void setManualPosition(double position);
    void releaseManualTransition(double seconds);
    /// Takes the recorded input from the settings; the service also follows its changes itself.
    void recordedInputChanged();
    void setSolo(const std::set<Uuid>& inputs);
    /// Gives the running switcher the mixer's bus outputs from the settings; the service also
    /// follows the mixer's changes itself.
    void applyBusOutputs();
    /// The running switcher's meter of `bus`; none while no switcher runs.
    StereoMeter* busMeter(AudioBus bus);
    /// Swaps listed devices in for placeholders and placeholders in for devices now missing.
    void reconnectInputs();

    // ---- Media inputs.

    /// A media source's stored options changed: its kept device takes them.
    void mediaInputOptionsChanged(const Uuid& sourceID);
    /// The kept device behind a shown input; none for inputs that are no media input.
    MediaInputDevice* mediaDevice(const Uuid& inputID);
    /// The media input on the shown Preview, and its position in seconds.
    std::pair<std::optional<SwitcherMediaCue>, double> mediaCueNow();
    /// The media input shown live with a transport (no still), and its position in seconds.
    std::pair<std::optional<SwitcherMediaCue>, double> liveMediaCueNow();
    void mediaTogglePlay(const Uuid& inputID);
    /// Negative and not-a-number times go to the start.
    void mediaSeek(const Uuid& inputID, double to);
    /// Cues `item` at `at` on a capturing media input; `completion` hears on the main thread
    /// true at its first picture, false after `timeout` seconds or when there is no such input.
    void mediaCue(const Uuid& inputID, int item, double at, bool playing, double timeout,
                  std::function<void(bool)> completion);
    /// From now on a media cue waiting for its answer gets none.
    void stopCueAnswers();

    // ---- The NDI tally.

    /// Sets the tally of every capturing NDI device among `devices` from the shown switcher.
    void applyTally(const std::vector<std::shared_ptr<CaptureDevice>>& devices, ProgramSource source,
                    const std::optional<CaptureDeviceID>& recorded) const;

    // ---- Publishing.

    std::shared_ptr<const SwitcherSnapshot> snapshot() const { return snapshot_.load(); }
    [[nodiscard]] Connection connectSnapshot(std::function<void(const std::shared_ptr<const SwitcherSnapshot>&)> listener);
    /// `listener` hears each state the running switcher publishes, on the main thread.
    [[nodiscard]] Connection connectState(std::function<void(const SwitcherState&)> listener);
    /// `listener` hears each switcher made, wired and still without inputs.
    [[nodiscard]] Connection connectMade(std::function<void(Switcher&)> listener);
    [[nodiscard]] Connection connectAlert(std::function<void(const SwitcherAlert&)> listener);

    /// Ends every switcher's listeners and the media cues' time limits; reports on their way
    /// are then ignored and nothing new is made or told. The running switcher stays held.
    /// Idempotent; main thread.
    void shutdown();

private:
    explicit SwitcherService(Environment environment);
    std::shared_ptr<CaptureDevice> savedInputDevice(const SwitcherInputSetting& setting);
    MediaInputOptions storedMediaInputOptions(const Uuid& sourceID) const;
    /// The kept device behind the input `inputID` of `shown`.
    MediaInputDevice* mediaDeviceIn(const SwitcherState& shown, const Uuid& inputID) const;
    CaptureDeviceManager* deviceList() const;
    /// A report of `switcher`: told when it is the running one.
    void published(const std::shared_ptr<Switcher>& switcher, const SwitcherState& state);
    void publish(bool running, const SwitcherState& state);

    Environment environment_;
    std::shared_ptr<MediaInputSources> mediaSources_;
    /// One device per media source id, kept for the service's life.
    std::map<Uuid, std::shared_ptr<MediaInputDevice>> mediaInputDevices_;
    std::shared_ptr<Switcher> current_;
    /// The time limits of the media cues still waiting, by cue number.
    std::map<uint64_t, std::unique_ptr<ScheduledWork>> cueLimits_;
    uint64_t nextCue_ = 0;
    bool answersCues_ = true;
    bool shutDown_ = false;
    Snapshot<SwitcherSnapshot> snapshot_;
    Signal<const std::shared_ptr<const SwitcherSnapshot>&> snapshots_;
    Signal<const SwitcherState&> states_;
    Signal<Switcher&> made_;
    Signal<const SwitcherAlert&> alerts_;
    /// Carries the switchers' reports and the cues' answers to the main thread; ended at shutdown.
    MainHop hop_;
    /// Each switcher's listeners, kept while the switcher lives; last, so they end first.
    std::vector<std::pair<std::weak_ptr<Switcher>, std::shared_ptr<ConnectionBag>>> links_;
    /// The settings the running switcher follows.
    ConnectionBag settingsLinks_;
};

}  // namespace velmorant
