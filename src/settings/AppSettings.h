#pragma once
// The persistent configuration: every operator preference as a typed, observable setting kept
// in the defaults store under a key equal to its name. Built once at start-up over the suite
// that `appDefaults()` chooses; read back in full only then; every assignment is written
// through at once. Main thread only.
//
// The settings below form the one table of keys: each line gives the key, its default, its
// run-mode defaults and its load or assignment rule. They are listed, and loaded, in the load
// order; the one-time delay migration runs right after `programDelayEnabled`.
#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Uuid.h"
#include "settings/Setting.h"

namespace velmorant {

class AppSettings final : private SettingOwner {
    // Made before the table of keys, which uses them.
    std::shared_ptr<DefaultsStore> defaults_;
    RunMode runMode_;
    bool loading_ = true;
    std::vector<SettingSlot*> loadOrder_;  // filled as the settings are made

public:
    using MockSource = velmorant::MockSource;
    using Folder = std::filesystem::path;
    using File = std::optional<std::filesystem::path>;

    /// Loads every setting from `defaults`; `mode` decides the run-mode defaults and the
    /// default folders. Never fails: what cannot be read takes its default.
    explicit AppSettings(std::shared_ptr<DefaultsStore> defaults, RunMode mode = RunMode::current());
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // ---- The table of keys, in load order.

