#pragma once
// How the application model reaches the engines: the one interface the engine coordinator
// implements and the model, the application shell and the views call.
//
// Every operation is called on the main thread and returns on it; none throws and none waits
// for an engine. Work that takes time finishes later: its outcome reaches the model as changed
// mirror fields, as operator alerts and as log lines. A caller that holds no services skips the
// call; nothing is queued for later. Operations ending in `Changed` tell the coordinator that
// settings or model state it reads have changed; it re-reads what it needs. Frame numbers are
// signed 64-bit positions on the recording series' timeline; seconds are doubles.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioBus.h"
#include "base/Uuid.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceID.h"
#include "capture/CaptureDeviceInfo.h"
#include "program/ProgramSource.h"
#include "program/TransitionStyle.h"
#include "base/FrameRange.h"
#include "recording/RecordingEngine.h"
#include "replay/ReplayMarker.h"
#include "replay/ReplaySpeed.h"

namespace velmorant {

class AppSettings;
class ArchivedRecording;
class CredentialStore;
class InputRecorders;
class MediaInputDevice;
class MediaLibrary;
class MediaPlayer;
class ProgramBus;
class ProgramClock;
class ProgramDelayEngine;
class ProgramTimeline;
class ReplayEngine;
class StereoMeter;
class StreamingService;
class StreamPresetStore;
class SwitcherDevice;
struct ClipExportRequest;
struct MediaPlaylist;
struct ReplayClip;
struct StreamPreset;
struct SwitcherInputSetting;
enum class PlaylistKind;

class AppServices {
public:
    virtual ~AppServices() = default;

    // ---- Engines and stores the coordinator owns; each lives as long as the coordinator.
    // Optional ones (none when absent) exist only while that engine runs.

    /// While the switcher runs.
    virtual SwitcherDevice* switcher() = 0;
    virtual ProgramBus* programBus() = 0;
    virtual ProgramClock* programClock() = 0;
    /// The recording engine; none only where no engines were built.
    virtual RecordingEngine* recorder() = 0;
    virtual InputRecorders* inputRecorders() = 0;
    virtual ReplayEngine* replay() = 0;
    /// The review of a cut before it airs.
    virtual ReplayEngine* reviewEngine() = 0;
    virtual ArchivedRecording* archive() = 0;
    virtual ProgramDelayEngine* delayEngine() = 0;
    virtual ProgramTimeline* programTimeline() = 0;
    /// Whether a cut is being previewed: the model sets it before it re-routes monitoring for a
    /// cut preview; the coordinator clears it when review ends.
    virtual bool previewingCut() const = 0;
    virtual void setPreviewingCut(bool previewing) = 0;
    virtual MediaLibrary* mediaLibrary() = 0;
    /// The player that plays media on Program.
    virtual MediaPlayer* mediaPlayer() = 0;
    virtual MediaPlayer* previewPlayer() = 0;
    /// Which playlist plays on Program.
    virtual std::optional<PlaylistKind> currentPlaylistKind() const = 0;
    virtual void setCurrentPlaylistKind(std::optional<PlaylistKind> kind) = 0;
    virtual StreamPresetStore* presetStore() = 0;
    /// The store of stream keys and SRT passphrases; the model reaches it only through here.
    virtual CredentialStore& credentialStore() = 0;

    // ---- Life and start-up.

    /// Stops streams, outputs, media, overlays, the delay, replay, the Program recorder and
    /// capture in order; once the writers and input recorders are idle and the media library is
    /// saved, runs `completion` (possibly on another thread).
    virtual void shutdown(std::function<void()> completion) = 0;
    /// Loads the clip library, scans the recordings, looks for missing media; once.
    virtual void runDeferredStartup() = 0;

    // ---- Capture and recording.

    /// Starts recording that input (the idle monitor becomes the recording session when it
    /// already shows that device with that configuration).
    virtual void startCapture(const CaptureDeviceID& deviceID, const CaptureConfiguration& configuration) = 0;
    /// Starts the switcher and recording with a placeholder for the missing input 1.
    virtual void startSwitcherWithoutInputOne() = 0;
    virtual void stopCapture() = 0;
    /// When nothing is recorded, restarts the idle monitor with the current input settings.
    virtual void restartMonitor() = 0;
    virtual void devicesChanged(const std::vector<CaptureDeviceInfo>& devices) = 0;
    /// The recording engine's configuration derived from the settings (root folder, codec,
    /// buffer and segment seconds, whole-recording keeping, RAM ring, minimum free space).
    virtual RecordingConfiguration recordingConfiguration(const AppSettings& settings) const = 0;
    virtual void testWriteSpeed() = 0;

    // ---- Replay, review, archive and clips.

    virtual void enterReplay() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setSpeed(ReplaySpeed speed) = 0;
    virtual void step(int64_t frames) = 0;
    virtual void seek(int64_t toFrame) = 0;
    virtual void setDelay(int64_t frames) = 0;
    virtual void playRange(int64_t from, int64_t to, bool loops) = 0;
    virtual void enterDelayedLive() = 0;
    virtual void leaveReplay(bool restoringFeed) = 0;
    /// A recorded input, or none for the show.
    virtual void selectReplayAngle(std::optional<Uuid> angle) = 0;
    virtual void replayPicksChanged() = 0;
    virtual void replayAngleLeft(const Uuid& angle) = 0;
    virtual void reviewEnter(std::optional<int64_t> atFrame) = 0;
    virtual void reviewExit() = 0;
    virtual void reviewSetSpeed(ReplaySpeed speed) = 0;
    virtual void reviewSetPreviewSkip(std::optional<HalfOpenFrameRange> range) = 0;
    virtual std::optional<int64_t> reviewCurrentFrame() const = 0;
    virtual void openArchive(const std::string& folder) = 0;
    virtual void detachArchive() = 0;
    virtual void markersChanged(const std::vector<ReplayMarker>& markers) = 0;
    virtual void exportClip(const ClipExportRequest& request) = 0;
    virtual void renameClip(const ReplayClip& clip, const std::string& to) = 0;
    /// Lets the operator save a copy of a clip's movie elsewhere.
    virtual void exportClipCopy(const ReplayClip& clip) = 0;
    /// Moves a clip to the Trash and takes it out of the clip list.
    virtual void deleteClip(const ReplayClip& clip) = 0;

