/*
 * Stands in for the model behind the operator's controls: every override appends exactly one text
 * entry to a list the caller owns. Tests drive code through the interface and then compare the
 * list, so the order of calls and the exact spelling of an entry both matter. Some entries carry
 * arguments and others drop them, so equal text does not prove equal arguments. Methods that
 * return a value give back false or an empty optional, and callbacks passed in are never run.
 */
#pragma once
// The model's operator actions recorded as text into a call list ("reviewStep 3",
// "switcherCut", "deckStep(-1)"), for the deck operations', the keys' and the menus' tests. A test that needs a
// call to change its model too overrides that call and records through this one.
#include <string>
#include <vector>

#include "base/FrameRange.h"
#include "control/OperatorActions.h"

namespace velmorant::test {

// No override calls another, so an entry shows that the code under test made that very call. A
// derived class that overrides one overload of switcherPreview, switcherCut or setHoldingItem
// hides the other overload of that name from calls made through the derived type; calls through
// OperatorActions still reach both.
class RecordingActions : public OperatorActions {
public:
    // Parameter and member share a name: the initializer binds the member reference to the
    // caller's vector, copying nothing. That vector must therefore outlive this object, and
    // several recorders given the same vector interleave their entries in call order.
    explicit RecordingActions(std::vector<std::string>& calls) : calls(calls) {}

    void enterReview() override { calls.push_back("enterReview"); }
    void exitReview() override { calls.push_back("exitReview"); }
    void reviewTogglePlayPause() override { calls.push_back("reviewTogglePlayPause"); }
    void reviewShuttleReverse() override { calls.push_back("reviewShuttleReverse"); }
    void reviewShuttleForward() override { calls.push_back("reviewShuttleForward"); }
    // The sign is kept and a plus is never written: -1 gives "reviewStep -1" and 3 gives
    // "reviewStep 3". The argument follows a space here, whereas deckStep puts it in parentheses,
    // so an expected string has to use the form of its own method.
    void reviewStep(int64_t frames) override { calls.push_back("reviewStep " + std::to_string(frames)); }
    void reviewSeek(int64_t toFrame) override { calls.push_back("reviewSeek " + std::to_string(toFrame)); }
    // Writes the enumerator's integer value, so renumbering or reordering ReplaySpeed changes the
    // expected text. deckSetSpeed writes the speed's title instead, so the two entries for one
    // speed don't look alike.
    void reviewSetSpeed(ReplaySpeed speed) override { calls.push_back("reviewSetSpeed " + std::to_string(int(speed))); }
    void shuttleReverse() override { calls.push_back("shuttleReverse"); }
    void shuttleForward() override { calls.push_back("shuttleForward"); }
    // Fractions are cut toward zero before recording: -10.0 gives "seekRelative -10", 2.9 gives
    // "seekRelative 2", and anything strictly between -1 and 1 gives 0. A test that cares about
    // part of a second can't see it in this entry.
    void seekRelative(double seconds) override { calls.push_back("seekRelative " + std::to_string(int(seconds))); }
    void selectReplayAngle(int64_t number) override { calls.push_back("selectReplayAngle " + std::to_string(number)); }
    void closeArchive() override { calls.push_back("closeArchive"); }

    // An absent category is written as "next", so the entry shows that the caller left the choice
    // open. The explicit std::string gives the + a string operand whatever text type toString
    // returns.
    void addMarker(std::optional<MarkerCategory> category) override {
        calls.push_back("addMarker " + std::string(category ? toString(*category) : "next"));
    }
    void setNextMarkerCategory(MarkerCategory category) override {
        calls.push_back("nextMarkerCategory " + std::string(toString(category)));
    }
    void markIn() override { calls.push_back("markIn"); }
    void markOut() override { calls.push_back("markOut"); }
    // The optional name is dropped, so saving with a name and saving without one leave the same
    // entry.
    void saveClip(std::optional<std::string>) override { calls.push_back("saveClip"); }
    void markProblem() override { calls.push_back("markProblem"); }
    void jumpToProblem(int direction) override { calls.push_back("jumpToProblem " + std::to_string(direction)); }
    // Only the new name is recorded; which clip was renamed has to be checked another way. An
    // empty name leaves the entry ending in a space.
    void renameClip(const ReplayClip&, const std::string& to) override { calls.push_back("renameClip " + to); }
    void exportClipCopy(const ReplayClip&) override { calls.push_back("exportClipCopy"); }
    void deleteClip(const ReplayClip&) override { calls.push_back("deleteClip"); }
    void clearInOut() override { calls.push_back("clearInOut"); }

