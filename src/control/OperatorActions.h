#pragma once
// The model's operator actions: what the deck operations, the keys, the menus and the deck's
// buttons ask of the application model, each declared here once. The model implements it over
// itself, the only implementation the application has; tests record the calls. Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Uuid.h"
#include "control/DeckFocus.h"
#include "program/ProgramSource.h"
#include "program/TransitionStyle.h"
#include "replay/ReplayMarker.h"
#include "replay/ReplaySpeed.h"
#include "timeline/EditTool.h"

namespace velmorant {

enum class AudioBus;
enum class CaptureConnection;
enum class CutEdge;
enum class PlaylistEndAction;
struct AudioBusOutput;
struct CaptureConfiguration;
struct CaptureDeviceInfo;
struct CaptureFormat;
struct HalfOpenFrameRange;
struct MediaAsset;
struct MediaImportReport;
struct MediaPlaylist;
struct OverlayContent;
struct RecordingSessionInfo;
struct ReplayClip;
struct SRTInputSetting;
struct SwitcherAudioSetting;
struct SwitcherInputState;
struct StreamPreset;

class OperatorActions {
public:
    virtual ~OperatorActions() = default;

    // ---- The deck: its focus, Take and Back, and refusals.
    /// Sets the focus by moving the sidebar (refused for Edit mode while an archive is open).
    virtual void setDeckFocus(DeckFocus focus) = 0;
    /// A refusal the operator sees and hears: an info alert and its title and detail spoken,
    /// unless an alert with this title is already shown.
    virtual void postRefusal(const std::string& title, const std::string& detail) = 0;
    virtual void take() = 0;
    /// Back.
    virtual void returnToProgram() = 0;

    // ---- The deck's transport: the replay in Vazaro focus, the review in Edit mode.
    virtual void deckSetSpeed(ReplaySpeed speed) = 0;
    virtual void deckPlayPause() = 0;
    virtual void deckShuttleReverse() = 0;
    virtual void deckShuttleForward() = 0;
    virtual void deckStep(int64_t frames) = 0;
    virtual void deckNudge(double seconds) = 0;
    virtual void deckGoTo() = 0;
    virtual void deckSetIn() = 0;
    virtual void deckSetOut() = 0;
    virtual void deckSaveClip() = 0;
    virtual void deckEngage(DeckFocus focus) = 0;
    virtual void deckDelayedLive() = 0;
    /// Esc's park of the deck; true when it parked something.
    virtual bool deckPark() = 0;
    virtual void jumpToMarker(int direction) = 0;
    /// Plays In to Out on the replay, or explains that both points are needed.
    virtual void playInToOut(bool loop) = 0;

    // ---- Replay and review.
    /// Opens the review player at the frame on Program.
    virtual void enterReview() = 0;
    /// Leaves the review player.
    virtual void exitReview() = 0;
    /// The review transport, opening the review first when it is closed.
    virtual void reviewTogglePlayPause() = 0;
    virtual void reviewShuttleReverse() = 0;
    virtual void reviewShuttleForward() = 0;
    virtual void reviewStep(int64_t frames) = 0;
    virtual void reviewSeek(int64_t toFrame) = 0;
    virtual void reviewSetSpeed(ReplaySpeed speed) = 0;
    /// One step along the replay's speed ladder, then play when paused.
    virtual void shuttleReverse() = 0;
    virtual void shuttleForward() = 0;
    /// Seeks the replay `seconds` (signed) from the replay head; nothing without a head.
    virtual void seekRelative(double seconds) = 0;
    /// 0 for Program, any other number for the angle with that input number.
    virtual void selectReplayAngle(int64_t number) = 0;
    /// Closes the open archive and leaves the replay for the feed; nothing without one.
    virtual void closeArchive() = 0;