    // ---- Program delay and edits.

    virtual void programDelayEnabledChanged() = 0;
    virtual void programDelaySettingsChanged() = 0;
    virtual void startReturnToLive(double speedPercent) = 0;
    virtual void armReturnToLiveAfterMedia() = 0;
    virtual void cancelReturnToLive() = 0;
    virtual void finishReturnToLive(const TransitionStyle& transition) = 0;
    virtual void applyRemoval(int64_t from, int64_t to, const std::string& reason) = 0;
    /// How many frames came back (0 when none, and when there is no edit list).
    virtual int64_t applyRestore(int64_t from, int64_t to, const std::string& reason) = 0;
    virtual void redoEdit() = 0;
    virtual void syncEditStatus() = 0;
    virtual void killLast(double seconds) = 0;
    virtual void emergencyCut() = 0;
    virtual void clearEmergency() = 0;
    virtual void endStaleEmergency() = 0;
    /// Mutes or unmutes Program's sound at the Program clock (every Program output), and logs
    /// "Program audio muted" or "Program audio on".
    virtual void setProgramMuted(bool muted) = 0;

    // ---- Program, switcher and monitoring.

    virtual void setProgramSource(ProgramSource source, const TransitionStyle& transition) = 0;
    /// True when Program is now faded to black.
    virtual bool toggleFadeToBlack(double seconds) = 0;
    virtual void switcherAddInput(const SwitcherInputSetting& input) = 0;
    virtual void switcherPreview(const Uuid& input) = 0;
    /// Cuts to that input, or to Preview when none.
    virtual void switcherCut(std::optional<Uuid> to) = 0;
    virtual void switcherSetManualPosition(double position) = 0;
    virtual void switcherReleaseManualTransition(double seconds) = 0;
    virtual void recordedInputChanged() = 0;
    virtual void mediaInputOptionsChanged(const Uuid& sourceID) = 0;
    virtual void setSolo(const std::set<Uuid>& inputs, bool preview) = 0;
    virtual void updateMonitoring() = 0;
    virtual void monitorOutputChanged() = 0;
    virtual void audioMixerChanged() = 0;
    /// None without a switcher.
    virtual StereoMeter* busMeter(AudioBus bus) = 0;
    virtual void syncOverlays() = 0;
    virtual void toggleOverlay(int number) = 0;
    /// None when that input is not a media input.
    virtual MediaInputDevice* switcherMediaDevice(const Uuid& input) = 0;
    virtual void switcherMediaTogglePlay(const Uuid& input) = 0;
    virtual void switcherMediaSeek(const Uuid& input, double to) = 0;
    /// `completion` runs once on the main thread: true once loaded, false when `timeout` passed first.
    virtual void switcherMediaCue(const Uuid& input, int item, double at, bool playing, double timeout,
                                  std::function<void(bool)> completion) = 0;

    // ---- Outputs and streams.

    virtual void outputWindowChanged(bool atLaunch) = 0;
    virtual void hardwareOutputChanged() = 0;
    virtual void refreshHardwareOutputDevices() = 0;
    virtual void ndiOutputChanged() = 0;
    virtual void goLiveOnStream(const StreamPreset& preset, const std::string& streamKey, bool keepProgram) = 0;
    virtual void endStream() = 0;
    virtual void reconnectStream() = 0;
    virtual void streamConfigurationChanged() = 0;
    /// A new, unstarted service of the preset's kind.
    virtual std::shared_ptr<StreamingService> makeStreamService(const StreamPreset& preset) = 0;
    /// `completion` runs once with no error on success, else the error's text.
    virtual void testStream(const StreamPreset& preset, const std::string& streamKey,
                            std::function<void(std::optional<std::string> error)> completion) = 0;
    /// Starts streaming Program to the preset with `id` besides the main stream.
    virtual void startExtraStream(const Uuid& id) = 0;
    /// Stops that extra destination, also one that failed; nothing when none runs for `id`.
    virtual void stopExtraStream(const Uuid& id) = 0;

    // ---- Media.

    virtual void playPlaylist(const MediaPlaylist& playlist, int startAt, const TransitionStyle& transition,
                              bool keepsReplayDesk) = 0;
    virtual void playlistDidChange(const MediaPlaylist& playlist) = 0;
    virtual void mediaTogglePlayPause() = 0;
    virtual void cueMediaInPreview(const MediaPlaylist& playlist, int item) = 0;
    virtual void clearMediaPreview() = 0;
    virtual bool previewIsVideo() const = 0;
    virtual void previewMediaSeek(double seconds) = 0;
    virtual void previewMediaTogglePlay() = 0;
    virtual void takeMediaPreview() = 0;
    virtual void cancelPendingTake() = 0;
};

}  // namespace velmorant