    void setEditIn() override { calls.push_back("setEditIn"); }
    void setEditOut() override { calls.push_back("setEditOut"); }
    void saveEditSelectionAsClip() override { calls.push_back("saveEditSelectionAsClip"); }
    // The optional text passed with the removal is left out, which keeps the entry the same as the
    // one the key fixture writes for its own removeSelection.
    void removeSelection(std::optional<std::string>) override { calls.push_back("removeSelection"); }
    void rippleDeleteSelection() override { calls.push_back("rippleDeleteSelection"); }
    // The entry is built from the tool's raw value plus "Tool", without the method's name, in the
    // same shape as the key fixture's "bladeTool" and "rangeTool". A changed raw value therefore
    // changes the recorded text.
    void setEditTool(EditTool tool) override { calls.push_back(std::string(rawValue(tool)) + "Tool"); }

    // The overload taking an identifier records the bare name, while the one taking a number
    // appends it. "switcherPreview" and "switcherPreview 2" thus tell a test which overload was
    // reached, though not which input the identifier meant.
    void switcherPreview(const Uuid&) override { calls.push_back("switcherPreview"); }
    void switcherPreview(int64_t number) override { calls.push_back("switcherPreview " + std::to_string(number)); }
    // A cut without a number records the bare name; the numbered overload below adds the number,
    // so "switcherCut 2" can't be mistaken for this call.
    void switcherCut() override { calls.push_back("switcherCut"); }
    void switcherCut(int64_t number) override { calls.push_back("switcherCut " + std::to_string(number)); }
    void switcherAuto() override { calls.push_back("switcherAuto"); }
    // The flag is spelled out as the kind of take: true gives
    // "takeMediaThroughSwitcher(transition)" and false gives "takeMediaThroughSwitcher(cut)".
    void takeMediaThroughSwitcher(bool transition) override {
        calls.push_back(transition ? "takeMediaThroughSwitcher(transition)" : "takeMediaThroughSwitcher(cut)");
    }
    void switcherMediaTogglePlay() override { calls.push_back("switcherMediaTogglePlay"); }
    void switcherMediaStep(double seconds) override {
        calls.push_back("switcherMediaStep " + std::to_string(int(seconds)));
    }
    void previewMediaTogglePlay() override { calls.push_back("previewMediaTogglePlay"); }
    void previewMediaStep(double seconds) override {
        calls.push_back("previewMediaStep " + std::to_string(int(seconds)));
    }
    void takeMediaPreview() override { calls.push_back("takeMediaPreview"); }
    // The position keeps its fraction, unlike the seconds elsewhere, because a cast to int would
    // flatten positions between 0 and 1 to 0. std::to_string writes six decimals, so 0.5 is
    // recorded as "switcherSetManualPosition 0.500000".
    void switcherSetManualPosition(double position) override {
        calls.push_back("switcherSetManualPosition " + std::to_string(position));
    }
    void previewMediaSeek(double seconds) override {
        calls.push_back("previewMediaSeek " + std::to_string(int(seconds)));
    }
    void clearMediaPreview() override { calls.push_back("clearMediaPreview"); }
    void setSoloPreview(bool on) override { calls.push_back(on ? "setSoloPreview(on)" : "setSoloPreview(off)"); }
    // No device is recorded as "default". A uid that is present but empty leaves nothing after the
    // space, so the two cases stay distinct.
    void setMonitorOutputDevice(const std::optional<std::string>& uid) override {
        calls.push_back("setMonitorOutputDevice " + uid.value_or("default"));
    }
    void setSwitcherAudio(const Uuid&, const SwitcherAudioSetting&) override { calls.push_back("setSwitcherAudio"); }