    // ---- Markers, In and Out, clips.
    /// Marks the frame the operator looks at (the next marker category when none is given).
    virtual void addMarker(std::optional<MarkerCategory> category) = 0;
    /// The category the next marker without one gets.
    virtual void setNextMarkerCategory(MarkerCategory category) = 0;
    /// In or Out at the replay head (cleared without one).
    virtual void markIn() = 0;
    virtual void markOut() = 0;
    /// Asks for a clip of In…Out, In…newest, or the rolls around the head; none: a dated name.
    virtual void saveClip(std::optional<std::string> name) = 0;
    /// Adds a Problem marker one second before live.
    virtual void markProblem() = 0;
    /// Moves the Edit or deck playhead to 2 s before the next (> 0) or previous (< 0) spot.
    virtual void jumpToProblem(int direction) = 0;
    /// Renames a saved clip (the name trimmed, an empty one ignored), saves a copy of its movie
    /// where the operator chooses, or moves it to the Trash; the outcome is an alert.
    virtual void renameClip(const ReplayClip& clip, const std::string& to) = 0;
    virtual void exportClipCopy(const ReplayClip& clip) = 0;
    virtual void deleteClip(const ReplayClip& clip) = 0;
    /// Clears the clip In and Out.
    virtual void clearInOut() = 0;

    // ---- The edit selection of the delayed Program.
    /// In or Out at the edit cursor; nothing without a cursor.
    virtual void setEditIn() = 0;
    virtual void setEditOut() = 0;
    virtual void saveEditSelectionAsClip() = 0;
    /// Removes the selection from the delayed Program; `reason` none: the typed reason.
    virtual void removeSelection(std::optional<std::string> reason) = 0;
    virtual void rippleDeleteSelection() = 0;
    /// The editing timeline's tool.
    virtual void setEditTool(EditTool tool) = 0;
    /// A cut point ahead of Program, at the snapped frame.
    virtual void blade(int64_t at) = 0;
    /// Plays the review from 2 s before the selection, skipping it.
    virtual void previewCut() = 0;
    /// Undo and redo of the edit list, asking first when they would put material back on air.
    virtual void undoEdit() = 0;
    virtual void redoEdit() = 0;
    /// Zooms the timeline in (factor above 1) or out; factors that are not finite and above 0
    /// are ignored.
    virtual void zoomTimeline(double factor) = 0;
    /// Scrolls the timeline's right edge by `delta` frames, between the oldest and the live frame.
    virtual void panTimeline(int64_t delta) = 0;

    // ---- The switcher and the media cued in Preview.
    /// Puts an input on Preview; unknown ids, the Live input and Preview itself change nothing.
    virtual void switcherPreview(const Uuid& id) = 0;
    virtual void switcherPreview(int64_t number) = 0;
    /// Cuts Preview to Live (or takes the cued media through the switcher).
    virtual void switcherCut() = 0;
    virtual void switcherCut(int64_t number) = 0;
    virtual void switcherAuto() = 0;
    virtual void takeMediaThroughSwitcher(bool transition) = 0;
    /// Play or pause, or move by `seconds` (signed), the media input on the switcher's Preview.
    virtual void switcherMediaTogglePlay() = 0;
    virtual void switcherMediaStep(double seconds) = 0;
    /// Plays or pauses, or moves by `seconds` (signed), the media cued in Preview.
    virtual void previewMediaTogglePlay() = 0;
    virtual void previewMediaStep(double seconds) = 0;
    /// Takes the cued item to Program; nothing when nothing is cued.
    virtual void takeMediaPreview() = 0;
    /// Moves the T-bar's manual transition to `position` (0…1) while it is dragged.
    virtual void switcherSetManualPosition(double position) = 0;
    /// Seeks the media cued in Preview to `seconds`.
    virtual void previewMediaSeek(double seconds) = 0;
    /// Empties the media preview, whatever it holds.
    virtual void clearMediaPreview() = 0;
    /// Solo of the media cued in Preview on the operator's headphones.
    virtual void setSoloPreview(bool on) = 0;
    /// Stores the monitor output's device (none: the system default) and tells the engine, even
    /// when the choice did not change.
    virtual void setMonitorOutputDevice(const std::optional<std::string>& uid) = 0;
    /// Replaces the input's audio setting as a whole: stored, mirrored in the switcher's state
    /// and given to a running switcher; an id stored nowhere changes nothing.
    virtual void setSwitcherAudio(const Uuid& id, const SwitcherAudioSetting& audio) = 0;

