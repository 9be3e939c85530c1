#pragma once
// Menu commands that record each call as text ("deckStep(-1)") and answer the reads from fields.
#include <string>
#include <vector>

#include "ui/menus/MenuCommands.h"
#include "ui/menus/MenuSpec.h"

namespace velmorant::test {

class RecordingCommands final : public MenuCommands {
public:
    std::vector<std::string> calls;
    bool waitsForCapture = false;
    std::optional<MenuRefusal> take_;
    bool markers = false;
    bool recording = false;
    bool services = true;
    MenuRefusal safety;
    bool emergency = false;
    bool muted = false;
    bool returning = false;
    bool cued = false;
    MenuRefusal blade_;
    std::optional<int64_t> cursor;
    bool delayOn = true;
    bool archive = false;
    bool replay = false;

    bool backWaitsForCapture() const override { return waitsForCapture; }
    std::optional<MenuRefusal> takeRefusal() const override { return take_; }
    bool hasMarkers() const override { return markers; }
    bool hasRecording() const override { return recording; }
    bool hasServices() const override { return services; }
    MenuRefusal safetyRailRefusal(const std::string& action) const override {
        if (!safety) return std::nullopt;
        return MenuRefusal({safety->first.empty() ? action + " waits for recording" : safety->first, safety->second});
    }
    bool isEmergencyActive() const override { return emergency; }
    bool programMuted() const override { return muted; }
    bool returnToLiveInProgress() const override { return returning; }
    bool delayCued() const override { return cued; }

    void postRefusal(const std::string& title, const std::string& detail) override {
        calls.push_back("refuse(" + title + " / " + detail + ")");
    }
    void returnToProgram() override { calls.push_back("returnToProgram"); }
    void take() override { calls.push_back("take"); }
    void previewMediaTogglePlay() override { calls.push_back("previewMediaTogglePlay"); }
    void clearMediaPreview() override { calls.push_back("clearMediaPreview"); }
    void setDeckFocus(DeckFocus focus) override {
        calls.push_back(focus == DeckFocus::replay ? "setDeckFocus(replay)" : "setDeckFocus(program)");
    }
    void deckEngage(DeckFocus focus) override {
        calls.push_back(focus == DeckFocus::replay ? "deckEngage(replay)" : "deckEngage(program)");
    }
    void deckDelayedLive() override { calls.push_back("deckDelayedLive"); }
    void deckPark() override { calls.push_back("deckPark"); }
    void deckPlayPause() override { calls.push_back("deckPlayPause"); }
    void deckShuttleReverse() override { calls.push_back("deckShuttleReverse"); }
    void deckShuttleForward() override { calls.push_back("deckShuttleForward"); }
    void deckStep(int64_t frames) override { calls.push_back("deckStep(" + std::to_string(frames) + ")"); }
    void deckNudge(double seconds) override { calls.push_back("deckNudge(" + std::to_string(int(seconds)) + ")"); }
    void deckGoTo() override { calls.push_back("deckGoTo"); }
    void playInToOut(bool loop) override { calls.push_back(loop ? "playInToOut(loop)" : "playInToOut"); }
    void deckSetSpeed(ReplaySpeed speed) override { calls.push_back("deckSetSpeed(" + title(speed) + ")"); }
    void addMarker(std::optional<MarkerCategory> category) override {
        calls.push_back("addMarker(" + (category ? std::string(toString(*category)) : "next") + ")");
    }
    void jumpToMarker(int direction) override { calls.push_back("jumpToMarker(" + std::to_string(direction) + ")"); }
    void markProblem() override { calls.push_back("markProblem"); }
    void jumpToProblem(int direction) override { calls.push_back("jumpToProblem(" + std::to_string(direction) + ")"); }
    void deckSetIn() override { calls.push_back("deckSetIn"); }
    void deckSetOut() override { calls.push_back("deckSetOut"); }
    void deckSaveClip() override { calls.push_back("deckSaveClip"); }

    void showReturnToLive() override { calls.push_back("showReturnToLive"); }
    void stayDelayed() override { calls.push_back("stayDelayed"); }
    void goToProgram() override { calls.push_back("goToProgram"); }
    void deckToggleHold() override { calls.push_back("deckToggleHold"); }
    void deckEmergencyCut() override { calls.push_back("deckEmergencyCut"); }
    void deckClearEmergency() override { calls.push_back("deckClearEmergency"); }
    void toggleFadeToBlack() override { calls.push_back("toggleFadeToBlack"); }
    void setProgramMuted(bool on) override { calls.push_back(on ? "setProgramMuted(true)" : "setProgramMuted(false)"); }
    void kill(double seconds) override { calls.push_back("kill(" + std::to_string(int(seconds)) + ")"); }
    void openProgramDelayPopover() override { calls.push_back("openProgramDelayPopover"); }
    void setEditIn() override { calls.push_back("setEditIn"); }
    void setEditOut() override { calls.push_back("setEditOut"); }
    void previewCut() override { calls.push_back("previewCut"); }
    void removeSelection() override { calls.push_back("removeSelection"); }
    void undoEdit() override { calls.push_back("undoEdit"); }
    void redoEdit() override { calls.push_back("redoEdit"); }
    void cancelDelayCue() override { calls.push_back("cancelDelayCue"); }
    void setProgramSourceManually(ProgramSource source) override {
        calls.push_back("setProgramSource(" + std::to_string(int(source)) + ")");
    }
    void setOperatorMode(bool on) override { calls.push_back(on ? "setOperatorMode(true)" : "setOperatorMode(false)"); }