    // Source goes in as its enumerator number, and the suffix tells whether the caller supplied a
    // transition: " given" when it did, " configured" when the optional was empty. The style
    // itself isn't recorded. A source with value 1 and no transition gives "setProgramSource 1
    // configured".
    void setProgramSource(ProgramSource source, const std::optional<TransitionStyle>& transition) override {
        calls.push_back("setProgramSource " + std::to_string(int(source)) + (transition ? " given" : " configured"));
    }
    void confirmPendingProgramSource() override { calls.push_back("confirmPendingProgramSource"); }
    void deckHoldProgram() override { calls.push_back("deckHoldProgram"); }
    void deckResumeProgram() override { calls.push_back("deckResumeProgram"); }

    // Any focus other than replay is written as program, so a further DeckFocus value would be
    // recorded as program too until it gets its own text. deckEngage follows the same pattern.
    void setDeckFocus(DeckFocus focus) override {
        calls.push_back(focus == DeckFocus::replay ? "setDeckFocus(replay)" : "setDeckFocus(program)");
    }
    // The entry starts with "refuse", not with the method's name. Both texts are kept, so a test
    // pins the exact wording: title "A" and detail "B" give "refuse(A / B)".
    void postRefusal(const std::string& title, const std::string& detail) override {
        calls.push_back("refuse(" + title + " / " + detail + ")");
    }
    void take() override { calls.push_back("take"); }
    void returnToProgram() override { calls.push_back("returnToProgram"); }

    // Uses the speed's title, so a change of that wording shows up in tests that compare this
    // entry.
    void deckSetSpeed(ReplaySpeed speed) override { calls.push_back("deckSetSpeed(" + title(speed) + ")"); }
    void deckPlayPause() override { calls.push_back("deckPlayPause"); }
    void deckShuttleReverse() override { calls.push_back("deckShuttleReverse"); }
    void deckShuttleForward() override { calls.push_back("deckShuttleForward"); }
    void deckStep(int64_t frames) override { calls.push_back("deckStep(" + std::to_string(frames) + ")"); }
    // Whole seconds only: -5.0 gives "deckNudge(-5)", while a nudge of 0.5 gives "deckNudge(0)",
    // the same entry as no movement.
    void deckNudge(double seconds) override { calls.push_back("deckNudge(" + std::to_string(int(seconds)) + ")"); }
    void deckGoTo() override { calls.push_back("deckGoTo"); }
    void deckSetIn() override { calls.push_back("deckSetIn"); }
    void deckSetOut() override { calls.push_back("deckSetOut"); }
    void deckSaveClip() override { calls.push_back("deckSaveClip"); }
    void deckEngage(DeckFocus focus) override {
        calls.push_back(focus == DeckFocus::replay ? "deckEngage(replay)" : "deckEngage(program)");
    }
    void deckDelayedLive() override { calls.push_back("deckDelayedLive"); }
    // Returns false after recording, so code that branches on the result takes its false path
    // unless a derived class overrides this.
    bool deckPark() override {
        calls.push_back("deckPark");
        return false;
    }
    // Direction is in parentheses here, while jumpToProblem writes it after a space:
    // "jumpToMarker(-1)" but "jumpToProblem -1".
    void jumpToMarker(int direction) override { calls.push_back("jumpToMarker(" + std::to_string(direction) + ")"); }
    // Looping is marked only when on; without it the entry is the bare "playInToOut", with no
    // empty parentheses.
    void playInToOut(bool loop) override { calls.push_back(loop ? "playInToOut(loop)" : "playInToOut"); }