    // ---- Program.
    /// The one entry for Program source changes: while the delay airs or holds, a switch to
    /// Live or the replay is armed for confirmation; none: the configured transition.
    virtual void setProgramSource(ProgramSource source, const std::optional<TransitionStyle>& transition) = 0;
    /// Carries out the armed switch, logged as bypassing the delay.
    virtual void confirmPendingProgramSource() = 0;
    /// Hold: freezes the delayed Program (and warns when viewers see something else).
    virtual void deckHoldProgram() = 0;
    /// Resume: releases a hold, applying the changes deferred while it held.
    virtual void deckResumeProgram() = 0;
    virtual void deckToggleHold() = 0;
    virtual void deckEmergencyCut() = 0;
    /// Clear Emergency, applying the changes deferred while Program was held.
    virtual void deckClearEmergency() = 0;
    virtual void toggleFadeToBlack() = 0;
    /// KILL the last `seconds` before Program, or ask first when the settings say so.
    virtual void kill(double seconds) = 0;
    /// Go To Program: an armed, ready delay goes on air; before it is ready, an info alert.
    virtual void goToProgram() = 0;
    /// Opens the Return to Live sheet, or refuses when Program is not delayed.
    virtual void showReturnToLive() = 0;
    virtual void stayDelayed() = 0;
    /// Shows or hides the full-screen Program window.
    virtual void toggleOutputWindow() = 0;
    /// Puts overlay slot `number` on Program or takes it off; an empty slot is refused.
    virtual void toggleOverlay(int number) = 0;
    /// The engines re-read a changed setting of the mixer, NDI, the hardware output or the
    /// Output Window (which moves to its chosen display).
    virtual void audioMixerChanged() = 0;
    virtual void ndiOutputChanged() = 0;
    virtual void hardwareOutputChanged() = 0;
    virtual void outputWindowChanged() = 0;
    /// Asks the engines to list the hardware output devices again, into the model.
    virtual void refreshHardwareOutputDevices() = 0;
    /// Sets the configured Program Delay (whole seconds, 1…7200); the operator note, or none.
    virtual std::optional<std::string> setProgramDelayKeepingBuffer(double seconds) = 0;

    // ---- The stream.
    /// Go Live: the sheet when the stream is set up and something records (or media plays).
    virtual void goLiveRequested() = 0;
    /// End Stream: asks first when the setting says so and the main stream runs.
    virtual void endStreamRequested() = 0;
    virtual void deckReconnectStream() = 0;
    /// The engines re-read the stream presets, the selection and the extra destinations.
    virtual void streamConfigurationChanged() = 0;
    /// Starts or stops streaming Program to the extra destination of preset `id`.
    virtual void startExtraStream(const Uuid& id) = 0;
    virtual void stopExtraStream(const Uuid& id) = 0;
    /// The stream presets and their keys: a preset saved (added, or replacing the one with its
    /// id) or deleted, its key stored or removed, and the selected one's connection tested.
    virtual void savePreset(const StreamPreset& preset) = 0;
    virtual void deletePreset(const Uuid& id) = 0;
    virtual void setStreamKey(const std::string& key, const StreamPreset& preset) = 0;
    virtual void testStreamConnection() = 0;

