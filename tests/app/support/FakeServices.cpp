/*
 * Keeps a log of the operations a test's model asks for, and answers them from plain fields
 * instead of real engines. An operation turns its arguments into text with the describe overloads,
 * and record joins them into one line such as seek(120) at the end of calls_, which count later
 * searches. A few operations do more than log: Preview, cuts and the manual release are passed on
 * to switcherDevice when it is a Switcher, and shutdown, media cues and stream tests keep their
 * completion for the test to run. The getters at the top and the review and preview answers read
 * fields and leave the log alone.
 */
#include "app/support/FakeServices.h"

#include <algorithm>

#include <fmt/format.h>
#include "media/MediaPlaylist.h"

#include "program/Switcher.h"

namespace velmorant {

namespace {

// For an exact type match these plain overloads win over the catch-all template at the end of the
// group. Adding one for a new type therefore changes how that type reads in every line that logs
// it.
std::string describe(bool value) { return value ? "true" : "false"; }
std::string describe(int value) { return std::to_string(value); }
std::string describe(int64_t value) { return std::to_string(value); }
std::string describe(double value) { return fmt::format("{}", value); }
// The quotes keep text apart from numbers and words, and an empty string still shows as a pair of
// quotes.
std::string describe(const std::string& value) { return "\"" + value + "\""; }
std::string describe(const Uuid& value) { return value.toString(); }
std::string describe(const CaptureDeviceID& value) { return value.description(); }
std::string describe(ReplaySpeed value) { return title(value); }
std::string describe(ProgramSource value) { return std::string(toString(value)); }
std::string describe(const TransitionStyle& value) { return std::string(value.logWord()); }
// Only the name goes in, so two playlists with the same name but other items log the same text.
std::string describe(const MediaPlaylist& value) { return "\"" + value.name + "\""; }
// The upper bound is outside the range: 100..<250 covers frames 100 to 249.
std::string describe(const HalfOpenFrameRange& value) { return fmt::format("{}..<{}", value.lowerBound, value.upperBound); }
// An optional holding 120 reads 120, an empty one reads none. For built-in types such as int64_t
// the inner call finds only overloads declared above this template, so a new one for such a type
// has to go above it too.
template <class T>
std::string describe(const std::optional<T>& value) {
    return value ? describe(*value) : std::string("none");
}
template <class T>
std::string describe(const std::vector<T>& value) {
    // Only the size is logged: three markers read [3 items], whatever they hold.
    return fmt::format("[{} items]", value.size());
}
template <class T>
std::string describe(const std::set<T>& value) {
    // The doubled braces are fmt's escape for literal ones, so a set of two reads {2 items}.
    return fmt::format("{{{} items}}", value.size());
}
// Records the model does not look into here.
template <class T>
std::string describe(const T&) {
    // The argument keeps its place in the line but not its content: renaming a clip to Goal logs
    // renameClip(…, "Goal"). A test that needs the content has to give the type an overload of its
    // own.
    return "…";
}

}  // namespace

// Const, with calls_ mutable, so that const operations could log as well. The template's body is
// in this file, so its callers have to be here too.
template <class... Parts>
void FakeServices::record(std::string_view name, const Parts&... parts) const {
    // The parts arrive already described. With "10" and "20" after the name applyRemoval the line
    // grows to applyRemoval(10, 20; with no parts the fold below does nothing and the line ends up
    // as name().
    std::string line(name);
    line += '(';
    // Cleared inside the fold after the first part, so a comma goes before each later part and
    // none before the first. The comma fold runs left to right, which keeps the arguments in call
    // order.
    bool first = true;
    ((line += (first ? "" : ", ") + parts, first = false), ...);
    line += ')';
    calls_.push_back(std::move(line));
}

// Counts whole operation names and ignores the arguments.
size_t FakeServices::count(std::string_view name) const {
    return size_t(std::count_if(calls_.begin(), calls_.end(), [&](const std::string& line) {
        // The bracket has to follow the name directly, so asking for play does not count
        // playRange(…) or playPlaylist(…). The size check comes first because it keeps the index
        // in range for lines no longer than the name.
        return line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == '(';
    }));
}

bool FakeServices::previewingCut() const { return previewingCut_; }
void FakeServices::setPreviewingCut(bool previewing) { previewingCut_ = previewing; }
std::optional<PlaylistKind> FakeServices::currentPlaylistKind() const { return playlistKind_; }
void FakeServices::setCurrentPlaylistKind(std::optional<PlaylistKind> kind) { playlistKind_ = kind; }
CredentialStore& FakeServices::credentialStore() {
    // Looked up at each call, so a test may set or clear credentialStoreInstead midway. The
    // reference is to an object this class owns or shares, so replacing that store leaves an
    // earlier reference behind.
    return credentialStoreInstead ? *credentialStoreInstead : credentials;
}

// Logs first, so the request is in the log before the completion runs and can look at it.
void FakeServices::shutdown(std::function<void()> completion) {
    record("shutdown");
    if (completesShutdownAtOnce) {
        // An empty completion is allowed here; calling an empty std::function would throw.
        if (completion) completion();
        return;
    }
    // The quit stays pending until a test calls shutdownCompletion. A second shutdown replaces the
    // first completion without running it.
    shutdownCompletion = std::move(completion);
}

RecordingConfiguration FakeServices::recordingConfiguration(const AppSettings&) const {
    // There is no recording engine to configure.
    return {};
}

int64_t FakeServices::applyRestore(int64_t from, int64_t to, const std::string& reason) {
    record("applyRestore", describe(from), describe(to), describe(reason));
    // The answer is the same whatever range was asked for; a test sets restoredFrames beforehand
    // to play a full, partial or empty restore.
    return restoredFrames;
}

std::optional<int64_t> FakeServices::reviewCurrentFrame() const { return reviewFrame; }
bool FakeServices::previewIsVideo() const { return previewShowsVideo; }

void FakeServices::setProgramMuted(bool muted) { record("setProgramMuted", describe(muted)); }

// Starts from fadedToBlack as the test left it: from false the first call answers true and the
// second false. The duration is only logged, and the new state holds at once.
bool FakeServices::toggleFadeToBlack(double seconds) {
    record("toggleFadeToBlack", describe(seconds));
    fadedToBlack = !fadedToBlack;
    return fadedToBlack;
}

void FakeServices::switcherMediaCue(const Uuid& input, int item, double at, bool playing, double timeout,
                                    std::function<void(bool)> completion) {
    record("switcherMediaCue", describe(input), describe(item), describe(at), describe(playing), describe(timeout));
    // Kept, not run: the test decides whether the cue succeeds, fails or never answers. The
    // timeout is just a logged number, so no time-out arrives by itself. A newer cue replaces the
    // completion of an earlier one.
    mediaCueCompletion = std::move(completion);
}

void FakeServices::testStream(const StreamPreset& preset, const std::string& streamKey,
                              std::function<void(std::optional<std::string>)> completion) {
    // The key is a secret: it never enters the log.
    record("testStream", describe(preset));
    // Running it with an empty optional or with a text plays the two outcomes of the test. As with
    // cues, only the latest completion is kept.
    streamTestCompletion = std::move(completion);
}

void FakeServices::runDeferredStartup() {
    record("runDeferredStartup");
}

void FakeServices::startCapture(const CaptureDeviceID& deviceID, const CaptureConfiguration& configuration) {
    record("startCapture", describe(deviceID), describe(configuration));
}

void FakeServices::startSwitcherWithoutInputOne() {
    record("startSwitcherWithoutInputOne");
}

void FakeServices::stopCapture() {
    record("stopCapture");
}

void FakeServices::restartMonitor() {
    record("restartMonitor");
}

void FakeServices::devicesChanged(const std::vector<CaptureDeviceInfo>& devices) {
    record("devicesChanged", describe(devices));
}

void FakeServices::testWriteSpeed() {
    record("testWriteSpeed");
}

void FakeServices::enterReplay() {
    record("enterReplay");
}

void FakeServices::play() {
    record("play");
}

void FakeServices::pause() {
    record("pause");
}

void FakeServices::setSpeed(ReplaySpeed speed) {
    record("setSpeed", describe(speed));
}

void FakeServices::step(int64_t frames) {
    record("step", describe(frames));
}

void FakeServices::seek(int64_t toFrame) {
    record("seek", describe(toFrame));
}

void FakeServices::setDelay(int64_t frames) {
    record("setDelay", describe(frames));
}

void FakeServices::playRange(int64_t from, int64_t to, bool loops) {
    record("playRange", describe(from), describe(to), describe(loops));
}

void FakeServices::enterDelayedLive() {
    record("enterDelayedLive");
}

void FakeServices::leaveReplay(bool restoringFeed) {
    record("leaveReplay", describe(restoringFeed));
}

void FakeServices::selectReplayAngle(std::optional<Uuid> angle) {
    record("selectReplayAngle", describe(angle));
}

void FakeServices::replayPicksChanged() {
    record("replayPicksChanged");
}

void FakeServices::replayAngleLeft(const Uuid& angle) {
    record("replayAngleLeft", describe(angle));
}

void FakeServices::reviewEnter(std::optional<int64_t> atFrame) {
    record("reviewEnter", describe(atFrame));
}

void FakeServices::reviewExit() {
    record("reviewExit");
}

void FakeServices::reviewSetSpeed(ReplaySpeed speed) {
    record("reviewSetSpeed", describe(speed));
}

// The log tells a cleared range from a set one: reviewSetPreviewSkip(none) against
// reviewSetPreviewSkip(100..<250).
void FakeServices::reviewSetPreviewSkip(std::optional<HalfOpenFrameRange> range) {
    record("reviewSetPreviewSkip", describe(range));
}

void FakeServices::openArchive(const std::string& folder) {
    record("openArchive", describe(folder));
}

void FakeServices::detachArchive() {
    record("detachArchive");
}

void FakeServices::markersChanged(const std::vector<ReplayMarker>& markers) {
    record("markersChanged", describe(markers));
}

void FakeServices::exportClip(const ClipExportRequest& request) {
    record("exportClip", describe(request));
}

void FakeServices::renameClip(const ReplayClip& clip, const std::string& to) {
    record("renameClip", describe(clip), describe(to));
}

void FakeServices::exportClipCopy(const ReplayClip& clip) { record("exportClipCopy", describe(clip)); }

void FakeServices::deleteClip(const ReplayClip& clip) { record("deleteClip", describe(clip)); }

void FakeServices::programDelayEnabledChanged() {
    record("programDelayEnabledChanged");
}

void FakeServices::programDelaySettingsChanged() {
    record("programDelaySettingsChanged");
}

void FakeServices::startReturnToLive(double speedPercent) {
    record("startReturnToLive", describe(speedPercent));
}

void FakeServices::armReturnToLiveAfterMedia() {
    record("armReturnToLiveAfterMedia");
}

void FakeServices::cancelReturnToLive() {
    record("cancelReturnToLive");
}

void FakeServices::finishReturnToLive(const TransitionStyle& transition) {
    record("finishReturnToLive", describe(transition));
}

void FakeServices::applyRemoval(int64_t from, int64_t to, const std::string& reason) {
    record("applyRemoval", describe(from), describe(to), describe(reason));
}

void FakeServices::redoEdit() {
    record("redoEdit");
}

void FakeServices::syncEditStatus() {
    record("syncEditStatus");
}

void FakeServices::killLast(double seconds) {
    record("killLast", describe(seconds));
}

void FakeServices::emergencyCut() {
    record("emergencyCut");
}

void FakeServices::clearEmergency() {
    record("clearEmergency");
}

void FakeServices::endStaleEmergency() {
    record("endStaleEmergency");
}

// Only logs; no field remembers the source, so a test has to read the change from calls().
void FakeServices::setProgramSource(ProgramSource source, const TransitionStyle& transition) {
    record("setProgramSource", describe(source), describe(transition));
}

void FakeServices::switcherAddInput(const SwitcherInputSetting& input) {
    record("switcherAddInput", describe(input));
}

void FakeServices::switcherPreview(const Uuid& input) {
    record("switcherPreview", describe(input));
    // The cast gives null both when no device is set and when the device is some other kind of
    // SwitcherDevice. In both cases the call is logged and goes no further.
    if (auto* device = dynamic_cast<Switcher*>(switcherDevice)) device->setPreview(input);
}

void FakeServices::switcherCut(std::optional<Uuid> to) {
    record("switcherCut", describe(to));
    if (auto* device = dynamic_cast<Switcher*>(switcherDevice)) {
        // A given input is cut to directly, while none leaves the choice to the device's own cut.
        // The log shows the same difference, with none as the argument in the second case.
        if (to) device->cutTo(*to);
        else device->cut();
    }
}

// Logged without moving the device, unlike the release below. A test that needs the device at some
// position has to set that on the device itself.
void FakeServices::switcherSetManualPosition(double position) {
    record("switcherSetManualPosition", describe(position));
}

void FakeServices::switcherReleaseManualTransition(double seconds) {
    record("switcherReleaseManualTransition", describe(seconds));
    if (auto* device = dynamic_cast<Switcher*>(switcherDevice)) device->releaseManualTransition(seconds);
}

void FakeServices::recordedInputChanged() {
    record("recordedInputChanged");
}

void FakeServices::mediaInputOptionsChanged(const Uuid& sourceID) {
    record("mediaInputOptionsChanged", describe(sourceID));
}

void FakeServices::setSolo(const std::set<Uuid>& inputs, bool preview) {
    record("setSolo", describe(inputs), describe(preview));
}

void FakeServices::updateMonitoring() {
    record("updateMonitoring");
}

void FakeServices::monitorOutputChanged() {
    record("monitorOutputChanged");
}

void FakeServices::audioMixerChanged() {
    record("audioMixerChanged");
}

StereoMeter* FakeServices::busMeter(AudioBus bus) {
    record("busMeter", describe(bus));
    // Uses find, because indexing the map would insert a null entry for every bus asked about.
    const auto found = busMeters.find(bus);
    return found == busMeters.end() ? nullptr : found->second;
}

void FakeServices::syncOverlays() {
    record("syncOverlays");
}

void FakeServices::toggleOverlay(int number) {
    record("toggleOverlay", describe(number));
}

MediaInputDevice* FakeServices::switcherMediaDevice(const Uuid& input) {
    record("switcherMediaDevice", describe(input));
    // With no device to hand out, callers take the path for an input without media, and the
    // request still shows in the log.
    return nullptr;
}

void FakeServices::switcherMediaTogglePlay(const Uuid& input) {
    record("switcherMediaTogglePlay", describe(input));
}

void FakeServices::switcherMediaSeek(const Uuid& input, double to) {
    record("switcherMediaSeek", describe(input), describe(to));
}

void FakeServices::outputWindowChanged(bool atLaunch) {
    record("outputWindowChanged", describe(atLaunch));
}

void FakeServices::hardwareOutputChanged() {
    record("hardwareOutputChanged");
}

void FakeServices::refreshHardwareOutputDevices() {
    record("refreshHardwareOutputDevices");
    // Runs after the log line and within the call, so what the listing changes is in place when
    // the caller goes on.
    if (listHardwareOutputDevices) listHardwareOutputDevices();
}

void FakeServices::ndiOutputChanged() {
    record("ndiOutputChanged");
}

void FakeServices::goLiveOnStream(const StreamPreset& preset, const std::string& streamKey, bool keepProgram) {
    // The key is a secret: it never enters the log.
    record("goLiveOnStream", describe(preset), describe(keepProgram));
}

void FakeServices::endStream() {
    record("endStream");
}

void FakeServices::reconnectStream() {
    record("reconnectStream");
}

void FakeServices::streamConfigurationChanged() {
    record("streamConfigurationChanged");
}

void FakeServices::startExtraStream(const Uuid& id) { record("startExtraStream", id.toString()); }

void FakeServices::stopExtraStream(const Uuid& id) { record("stopExtraStream", id.toString()); }

std::shared_ptr<StreamingService> FakeServices::makeStreamService(const StreamPreset& preset) {
    record("makeStreamService", describe(preset));
    // The null pointer means no service was made; the log line is the sole trace of the request.
    return nullptr;
}

void FakeServices::playPlaylist(const MediaPlaylist& playlist, int startAt, const TransitionStyle& transition, bool keepsReplayDesk) {
    record("playPlaylist", describe(playlist), describe(startAt), describe(transition), describe(keepsReplayDesk));
}

void FakeServices::playlistDidChange(const MediaPlaylist& playlist) {
    record("playlistDidChange", describe(playlist));
}

void FakeServices::mediaTogglePlayPause() {
    record("mediaTogglePlayPause");
}

void FakeServices::cueMediaInPreview(const MediaPlaylist& playlist, int item) {
    record("cueMediaInPreview", describe(playlist), describe(item));
}

void FakeServices::clearMediaPreview() {
    record("clearMediaPreview");
}

void FakeServices::previewMediaSeek(double seconds) {
    record("previewMediaSeek", describe(seconds));
}

void FakeServices::previewMediaTogglePlay() {
    record("previewMediaTogglePlay");
}

void FakeServices::takeMediaPreview() {
    record("takeMediaPreview");
}

void FakeServices::cancelPendingTake() {
    record("cancelPendingTake");
}

}  // namespace velmorant