    void showReturnToLive() override { calls.push_back("showReturnToLive"); }
    void stayDelayed() override { calls.push_back("stayDelayed"); }
    void goToProgram() override { calls.push_back("goToProgram"); }
    void deckToggleHold() override { calls.push_back("deckToggleHold"); }
    void deckEmergencyCut() override { calls.push_back("deckEmergencyCut"); }
    void deckClearEmergency() override { calls.push_back("deckClearEmergency"); }
    void toggleFadeToBlack() override { calls.push_back("toggleFadeToBlack"); }
    // The duration loses its fraction, so 2.0 gives "kill(2)" and 0.5 gives "kill(0)".
    void kill(double seconds) override { calls.push_back("kill(" + std::to_string(int(seconds)) + ")"); }
    void previewCut() override { calls.push_back("previewCut"); }
    void undoEdit() override { calls.push_back("undoEdit"); }
    void redoEdit() override { calls.push_back("redoEdit"); }
    // The factor keeps six decimals, since casting it to int would make 1.25 and 1.5 look the
    // same. A factor of 1.25 is recorded as "zoomTimeline 1.250000", trailing zeros included.
    void zoomTimeline(double factor) override { calls.push_back("zoomTimeline " + std::to_string(factor)); }
    void panTimeline(int64_t delta) override { calls.push_back("panTimeline " + std::to_string(delta)); }
    void blade(int64_t at) override { calls.push_back("blade(" + std::to_string(at) + ")"); }

    // Records the request alone and doesn't go on to confirmGoLive, which has its own entry. The
    // same split holds for endStreamRequested with confirmEndStream and for stopCaptureRequested
    // with confirmStopCapture.
    void goLiveRequested() override { calls.push_back("goLiveRequested"); }
    void endStreamRequested() override { calls.push_back("endStreamRequested"); }
    void deckReconnectStream() override { calls.push_back("deckReconnectStream"); }
    void streamConfigurationChanged() override { calls.push_back("streamConfigurationChanged"); }
    void startExtraStream(const Uuid&) override { calls.push_back("startExtraStream"); }
    void stopExtraStream(const Uuid&) override { calls.push_back("stopExtraStream"); }
    void savePreset(const StreamPreset&) override { calls.push_back("savePreset"); }
    void deletePreset(const Uuid&) override { calls.push_back("deletePreset"); }
    void setStreamKey(const std::string& key, const StreamPreset&) override { calls.push_back("setStreamKey " + key); }
    void testStreamConnection() override { calls.push_back("testStreamConnection"); }

    void exportDiagnosticsLog() override { calls.push_back("exportDiagnosticsLog"); }
    void newProjectCommand() override { calls.push_back("newProjectCommand"); }
    // The path is optional and isn't recorded, so opening a given project and asking for one with
    // no path leave the same entry.
    void requestOpenProject(const std::optional<std::filesystem::path>&) override {
        calls.push_back("requestOpenProject");
    }
    void saveProjectCommand() override { calls.push_back("saveProjectCommand"); }
    void chooseWhereToSaveProject() override { calls.push_back("chooseWhereToSaveProject"); }
    void startCapture() override { calls.push_back("startCapture"); }
    void stopCaptureRequested() override { calls.push_back("stopCaptureRequested"); }
    void confirmStopCapture() override { calls.push_back("confirmStopCapture"); }
    void restartMonitor() override { calls.push_back("restartMonitor"); }
    void testWriteSpeed() override { calls.push_back("testWriteSpeed"); }
    void runDeferredStartup() override { calls.push_back("runDeferredStartup"); }