    // ---- Media on Program and in the media workspace.
    /// Puts the holding media on Program (the Holding playlist's first playable item, else the
    /// media loaded on Program, else Pre-Show).
    virtual void playHoldingMedia() = 0;
    virtual void showHoldingPlaylistInMedia() = 0;
    virtual void requestAddFromYouTube() = 0;
    /// The transport of the media player on Program. Stop also cancels a pending media take and
    /// forgets which playlist plays; Program's source stays.
    virtual void programMediaPrevious() = 0;
    virtual void programMediaNext() = 0;
    virtual void programMediaTogglePlayPause() = 0;
    virtual void stopProgramMedia() = 0;
    virtual void programMediaSeek(double seconds) = 0;
    virtual void setProgramMediaVolume(float volume) = 0;
    virtual void setProgramMediaMuted(bool muted) = 0;
    /// Edits of the media library: favourites, folders, playlists and an asset's stored fields.
    virtual void setMediaFavorite(const Uuid& assetID, bool favorite) = 0;
    /// Puts the assets into that folder, or into none.
    virtual void moveMediaAssets(const std::set<Uuid>& assetIDs, const std::optional<Uuid>& toFolder) = 0;
    virtual void addMediaFolder(const std::string& name) = 0;
    virtual void renameMediaFolder(const Uuid& folderID, const std::string& to) = 0;
    virtual void removeMediaFolder(const Uuid& folderID) = 0;
    /// The new playlist's id; none without a library.
    virtual std::optional<Uuid> addPlaylist(const std::string& name) = 0;
    /// False without a library.
    virtual bool removePlaylist(const Uuid& playlistID) = 0;
    virtual void updateMediaAsset(const MediaAsset& asset) = 0;
    /// Looks for yt-dlp and a JavaScript runtime again; installs or updates the application's
    /// own copy (nothing while one runs; another copy, or none, is only explained).
    virtual void refreshYouTubeSupport() = 0;
    virtual void installYouTubeSupport() = 0;
    virtual void updateYouTubeSupport() = 0;
    /// Changes one playlist through the library; the engines hear of it only when it changed.
    virtual void editPlaylist(const Uuid& playlistID, const std::function<void(MediaPlaylist&)>& change) = 0;
    /// Puts the assets at the end of the playlist.
    virtual void addToPlaylist(const std::vector<Uuid>& assetIDs, const Uuid& playlistID) = 0;
    /// The item's duration override; none, or a value that is not a finite number above 0, clears it.
    virtual void setPlaylistItemDuration(const Uuid& playlistID, const Uuid& itemID, std::optional<double> seconds) = 0;
    /// Makes the asset the Holding playlist's first item.
    virtual void setHoldingItem(const Uuid& assetID) = 0;
    /// Imports files and folders into that folder and onto that playlist; with `announce`, the
    /// outcome is an alert; `completion` runs on the main thread with the report.
    virtual void importMedia(std::vector<std::filesystem::path> urls, std::optional<Uuid> into,
                             std::optional<Uuid> addTo, bool announce,
                             std::function<void(MediaImportReport)> completion) = 0;
    /// Drops the YouTube import and cancels its download; nothing while it is being added to Media.
    virtual void cancelYouTubeImport() = 0;
    /// Removes a finished or failed YouTube import, or cancels a download; nothing while adding.
    virtual void clearYouTubeImport() = 0;
    /// "Add Media": files and folders from the open panel, into that folder and onto that playlist.
    virtual void chooseAndImportMedia(std::optional<Uuid> into, std::optional<Uuid> addTo) = 0;
    /// "Locate…": the open panel, the relink, and the question about the others found beside it.
    virtual void chooseRelink(const Uuid& assetID) = 0;
    /// Plays the playlist on Program from that item with its own transition; an empty one is refused.
    virtual void playPlaylist(const MediaPlaylist& playlist, int startAt) = 0;

    // ---- Recording, the show project and the log.
    /// Starts recording input 1, or the switcher without it, or opens the input picker.
    virtual void startCapture() = 0;
    /// The operator's Stop Recording: asks first while on air.
    virtual void stopCaptureRequested() = 0;
    /// The New Project command: refusal test, save prompt, then a clean show.
    virtual void newProjectCommand() = 0;
    /// The Open command: after the save prompt, opens `url`, or the open panel when none is given.
    virtual void requestOpenProject(const std::optional<std::filesystem::path>& url) = 0;
    /// The Save Project command: writes to the project file, or asks where first.
    virtual void saveProjectCommand() = 0;
    virtual void chooseWhereToSaveProject() = 0;
    /// Writes the whole in-memory log to a file the operator chooses.
    virtual void exportDiagnosticsLog() = 0;
    /// The Stop Recording question's confirmation: capture stops at once.
    virtual void confirmStopCapture() = 0;
    /// When nothing is recorded, restarts the idle monitor with the current input settings.
    virtual void restartMonitor() = 0;
    /// Measures how fast the recording drive writes.
    virtual void testWriteSpeed() = 0;
    /// Once the main window shows: loads the clip library, scans the recordings, looks for
    /// missing media; only the first call does anything.
    virtual void runDeferredStartup() = 0;

