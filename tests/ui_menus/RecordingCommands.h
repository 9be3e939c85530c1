#pragma once
// Menu commands that record each call as text ("deckStep(-1)"), the model's actions among them,
// and answer the reads from fields.
#include <string>
#include <vector>

#include "control/RecordingActions.h"
#include "ui/menus/model/MenuCommands.h"
#include "ui/menus/model/MenuSpec.h"

namespace velmorant::test {

class RecordingCommands final : public MenuCommands {
public:
    std::vector<std::string> calls;
    RecordingActions recordedActions{calls};
    OperatorActions& actions() override { return recordedActions; }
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

    void clearMediaPreview() override { calls.push_back("clearMediaPreview"); }

    void setProgramMuted(bool on) override { calls.push_back(on ? "setProgramMuted(true)" : "setProgramMuted(false)"); }
    void openProgramDelayPopover() override { calls.push_back("openProgramDelayPopover"); }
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
    void postTimelineZoom(double factor) override { calls.push_back("zoom(" + std::to_string(factor) + ")"); zooms.push_back(factor); }
    void postFitBuffer() override { calls.push_back("fitBuffer"); }
    void setTimelineZoomSeconds(double seconds) override { calls.push_back("zoomSeconds(" + std::to_string(seconds) + ")"); }
    TimelineWindowBasis basis;
    TimelineWindowBasis timelineWindowBasis() const override { return basis; }
    void setTimelineFollowsLive(bool on) override { calls.push_back(on ? "followsLive(true)" : "followsLive(false)"); }
    void setTimelineFraming(TimelineFraming framing) override {
        calls.push_back(framing == TimelineFraming::upNext ? "framing(upNext)" : "framing(live)");
    }
    std::vector<double> zooms;
    bool running = false;
    bool offline = true;
    bool streamRunning() const override { return running; }
    bool streamOffline() const override { return offline; }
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
    void minimizeActiveWindow() override { calls.push_back("minimize"); }
    void zoomActiveWindow() override { calls.push_back("zoom"); }
    bool capturing = false;
    bool recordingRunning() const override { return capturing; }
    void showMainWindow() override { calls.push_back("showMainWindow"); }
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
    void deckMediaPlayPause() override { calls.push_back("deckMediaPlayPause"); }
    void mediaNext() override { calls.push_back("mediaNext"); }
    void mediaPrevious() override { calls.push_back("mediaPrevious"); }
    void stopMedia() override { calls.push_back("stopMedia"); }
    void addMedia() override { calls.push_back("addMedia"); }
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