    void playHoldingMedia() override { calls.push_back("playHoldingMedia"); }
    void requestAddFromYouTube() override { calls.push_back("requestAddFromYouTube"); }
    void showHoldingPlaylistInMedia() override { calls.push_back("showHoldingPlaylistInMedia"); }
    void programMediaPrevious() override { calls.push_back("programMediaPrevious"); }
    void programMediaNext() override { calls.push_back("programMediaNext"); }
    void programMediaTogglePlayPause() override { calls.push_back("programMediaTogglePlayPause"); }
    void stopProgramMedia() override { calls.push_back("stopProgramMedia"); }
    void programMediaSeek(double seconds) override {
        calls.push_back("programMediaSeek " + std::to_string(int(seconds)));
    }
    // Volume is written as a whole percentage: 0.5 gives 50. The product is cut, not rounded, so
    // 0.125 becomes 12.5 and is recorded as 12.
    void setProgramMediaVolume(float volume) override {
        calls.push_back("setProgramMediaVolume " + std::to_string(int(volume * 100)));
    }
    void setProgramMediaMuted(bool muted) override {
        calls.push_back(muted ? "setProgramMediaMuted(on)" : "setProgramMediaMuted(off)");
    }
    void setMediaFavorite(const Uuid&, bool favorite) override {
        calls.push_back(favorite ? "setMediaFavorite(on)" : "setMediaFavorite(off)");
    }
    // Records how many assets were moved and whether a folder was named, but no identifiers. Two
    // assets with a folder give "moveMediaAssets 2 to folder"; with an empty optional they give
    // "moveMediaAssets 2 out". An empty set is still recorded, with 0.
    void moveMediaAssets(const std::set<Uuid>& assetIDs, const std::optional<Uuid>& toFolder) override {
        calls.push_back("moveMediaAssets " + std::to_string(assetIDs.size()) + (toFolder ? " to folder" : " out"));
    }
    void addMediaFolder(const std::string& name) override { calls.push_back("addMediaFolder " + name); }
    void renameMediaFolder(const Uuid&, const std::string& to) override { calls.push_back("renameMediaFolder " + to); }
    void removeMediaFolder(const Uuid&) override { calls.push_back("removeMediaFolder"); }
    // Hands back no identifier, so code that goes on to use the new playlist sees the empty
    // result. A test of that next step has to override this and return an identifier.
    std::optional<Uuid> addPlaylist(const std::string& name) override {
        calls.push_back("addPlaylist " + name);
        return std::nullopt;
    }
    bool removePlaylist(const Uuid&) override {
        calls.push_back("removePlaylist");
        return false;
    }
    void updateMediaAsset(const MediaAsset&) override { calls.push_back("updateMediaAsset"); }
    void refreshYouTubeSupport() override { calls.push_back("refreshYouTubeSupport"); }
    void installYouTubeSupport() override { calls.push_back("installYouTubeSupport"); }
    void updateYouTubeSupport() override { calls.push_back("updateYouTubeSupport"); }
    // The edit function is not called, so its effect on a playlist can't be seen from here. A test
    // of the edit itself overrides this and applies the function to a playlist of its own.
    void editPlaylist(const Uuid&, const std::function<void(MediaPlaylist&)>&) override {
        calls.push_back("editPlaylist");
    }
    // The count is the vector's size, so a repeated identifier counts twice, unlike in
    // moveMediaAssets, where the set has already merged repeats.
    void addToPlaylist(const std::vector<Uuid>& assetIDs, const Uuid&) override {
        calls.push_back("addToPlaylist " + std::to_string(assetIDs.size()));
    }
    // Keeps "no duration" apart from a short one: an empty optional gives "none", whereas 0.4 is
    // cut to 0 and 12.9 to 12. Neither the playlist nor the item is named.
    void setPlaylistItemDuration(const Uuid&, const Uuid&, std::optional<double> seconds) override {
        calls.push_back("setPlaylistItemDuration " + (seconds ? std::to_string(int(*seconds)) : std::string("none")));
    }
    void setHoldingItem(const Uuid&) override { calls.push_back("setHoldingItem"); }
    // The completion function is dropped without being run, so code waiting for the import report
    // gets none. The entry holds the number of paths and whether a target folder was given; the
    // second identifier and the flag are ignored. Three paths with a folder give "importMedia 3
    // into folder".
    void importMedia(std::vector<std::filesystem::path> urls, std::optional<Uuid> into, std::optional<Uuid>, bool,
                     std::function<void(MediaImportReport)>) override {
        calls.push_back("importMedia " + std::to_string(urls.size()) + (into ? " into folder" : ""));
    }
    void cancelYouTubeImport() override { calls.push_back("cancelYouTubeImport"); }
    void clearYouTubeImport() override { calls.push_back("clearYouTubeImport"); }
    // The two suffixes are independent, so with both targets set the entry reads
    // "chooseAndImportMedia into folder onto playlist". The first literal is wrapped in
    // std::string because two string literals can't be joined with +.
    void chooseAndImportMedia(std::optional<Uuid> into, std::optional<Uuid> addTo) override {
        calls.push_back(std::string("chooseAndImportMedia") + (into ? " into folder" : "") +
                        (addTo ? " onto playlist" : ""));
    }
    void chooseRelink(const Uuid&) override { calls.push_back("chooseRelink"); }
    void playPlaylist(const MediaPlaylist&, int startAt) override {
        calls.push_back("playPlaylist " + std::to_string(startAt));
    }
    void toggleOutputWindow() override { calls.push_back("toggleOutputWindow"); }
    void toggleOverlay(int number) override { calls.push_back("toggleOverlay " + std::to_string(number)); }
    void audioMixerChanged() override { calls.push_back("audioMixerChanged"); }
    void ndiOutputChanged() override { calls.push_back("ndiOutputChanged"); }
    void hardwareOutputChanged() override { calls.push_back("hardwareOutputChanged"); }
    void outputWindowChanged() override { calls.push_back("outputWindowChanged"); }
    void refreshHardwareOutputDevices() override { calls.push_back("refreshHardwareOutputDevices"); }
    // Always answers with an empty optional after recording the whole seconds, so a caller's
    // handling of a returned text isn't exercised unless a test overrides this.
    std::optional<std::string> setProgramDelayKeepingBuffer(double seconds) override {
        calls.push_back("setProgramDelayKeepingBuffer " + std::to_string(int(seconds)));
        return std::nullopt;
    }