    // ---- The mixer, solo listening and the overlay slots.
    /// The Program level, clamped to −60…+10 dB (not a number: −60), saved and applied.
    virtual void setMasterLevel(double dB) = 0;
    /// Replaces bus A's or B's output as a whole, saved and applied; nothing for the master.
    /// A level that is not a finite number is stored and applied as −60 dB.
    virtual void setBusOutput(AudioBus bus, const AudioBusOutput& output) = 0;
    /// Follow-video mixing on or off for one input.
    virtual void setAutoMix(bool on, const SwitcherInputState& input) = 0;
    /// Mutes or unmutes one input; an input switched off is switched on, unmuted.
    virtual void toggleMute(const SwitcherInputState& input) = 0;
    /// Solo listening to one input on or off.
    virtual void toggleSolo(const Uuid& id) = 0;
    /// Ends every solo listen.
    virtual void clearSolo() = 0;
    /// Whether the input is recorded for replay.
    virtual void setRecordsForReplay(const Uuid& id, bool on) = 0;
    /// Puts content into slot 1…4 (none empties it): the four normalised slots are saved, the
    /// overlays rebuilt and Program's last picture shown again with them. Other numbers: nothing.
    virtual void setOverlay(int number, const std::optional<OverlayContent>& content) = 0;
    /// The slot's fade flag, saved; it takes effect the next time the slot goes on or off.
    virtual void setOverlayFades(int number, bool fades) = 0;

    // ---- The switcher: the T-bar, the media inputs' transport and options, and the inputs.
    /// True when the T-bar may be dragged.
    virtual bool switcherBeginTBar() = 0;
    virtual void switcherReleaseTBar() = 0;
    /// Seeks the Preview media input (the engine takes a negative time as 0).
    virtual void switcherMediaSeek(double seconds) = 0;
    /// Back to the first item at 0 s.
    virtual void switcherMediaBackToStart() = 0;
    /// The media input on Program: play or pause, back to its start.
    virtual void switcherLiveMediaTogglePlay() = 0;
    virtual void switcherLiveMediaBackToStart() = 0;
    /// Stores one option for the input's source (saved under "mediaInputOptions") and tells the
    /// engine.
    virtual void setMediaInputLoops(const Uuid& inputID, bool loops) = 0;
    virtual void setMediaInputAutoPlay(const Uuid& inputID, bool autoPlay) = 0;
    virtual void addSwitcherInput(const CaptureDeviceInfo& info) = 0;
    /// The new input's id (input 1's when it became input 1); none when refused.
    virtual std::optional<Uuid> addSwitcherMediaInput(const Uuid& sourceID, const std::string& name) = 0;
    /// Switcher inputs: added, renamed, removed, reconfigured; the one recorded as input 1.
    virtual void renameSwitcherInput(const Uuid& id, const std::string& name) = 0;
    virtual void removeSwitcherInput(const Uuid& id) = 0;
    virtual void updateSwitcherInputConfiguration(const Uuid& id, const CaptureConfiguration& configuration) = 0;
    virtual void setRecordedInput(const std::optional<Uuid>& id) = 0;

    // ---- Input 1 and the network and SRT inputs.
    /// Makes `device` input 1 with that connection and format; recording continues on it when
    /// it runs, else the idle monitor restarts.
    virtual void selectDevice(const CaptureDeviceInfo& device, CaptureConnection connection, const CaptureFormat& format,
                              bool autoDetect) = 0;
    /// Sets the network-stream source address (stored trimmed, whatever it holds); an address
    /// that is not http(s) removes the network device and raises a warning.
    virtual void setNetworkSource(const std::string& text, bool restartInputs) = 0;
    /// Adds or replaces the setting and stores (trimmed) or removes its passphrase; `passphrase`
    /// none keeps the stored one. A new input joins the switcher when `addToSwitcher` and its
    /// device is listed; a changed one in use restarts the monitor.
    virtual void saveSRTInput(const SRTInputSetting& setting, const std::optional<std::string>& passphrase,
                              bool addToSwitcher) = 0;
    /// Deletes the setting, the switcher inputs that use it and its passphrase; refused while it
    /// is input 1, and stopped while one of its switcher inputs cannot be removed.
    virtual void deleteSRTInput(const Uuid& id) = 0;
    /// Opens Select Input on its network source with the link (none clears the field).
    virtual void openNetworkStreamInput(std::optional<std::string> prefill) = 0;

