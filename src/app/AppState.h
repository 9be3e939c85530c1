#pragma once
// The observable model of the application: one object, made at start-up, that every view reads
// and through which operator actions reach the engines (only through `services`). Main thread
// only. It owns the settings; its fields are grouped into components (alerts, replay actions,
// delay edits, streams, media, project) that can each be used and tested alone; the engine
// mirrors and the engine access sit here.
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/AlertsModel.h"
#include "app/AppServices.h"
#include "app/DelayEditsModel.h"
#include "app/MediaModel.h"
#include "app/ModelProperty.h"
#include "app/ProjectModel.h"
#include "app/ReplayActionsModel.h"
#include "app/StreamsModel.h"
#include "app/UpdateController.h"
#include "diagnostics/AppLog.h"
#include "delay/ProgramDelayStatus.h"
#include "recording/EngineStatus.h"
#include "settings/AppSettings.h"

namespace velmorant {

class AppState {
public:
    explicit AppState(std::unique_ptr<AppSettings> settings);
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    AppSettings& settings() { return *settings_; }
    const AppSettings& settings() const { return *settings_; }
    AppLog& log() const { return AppLog::shared(); }

    // ---- Engine access: absent until the application assigns the engine coordinator; every
    // assignment is announced.
    ModelProperty<std::shared_ptr<AppServices>> services;

    // ---- Engine mirrors, written by the engine coordinator.
    /// Capture and recording status of input 1 and the recording.
    ModelProperty<EngineStatus> engine;
    ModelProperty<ProgramDelayStatus> programDelay;
    /// Numbers of the overlays on air.
    ModelProperty<std::set<int>> overlaysOn;
    /// Present when updates run.
    ModelProperty<std::shared_ptr<UpdateController>> updateController;
    /// An update version held back until the show allows it.
    ModelProperty<std::optional<std::string>> deferredUpdateVersion;

    // ---- Windows and sheets.
    ModelProperty<int> mainWindowsOpen{0};
    ModelProperty<bool> isDeviceSheetPresented{false};
    ModelProperty<bool> isStopCaptureConfirmPresented{false};

    // ---- Components.
    AlertsModel alertsModel;
    ReplayActionsModel replayModel;
    DelayEditsModel delayEditsModel{services};
    StreamsModel streamsModel;
    MediaModel mediaModel;
    ProjectModel projectModel;

    /// Sets the length of the rolling recording buffer: saved, shown at once, and given to the
    /// recording engine. A length that is not a positive finite number of seconds is refused
    /// with a warning and changes nothing (the buffer's expiry would otherwise drop the whole
    /// recording).
    void setBufferDuration(double seconds);

    /// Rebuilds the switcher's published inputs from the stored ones. The published switcher
    /// state comes with the switcher; until then there is nothing to rebuild.
    void refreshSwitcherFromSettings() {}

    /// Asks to open the show project at `path`. Opening show projects comes with the show
    /// project document; until then the request is logged.
    void requestOpenProject(const std::filesystem::path& path);

private:
    std::unique_ptr<AppSettings> settings_;
};

}  // namespace velmorant