    // From here to the last override the entries are bare method names. Tests can check that the
    // call was made and when, but need an override of their own to check what was passed.
    void setMasterLevel(double) override { calls.push_back("setMasterLevel"); }
    void setBusOutput(AudioBus, const AudioBusOutput&) override { calls.push_back("setBusOutput"); }
    void setAutoMix(bool, const SwitcherInputState&) override { calls.push_back("setAutoMix"); }
    void toggleMute(const SwitcherInputState&) override { calls.push_back("toggleMute"); }
    void toggleSolo(const Uuid&) override { calls.push_back("toggleSolo"); }
    void clearSolo() override { calls.push_back("clearSolo"); }
    void setRecordsForReplay(const Uuid&, bool) override { calls.push_back("setRecordsForReplay"); }
    void setOverlay(int, const std::optional<OverlayContent>&) override { calls.push_back("setOverlay"); }
    void setOverlayFades(int, bool) override { calls.push_back("setOverlayFades"); }
    void cueMediaInPreview(const Uuid&, std::optional<Uuid>, int) override { calls.push_back("cueMediaInPreview"); }
    void setMediaInputLoops(const Uuid&, bool) override { calls.push_back("setMediaInputLoops"); }
    void setMediaInputAutoPlay(const Uuid&, bool) override { calls.push_back("setMediaInputAutoPlay"); }
    void removePlaylistItems(const Uuid&, const std::set<Uuid>&) override { calls.push_back("removePlaylistItems"); }
    void renamePlaylist(const Uuid&, const std::string&) override { calls.push_back("renamePlaylist"); }
    void setPlaylistEndAction(const Uuid&, PlaylistEndAction) override { calls.push_back("setPlaylistEndAction"); }
    void movePlaylistItems(const Uuid&, const std::set<int>&, int) override { calls.push_back("movePlaylistItems"); }
    void movePlaylistItem(const Uuid&, const Uuid&, long long) override { calls.push_back("movePlaylistItem"); }
    void removeAssets(const std::set<Uuid>&) override { calls.push_back("removeAssets"); }
    void openNetworkStreamInput(std::optional<std::string>) override { calls.push_back("openNetworkStreamInput"); }
    void chooseHoldingFromFile() override { calls.push_back("chooseHoldingFromFile"); }
    // Writes the same text as the overload taking an identifier, so the list can't tell the two
    // apart. The completion function isn't run, so nothing that depends on its identifier follows.
    void setHoldingItem(const std::filesystem::path&, std::function<void(std::optional<Uuid>)>) override {
        calls.push_back("setHoldingItem");
    }
    void startYouTubeImport(const std::string&, std::optional<Uuid>, bool) override {
        calls.push_back("startYouTubeImport");
    }
    // No identifier comes back, so a caller that needs the new input continues with an empty
    // optional.
    std::optional<Uuid> addSwitcherMediaInput(const Uuid&, const std::string&) override {
        calls.push_back("addSwitcherMediaInput");
        return std::nullopt;
    }
    void startDelayNow() override { calls.push_back("startDelayNow"); }
    void setMinimumSafetyKeepingHold(double) override { calls.push_back("setMinimumSafetyKeepingHold"); }
    std::optional<std::string> setProgramDelayEnabledKeepingBuffer(bool) override {
        calls.push_back("setProgramDelayEnabledKeepingBuffer");
        return std::nullopt;
    }
    void setDelay(double) override { calls.push_back("setDelay"); }
    void setBufferDuration(double) override { calls.push_back("setBufferDuration"); }
    void startReturnToLive(double) override { calls.push_back("startReturnToLive"); }
    void armReturnToLiveAfterMedia() override { calls.push_back("armReturnToLiveAfterMedia"); }
    void returnToLiveNow(const TransitionStyle&) override { calls.push_back("returnToLiveNow"); }
    void clearEdit() override { calls.push_back("clearEdit"); }
    void restoreRemoval(HalfOpenFrameRange) override { calls.push_back("restoreRemoval"); }
    void trimRemoval(HalfOpenFrameRange, CutEdge, int64_t) override { calls.push_back("trimRemoval"); }
    void selectRange(int64_t, int64_t) override { calls.push_back("selectRange"); }
    void selectSegment(int64_t) override { calls.push_back("selectSegment"); }
    // Answers false, so code that carries on with the bar only after a true result stops here
    // unless the test overrides this. switcherSetManualPosition and switcherReleaseTBar record
    // whether or not this was called first; no order is enforced.
    bool switcherBeginTBar() override {
        calls.push_back("switcherBeginTBar");
        return false;
    }
    void switcherReleaseTBar() override { calls.push_back("switcherReleaseTBar"); }
    void switcherMediaSeek(double) override { calls.push_back("switcherMediaSeek"); }
    void switcherMediaBackToStart() override { calls.push_back("switcherMediaBackToStart"); }
    void switcherLiveMediaTogglePlay() override { calls.push_back("switcherLiveMediaTogglePlay"); }
    void switcherLiveMediaBackToStart() override { calls.push_back("switcherLiveMediaBackToStart"); }
    void renameSwitcherInput(const Uuid&, const std::string&) override { calls.push_back("renameSwitcherInput"); }
    void removeSwitcherInput(const Uuid&) override { calls.push_back("removeSwitcherInput"); }
    void addSwitcherInput(const CaptureDeviceInfo&) override { calls.push_back("addSwitcherInput"); }
    void updateSwitcherInputConfiguration(const Uuid&, const CaptureConfiguration&) override {
        calls.push_back("updateSwitcherInputConfiguration");
    }
    void setRecordedInput(const std::optional<Uuid>&) override { calls.push_back("setRecordedInput"); }
    void setNetworkSource(const std::string&, bool) override { calls.push_back("setNetworkSource"); }
    void selectDevice(const CaptureDeviceInfo&, CaptureConnection, const CaptureFormat&, bool) override {
        calls.push_back("selectDevice");
    }
    void saveSRTInput(const SRTInputSetting&, const std::optional<std::string>&, bool) override {
        calls.push_back("saveSRTInput");
    }
    void deleteSRTInput(const Uuid&) override { calls.push_back("deleteSRTInput"); }
    void deckSeek(int64_t) override { calls.push_back("deckSeek"); }
    void openArchive(const RecordingSessionInfo&) override { calls.push_back("openArchive"); }
    void setAlsoStream(const Uuid&, bool) override { calls.push_back("setAlsoStream"); }
    // The flag isn't written, so confirming with true and with false look the same in the list.
    void confirmGoLive(bool) override { calls.push_back("confirmGoLive"); }
    void confirmEndStream() override { calls.push_back("confirmEndStream"); }

    // Public, so a derived class or a test holding the recorder can read, append to or clear the
    // shared list. Clearing it between steps also clears it for everyone else who refers to the
    // same vector.
    std::vector<std::string>& calls;
};

}  // namespace velmorant::test