    // ---- Media cued in Preview, playlists, assets and the holding item.
    /// Cues the asset, paused, in the media preview: the requested item of a stored playlist,
    /// else its first item holding the asset, else the asset alone. An asset the library no
    /// longer holds, or whose file cannot be found, is refused with an alert.
    virtual void cueMediaInPreview(const Uuid& assetID, std::optional<Uuid> playlistID = std::nullopt,
                                   int itemIndex = 0) = 0;
    /// Playlists: items removed and moved, the name and what happens at the end.
    virtual void removePlaylistItems(const Uuid& playlistID, const std::set<Uuid>& itemIDs) = 0;
    /// Trimmed; a blank name, or a built-in playlist, changes nothing.
    virtual void renamePlaylist(const Uuid& playlistID, const std::string& to) = 0;
    virtual void setPlaylistEndAction(const Uuid& playlistID, PlaylistEndAction action) = 0;
    virtual void movePlaylistItems(const Uuid& playlistID, const std::set<int>& fromOffsets, int toOffset) = 0;
    virtual void movePlaylistItem(const Uuid& playlistID, const Uuid& itemID, long long by) = 0;
    /// Removes the assets that may go and explains, once, why the others stay.
    virtual void removeAssets(const std::set<Uuid>& assetIDs) = 0;
    /// The open panel for a holding slide or video, then the file below.
    virtual void chooseHoldingFromFile() = 0;
    /// Imports the file (announced) and makes it, or the asset it already was, the holding
    /// item; `completion` gets that asset's id, or none.
    virtual void setHoldingItem(const std::filesystem::path& fromFile,
                                std::function<void(std::optional<Uuid>)> completion = {}) = 0;
    /// Replaces any import with one of `link` (trimmed, given a scheme), into the Media folder
    /// `into`, then cued in Preview or, with `asSwitcherInput`, added as a switcher input.
    virtual void startYouTubeImport(const std::string& link, std::optional<Uuid> into, bool asSwitcherInput) = 0;

    // ---- The delays, the recording buffer and the return to live.
    /// Start Now: the delay goes on air with what is recorded, which becomes the configured delay.
    virtual void startDelayNow() = 0;
    /// Sets Minimum Delay; while Program is held the change waits for the release.
    virtual void setMinimumSafetyKeepingHold(double seconds) = 0;
    /// Switches the delay on or off; the buffer note, or none.
    virtual std::optional<std::string> setProgramDelayEnabledKeepingBuffer(bool on) = 0;
    /// The replay delay (a negative value or not a number is 0): shown, saved and sent.
    virtual void setDelay(double seconds) = 0;
    /// Sets the length of the rolling recording buffer: saved, shown at once, and given to the
    /// recording engine. A length that is not a positive finite number of seconds is refused
    /// with a warning and changes nothing (the buffer's expiry would otherwise drop the whole
    /// recording).
    virtual void setBufferDuration(double seconds) = 0;
    /// Return to Live: catching up at `speedPercent`, once the media on Program ends, or at once
    /// with the transition.
    virtual void startReturnToLive(double speedPercent) = 0;
    virtual void armReturnToLiveAfterMedia() = 0;
    virtual void returnToLiveNow(const TransitionStyle& transition) = 0;

    // ---- The editing timeline's selection and removals.
    /// Forgets the selection and stops a cut preview.
    virtual void clearEdit() = 0;
    /// Selects the frames from `from` to `to`.
    virtual void selectRange(int64_t from, int64_t to) = 0;
    /// Selects the kept piece of the timeline that holds `frame`.
    virtual void selectSegment(int64_t containing) = 0;
    /// Moves one edge of a removal; only what Program has not reached changes.
    virtual void trimRemoval(HalfOpenFrameRange range, CutEdge edge, int64_t to) = 0;
    /// Puts back the part of a removal that Program has not reached, asking first on air.
    virtual void restoreRemoval(HalfOpenFrameRange range) = 0;

    // ---- The replay head, an earlier recording and the streams.
    /// Moves the replay head to the frame.
    virtual void deckSeek(int64_t toFrame) = 0;
    /// Opens a finished session for replay; the live one is refused with a hint.
    virtual void openArchive(const RecordingSessionInfo& session) = 0;
    /// Adds the preset to the extra destinations (at the end) or takes it out.
    virtual void setAlsoStream(const Uuid& id, bool on) = 0;
    /// The sheet's confirmation: starts the stream of the selected preset.
    virtual void confirmGoLive(bool keepProgram) = 0;
    /// The End Stream question's confirmation: the main stream stops.
    virtual void confirmEndStream() = 0;
};

}  // namespace velmorant
