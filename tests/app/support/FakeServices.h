#pragma once
// Engine services without engines, for the tests of the model and the views over it:
// answers every operation at once, keeps a log of what it was asked, in order ("stopCapture()",
// "startCapture(mock:pattern, …)"), and keeps the completions it was handed so that a test can
// run them when it chooses (or never). Main thread only, as the interface is.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "settings/CredentialStore.h"
#include "streaming/StreamPreset.h"

namespace velmorant {

class FakeServices final : public AppServices {
public:
    SwitcherDevice* switcher() override { return switcherDevice; }
    ProgramBus* programBus() override { return bus; }
    ProgramClock* programClock() override { return nullptr; }
    RecordingEngine* recorder() override { return nullptr; }
    InputRecorders* inputRecorders() override { return nullptr; }
    ReplayEngine* replay() override { return nullptr; }
    ReplayEngine* reviewEngine() override { return nullptr; }
    ArchivedRecording* archive() override { return nullptr; }
    ProgramDelayEngine* delayEngine() override { return nullptr; }
    ProgramTimeline* programTimeline() override { return timeline.get(); }
    bool previewingCut() const override;
    void setPreviewingCut(bool previewing) override;
    MediaLibrary* mediaLibrary() override { return library; }
    MediaPlayer* mediaPlayer() override { return player; }
    MediaPlayer* previewPlayer() override { return preview; }
    std::optional<PlaylistKind> currentPlaylistKind() const override;
    void setCurrentPlaylistKind(std::optional<PlaylistKind> kind) override;
    StreamPresetStore* presetStore() override { return presets.get(); }
    CredentialStore& credentialStore() override;
    void shutdown(std::function<void()> completion) override;
    void runDeferredStartup() override;
    void startCapture(const CaptureDeviceID& deviceID, const CaptureConfiguration& configuration) override;
    void startSwitcherWithoutInputOne() override;
    void stopCapture() override;
    void restartMonitor() override;
    void devicesChanged(const std::vector<CaptureDeviceInfo>& devices) override;
    RecordingConfiguration recordingConfiguration(const AppSettings& settings) const override;
    void testWriteSpeed() override;
    void enterReplay() override;
    void play() override;
    void pause() override;
    void setSpeed(ReplaySpeed speed) override;
    void step(int64_t frames) override;
    void seek(int64_t toFrame) override;
    void setDelay(int64_t frames) override;
    void playRange(int64_t from, int64_t to, bool loops) override;
    void enterDelayedLive() override;
    void leaveReplay(bool restoringFeed) override;
    void selectReplayAngle(std::optional<Uuid> angle) override;
    void replayPicksChanged() override;
    void replayAngleLeft(const Uuid& angle) override;
    void reviewEnter(std::optional<int64_t> atFrame) override;
    void reviewExit() override;
    void reviewSetSpeed(ReplaySpeed speed) override;
    void reviewSetPreviewSkip(std::optional<HalfOpenFrameRange> range) override;
    std::optional<int64_t> reviewCurrentFrame() const override;
    void openArchive(const std::string& folder) override;
    void detachArchive() override;
    void markersChanged(const std::vector<ReplayMarker>& markers) override;
    void exportClip(const ClipExportRequest& request) override;
    void renameClip(const ReplayClip& clip, const std::string& to) override;
    void exportClipCopy(const ReplayClip& clip) override;
    void deleteClip(const ReplayClip& clip) override;
    void programDelayEnabledChanged() override;
    void programDelaySettingsChanged() override;
    void startReturnToLive(double speedPercent) override;
    void armReturnToLiveAfterMedia() override;
    void cancelReturnToLive() override;
    void finishReturnToLive(const TransitionStyle& transition) override;
    void applyRemoval(int64_t from, int64_t to, const std::string& reason) override;
    int64_t applyRestore(int64_t from, int64_t to, const std::string& reason) override;
    void redoEdit() override;
    void syncEditStatus() override;
    void killLast(double seconds) override;
    void emergencyCut() override;
    void clearEmergency() override;
    void endStaleEmergency() override;
    void setProgramMuted(bool muted) override;
    void setProgramSource(ProgramSource source, const TransitionStyle& transition) override;
    bool toggleFadeToBlack(double seconds) override;
    void switcherAddInput(const SwitcherInputSetting& input) override;
    void switcherPreview(const Uuid& input) override;
    void switcherCut(std::optional<Uuid> to) override;
    void switcherSetManualPosition(double position) override;
    void switcherReleaseManualTransition(double seconds) override;
    void recordedInputChanged() override;
    void mediaInputOptionsChanged(const Uuid& sourceID) override;
    void setSolo(const std::set<Uuid>& inputs, bool preview) override;
    void updateMonitoring() override;
    void monitorOutputChanged() override;
    void audioMixerChanged() override;
    StereoMeter* busMeter(AudioBus bus) override;
    void syncOverlays() override;
    void toggleOverlay(int number) override;
    MediaInputDevice* switcherMediaDevice(const Uuid& input) override;
    void switcherMediaTogglePlay(const Uuid& input) override;
    void switcherMediaSeek(const Uuid& input, double to) override;
    void switcherMediaCue(const Uuid& input, int item, double at, bool playing, double timeout, std::function<void(bool)> completion) override;
    void outputWindowChanged(bool atLaunch) override;
    void hardwareOutputChanged() override;
    void refreshHardwareOutputDevices() override;
    void ndiOutputChanged() override;
    void goLiveOnStream(const StreamPreset& preset, const std::string& streamKey, bool keepProgram) override;
    void endStream() override;
    void reconnectStream() override;
    void streamConfigurationChanged() override;
    std::shared_ptr<StreamingService> makeStreamService(const StreamPreset& preset) override;
    void testStream(const StreamPreset& preset, const std::string& streamKey, std::function<void(std::optional<std::string> error)> completion) override;
    void startExtraStream(const Uuid& id) override;
    void stopExtraStream(const Uuid& id) override;
    void playPlaylist(const MediaPlaylist& playlist, int startAt, const TransitionStyle& transition, bool keepsReplayDesk) override;
    void playlistDidChange(const MediaPlaylist& playlist) override;
    void mediaTogglePlayPause() override;
    void cueMediaInPreview(const MediaPlaylist& playlist, int item) override;
    void clearMediaPreview() override;
    bool previewIsVideo() const override;
    void previewMediaSeek(double seconds) override;
    void previewMediaTogglePlay() override;
    void takeMediaPreview() override;
    void cancelPendingTake() override;