    Setting<std::optional<CaptureDeviceID>> selectedDeviceID{*this, {"selectedDeviceID", std::nullopt}};
    Setting<CaptureConfiguration> captureConfiguration{*this, {"captureConfiguration", defaultCaptureConfiguration()}};
    Setting<bool> autoStartCapture{*this, {"autoStartCapture", false}};
    Setting<bool> monitorInputsWhenIdle{*this, {"monitorInputsWhenIdle", true, false, false}};
    Setting<bool> keepRecordingAfterStop{*this, {"keepRecordingAfterStop", true, false}};
    Setting<bool> resumeOnReconnect{*this, {"resumeOnReconnect", true}};
    Setting<std::vector<SwitcherInputSetting>> switcherInputs{*this, {"switcherInputs", {}}};
    Setting<double> switcherFadeSeconds{*this, {"switcherFadeSeconds", 0.5, {}, {}, clampedTo<0.1, 5.0>}};
    Setting<double> fadeToBlackSeconds{*this, {"fadeToBlackSeconds", 1.0, {}, {}, clampedTo<0.0, 5.0>}};
    Setting<bool> inputsStartInPreview{*this, {"inputsStartInPreview", true, false}};
    Setting<std::vector<OverlaySetting>> overlays{*this, {"overlays", OverlaySetting::defaults(), {}, {}, normalisedOverlays}};
    Setting<double> overlayFadeSeconds{*this, {"overlayFadeSeconds", 0.5, {}, {}, clampedTo<0.1, 3.0>}};
    Setting<std::optional<CaptureFormat>> switcherOutputFormat{*this, {"switcherOutputFormat", std::nullopt}};
    Setting<SwitcherTransitionKind> switcherTransitionKind{*this, {"switcherTransitionKind", SwitcherTransitionKind::fade}};
    Setting<std::optional<std::string>> switcherPrimaryName{*this, {"switcherPrimaryName", std::nullopt}};
    Setting<SwitcherAudioSetting> switcherPrimaryAudio{*this, {"switcherPrimaryAudio", defaultInputAudio()}};
    Setting<bool> switcherPrimaryRecordsForReplay{*this, {"switcherPrimaryRecordsForReplay", true}};
    Setting<bool> replayIncludesProgram{*this, {"replayIncludesProgram", false, true}};
    Setting<std::string> networkSourceURL{*this, {"networkSourceURL", ""}};
    Setting<MockSource> mockSource{*this, {"mockSource", MockSource::testPattern}};
    Setting<File> mockSampleFileURL{*this, {"mockSampleFileURL", std::nullopt}};
    Setting<CaptureFormat> mockFormat{*this, {"mockFormat", defaultCaptureConfiguration().format}};
    Setting<double> bufferDurationSeconds{*this, {"bufferDurationSeconds", 1800}};
    Setting<bool> keepWholeRecording{*this, {"keepWholeRecording", false}};
    Setting<double> defaultDelaySeconds{*this, {"defaultDelaySeconds", 30}};
    Setting<bool> pauseOnEnterReplay{*this, {"pauseOnEnterReplay", false}};
    Setting<bool> returnToLiveAtBufferEnd{*this, {"returnToLiveAtBufferEnd", true}};
    Setting<double> preRollSeconds{*this, {"preRollSeconds", 10}};
    Setting<double> postRollSeconds{*this, {"postRollSeconds", 5}};
    Setting<RecordingCodec> codec{*this, {"codec", RecordingCodec::proRes422}};
    Setting<bool> recordInputs{*this, {"recordInputs", true}};
    Setting<std::map<std::string, MediaInputOptions>> mediaInputOptions{*this, {"mediaInputOptions", {}}};
    Setting<std::optional<Uuid>> recordedInputID{*this, {"recordedInputID", std::nullopt}};
    Setting<RecordingCodec> inputRecordingCodec{*this, {"inputRecordingCodec", RecordingCodec::proRes422Proxy}};
    Setting<double> segmentDurationSeconds{*this, {"segmentDurationSeconds", 4}};
    Setting<int64_t> ramRingBudgetMB{*this, {"ramRingBudgetMB", 1024}};
    Setting<Folder> recordingRootURL{*this, {"recordingRootURL", defaultRecordingRoot(runMode_)}};
    Setting<Folder> clipDirectoryURL{*this, {"clipDirectoryURL", defaultClipDirectory(runMode_)}};
    Setting<double> minimumFreeSpaceGB{*this, {"minimumFreeSpaceGB", 10}};
    Setting<bool> monitorLive{*this, {"monitorLive", false}};
    Setting<double> monitorVolume{*this, {"monitorVolume", 0.8}};
    Setting<std::optional<std::string>> monitorOutputDeviceUID{*this, {"monitorOutputDeviceUID", std::nullopt}};
    Setting<int64_t> meterChannelCount{*this, {"meterChannelCount", 8}};
    Setting<AudioMixerSettings> audioMixer{*this, {"audioMixer", AudioMixerSettings{}}};
    Setting<bool> newInputsFollowVideo{*this, {"newInputsFollowVideo", true}};
    Setting<std::set<AudioBus>> newInputBuses{*this, {"newInputBuses", {AudioBus::master}}};
    Setting<double> newInputAudioDelayMs{*this, {"newInputAudioDelayMs", 0, {}, {}, clampedTo<0.0, 1000.0>}};
    Setting<bool> fadeToBlackIncludesAudio{*this, {"fadeToBlackIncludesAudio", true}};
    Setting<bool> showInputMeters{*this, {"showInputMeters", true}};
    Setting<SwitcherAudioSetting> replayInputAudio{*this, {"replayInputAudio", defaultInputAudio()}};
    Setting<bool> showSafeAreas{*this, {"showSafeAreas", false}};
    Setting<bool> showTimecodeOverlay{*this, {"showTimecodeOverlay", true}};
    Setting<std::optional<Uuid>> selectedStreamPresetID{*this, {"selectedStreamPresetID", std::nullopt}};
    Setting<std::vector<Uuid>> alsoStreamToPresetIDs{*this, {"alsoStreamToPresetIDs", {}}};
    Setting<HardwareOutputSettings> hardwareOutput{*this, {"hardwareOutput", HardwareOutputSettings{}}};
    Setting<NDIOutputSettings> ndiOutput{*this, {"ndiOutput", NDIOutputSettings{}}};
    Setting<bool> ndiDiscovery{*this, {"ndiDiscovery", false}};
    Setting<std::vector<SRTInputSetting>> srtInputs{*this, {"srtInputs", {}}};
    Setting<bool> programDelayEnabled{*this, {"programDelayEnabled", false}};
    Setting<double> programDelaySeconds{*this, {"programDelaySeconds", 30}};
    Setting<double> minimumSafetySeconds{*this, {"minimumSafetySeconds", 15}};
    Setting<double> delayWarningSeconds{*this, {"delayWarningSeconds", 0, {}, {}, clampedTo<0.0, infinity>}};
    Setting<bool> programStartsWhenBuilt{*this, {"programStartsWhenBuilt", false, true}};
    Setting<bool> killRequiresConfirmation{*this, {"killRequiresConfirmation", false}};
    Setting<EmergencyFallback> emergencyFallback{*this, {"emergencyFallback", EmergencyFallback::freezeLastFrame()}};
    Setting<bool> operatorMode{*this, {"operatorMode", false}};
    Setting<double> editAudioFadeMs{*this, {"editAudioFadeMs", 5, {}, {}, clampedTo<0.0, 250.0>, clampedTo<0.0, 250.0>}};
    Setting<bool> recordProgramOutput{*this, {"recordProgramOutput", true}};
    Setting<bool> delayWaitsForMedia{*this, {"delayWaitsForMedia", true}};
    Setting<bool> catchUpAtPauses{*this, {"catchUpAtPauses", true, false}};
    Setting<bool> delayChangesBySpeed{*this, {"delayChangesBySpeed", true, false}};
    Setting<double> delaySpeedPercent{*this, {"delaySpeedPercent", 5, {}, {}, clampedTo<1.0, 25.0>}};
    Setting<SoundBackground> soundBackground{*this, {"soundBackground", SoundBackground::black()}};
    Setting<bool> snapCutsToPauses{*this, {"snapCutsToPauses", true}};
    Setting<bool> holdWhileBuilding{*this, {"holdWhileBuilding", true}};
    Setting<bool> showAfterHolding{*this, {"showAfterHolding", true}};
    Setting<bool> useMockStreaming{*this, {"useMockStreaming", false}};
    Setting<bool> autoStartPostShow{*this, {"autoStartPostShow", true}};
    Setting<bool> stopRecordingAfterStream{*this, {"stopRecordingAfterStream", false}};
    Setting<bool> confirmBeforeStopStream{*this, {"confirmBeforeStopStream", true}};
    Setting<TransitionStyle> goLiveTransition{*this, {"goLiveTransition", TransitionStyle::cut()}};
    Setting<TransitionStyle> programTransition{*this, {"programTransition", TransitionStyle::cut()}};
    Setting<double> defaultImageDuration{*this, {"defaultImageDuration", 10}};
    Setting<std::optional<std::string>> outputDisplayID{*this, {"outputDisplayID", std::nullopt}};
    Setting<bool> showOutputWindow{*this, {"showOutputWindow", false}};
    Setting<Folder> mediaDownloadsURL{*this, {"mediaDownloadsURL", defaultMediaDownloads(runMode_)}};
    Setting<AppearanceMode> appearance{*this, {"appearance", AppearanceMode::dark}};