    MenuRefusal bladeRefusal() const override { return blade_; }
    std::optional<int64_t> editCursor() const override { return cursor; }
    bool programDelayOn() const override { return delayOn; }
    bool archiveOpen() const override { return archive; }
    bool replayMode() const override { return replay; }
    void blade(int64_t at) override { calls.push_back("blade(" + std::to_string(at) + ")"); }
    void setEditTool(EditTool tool) override { calls.push_back("setEditTool(" + std::to_string(int(tool)) + ")"); }
    void postTimelineZoom(double factor) override { calls.push_back("zoom(" + std::to_string(factor) + ")"); zooms.push_back(factor); }
    void postFitBuffer() override { calls.push_back("fitBuffer"); }
    void setTimelineZoomSeconds(double seconds) override { calls.push_back("zoomSeconds(" + std::to_string(seconds) + ")"); }
    void setTimelineFollowsLive(bool on) override { calls.push_back(on ? "followsLive(true)" : "followsLive(false)"); }
    void setTimelineFraming(TimelineFraming framing) override {
        calls.push_back(framing == TimelineFraming::upNext ? "framing(upNext)" : "framing(live)");
    }
    std::vector<double> zooms;
    bool running = false;
    bool offline = true;
    bool streamRunning() const override { return running; }
    bool streamOffline() const override { return offline; }
    void goLiveRequested() override { calls.push_back("goLiveRequested"); }
    void endStreamRequested() override { calls.push_back("endStreamRequested"); }
    void deckReconnectStream() override { calls.push_back("deckReconnectStream"); }
    void presentGoLiveSheet() override { calls.push_back("presentGoLiveSheet"); }
    std::string placement = "hidden";
    bool keyHelpOpen = false;
    void toggleDrawer() override { calls.push_back("toggleDrawer"); }
    void showChecklist() override { calls.push_back("showChecklist"); }
    std::string mixerPlacement() const override { return placement; }
    void setMixerPlacement(const std::string& to) override { calls.push_back("mixer(" + to + ")"); }
    void openWindow(const std::string& id) override { calls.push_back("openWindow(" + id + ")"); }
    void dismissWindow(const std::string& id) override { calls.push_back("dismissWindow(" + id + ")"); }
    bool isKeyHelpOpen() const override { return keyHelpOpen; }
    void restoreDefaultLayout() override { calls.push_back("restoreDefaultLayout"); }
    void openSettingsOn(const std::string& section) override { calls.push_back("settings(" + section + ")"); }
    void openUrl(const std::string& url) override { calls.push_back("openUrl(" + url + ")"); }
    void exportDiagnosticsLog() override { calls.push_back("exportDiagnosticsLog"); }
    void minimizeActiveWindow() override { calls.push_back("minimize"); }
    void zoomActiveWindow() override { calls.push_back("zoom"); }
    bool capturing = false;
    bool recordingRunning() const override { return capturing; }
    void showMainWindow() override { calls.push_back("showMainWindow"); }
    void newProjectCommand() override { calls.push_back("newProjectCommand"); }
    void requestOpenProject() override { calls.push_back("requestOpenProject"); }
    void saveProjectCommand() override { calls.push_back("saveProjectCommand"); }
    void chooseWhereToSaveProject() override { calls.push_back("chooseWhereToSaveProject"); }
    void startCapture() override { calls.push_back("startCapture"); }
    void stopCaptureRequested() override { calls.push_back("stopCaptureRequested"); }
    void presentDeviceSheet() override { calls.push_back("presentDeviceSheet"); }
    void openSettings() override { calls.push_back("openSettings"); }
    void closeActiveWindow() override { calls.push_back("closeActiveWindow"); }
    void quit() override { calls.push_back("quit"); }
    void undoOrRedo(bool redo) override { calls.push_back(redo ? "redo" : "undo"); }
    void checkForUpdates() override { calls.push_back("checkForUpdates"); }
    void showAbout() override { calls.push_back("showAbout"); }
    void open(ShelfTab tab) override { calls.push_back("open(" + std::string(ShelfTabs::title(tab)) + ")"); }

    /// Runs the item's trigger and returns the calls it made.
    std::vector<std::string> choose(const MenuItem* item) {
        calls.clear();
        if (item) item->choose();
        return calls;
    }

    void selectWorkspace(Workspace workspace) override {
        calls.push_back("selectWorkspace(" + std::string(info(workspace).rawValue) + ")");
    }
    void setInputTileHeight(double height) override { calls.push_back("setInputTileHeight(" + std::to_string(int(height)) + ")"); }
    void playPreShow() override { calls.push_back("playPreShow"); }
    void playPostShow() override { calls.push_back("playPostShow"); }
    void playHoldingMedia() override { calls.push_back("playHoldingMedia"); }
    void deckMediaPlayPause() override { calls.push_back("deckMediaPlayPause"); }
    void mediaNext() override { calls.push_back("mediaNext"); }
    void mediaPrevious() override { calls.push_back("mediaPrevious"); }
    void stopMedia() override { calls.push_back("stopMedia"); }
    void addMedia() override { calls.push_back("addMedia"); }
    void requestAddFromYouTube() override { calls.push_back("requestAddFromYouTube"); }
    void showHoldingPlaylistInMedia() override { calls.push_back("showHoldingPlaylistInMedia"); }
    void toggleOutputWindow() override { calls.push_back("toggleOutputWindow"); }
};

/// The titles of a list's entries; dividers as "—", headers as "# title", submenus as "> title".
inline std::vector<std::string> titles(const std::vector<MenuItem>& items) {
    std::vector<std::string> out;
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::separator: out.push_back("—"); break;
            case MenuItem::Kind::header: out.push_back("# " + item.title); break;
            case MenuItem::Kind::submenu: out.push_back("> " + item.title); break;
            case MenuItem::Kind::action: out.push_back(item.title); break;
        }
    }
    return out;
}

}  // namespace velmorant::test