    /// The running switcher device `switcher` answers; Preview, cuts and the T-bar's release
    /// also reach it, as they reach the coordinator's.
    SwitcherDevice* switcherDevice = nullptr;

    /// What was asked, one line per operation (accessors are not logged).
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    /// How many times `name` was asked.
    size_t count(std::string_view name) const;

    /// The completion of the last `shutdown`, until a test runs it.
    std::function<void()> shutdownCompletion;
    /// `shutdown` calls its completion at once instead (nothing to stop).
    bool completesShutdownAtOnce = false;
    std::function<void(bool)> mediaCueCompletion;
    std::function<void(std::optional<std::string>)> streamTestCompletion;
    /// Runs at each `refreshHardwareOutputDevices`, as the engines' listing would; none unless a
    /// test gives one.
    std::function<void()> listHardwareOutputDevices;
    /// The edit list `programTimeline` answers; none unless a test gives one.
    std::shared_ptr<ProgramTimeline> timeline;
    /// What `applyRestore` answers.
    int64_t restoredFrames = 0;
    std::optional<int64_t> reviewFrame;
    bool previewShowsVideo = false;
    /// Flipped by every `toggleFadeToBlack`, which answers it.
    bool fadedToBlack = false;
    InMemoryCredentialStore credentials;
    /// Answers `credentialStore` instead of `credentials` when set (a store that fails).
    std::shared_ptr<CredentialStore> credentialStoreInstead;
    /// The media library and Program player it answers; none unless a test gives them.
    MediaLibrary* library = nullptr;
    MediaPlayer* player = nullptr;
    /// The media preview player and the Program bus it answers; none unless a test gives them.
    MediaPlayer* preview = nullptr;
    ProgramBus* bus = nullptr;
    /// The preset file's store; none unless a test gives one.
    std::unique_ptr<StreamPresetStore> presets;
    /// The bus meters `busMeter` answers; none for a bus not given.
    std::map<AudioBus, StereoMeter*> busMeters;

private:
    template <class... Parts>
    void record(std::string_view name, const Parts&... parts) const;

    mutable std::vector<std::string> calls_;
    bool previewingCut_ = false;
    std::optional<PlaylistKind> playlistKind_;
};

}  // namespace velmorant