    // ---- Derived and shared values.

    /// The mixer strip a newly added switcher input starts with: mode follow (or on when new
    /// inputs do not follow video), 0 dB, not muted, `newInputAudioDelayMs` within 0 … 1000
    /// (NaN gives 0), and `newInputBuses` (the master bus alone when that set is empty).
    SwitcherAudioSetting newInputAudio() const;

    /// Every setting in load order.
    const std::vector<SettingSlot*>& settingsInLoadOrder() const { return loadOrder_; }
    bool isLoading() const override { return loading_; }
    const RunMode& runMode() const { return runMode_; }
    const std::shared_ptr<DefaultsStore>& defaults() const { return defaults_; }

    /// The key of the one-time delay migration: absent until the first load, then true.
    static constexpr const char* delayMigrationKey = "switcherFirstDelayOff";

    /// The defaults suite of this process: the test suite in a test run, else the snapshot
    /// suite in a snapshot run, else the application's own suite.
    static std::shared_ptr<DefaultsStore> appDefaults();
    /// The suite `mode` chooses (snapshot suites are emptied at their first use in a process).
    static std::shared_ptr<DefaultsStore> appDefaults(const RunMode& mode);
    /// The name of the defaults suite `appDefaults(mode)` opens.
    static std::string appSuiteName(const RunMode& mode);
    static bool isDevelopmentCopy() { return RunMode::current().isDevelopmentCopy(); }

    /// Folders in the user's Movies folder: "Ombrel Recordings", "Ombrel Clips" and
    /// "Velmorant Media", with " (Dev)" appended in a development copy. Not created here.
    static Folder defaultRecordingRoot(const RunMode& mode = RunMode::current());
    static Folder defaultClipDirectory(const RunMode& mode = RunMode::current());
    static Folder defaultMediaDownloads(const RunMode& mode = RunMode::current());
    /// The XDG videos folder (user-dirs.dirs), else ~/Videos.
    static Folder moviesFolder();

    static constexpr std::array<double, 8> delayPresets{5, 10, 15, 30, 45, 60, 120, 300};
    static constexpr std::array<double, 8> bufferPresets{15, 30, 60, 120, 300, 600, 1800, 3600};
    /// The recording buffer a delay of `forDelay` seconds needs when the buffer is `current`
    /// seconds: none when it already holds two minutes more than the delay; otherwise five
    /// minutes more than the delay, raised to the next of `bufferPresets`, beyond them to whole
    /// minutes.
    static std::optional<double> guardedBufferSeconds(double forDelay, double current);
    static constexpr std::array<double, 6> delayWarningPresets{20, 30, 45, 60, 90, 120};
    static constexpr std::array<double, 6> segmentPresets{2, 4, 6, 10, 15, 30};
    static constexpr std::array<double, 6> delaySecondPresets{10, 15, 30, 45, 60, 90};
    static constexpr std::array<double, 6> programDelayMinutePresets{300, 600, 900, 1200, 1500, 1800};
    /// `delaySecondPresets` followed by `programDelayMinutePresets`.
    static const std::vector<double>& programDelayPresets();

    static CaptureConfiguration defaultCaptureConfiguration();
    /// Follow, 0 dB, not muted: where the primary and the replay input's strips start.
    static SwitcherAudioSetting defaultInputAudio();

private:
    static constexpr double infinity = std::numeric_limits<double>::infinity();
    static std::vector<OverlaySetting> normalisedOverlays(std::vector<OverlaySetting> stored) {
        return OverlaySetting::normalised(stored);
    }

    DefaultsStore& defaultsStore() const override { return *defaults_; }
    void adopt(SettingSlot& setting) override { loadOrder_.push_back(&setting); }
    void load();
    void migrateDelayOnce();
};

}  // namespace velmorant
