#pragma once
// What the menus reach when an item is chosen: the model's operator actions, the few values an
// item reads again at that moment, and the menus' own commands on the windows, the stored layout
// and the requests to the views. The application's implementation is over the model
// (AppStateMenuCommands); tests record.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/Workspace.h"
#include "control/OperatorActions.h"
#include "delay/DelayFigures.h"
#include "program/ProgramSource.h"
#include "ui/kit/model/ShelfTab.h"

namespace velmorant {

/// A refusal's title and detail; none: the action may go ahead.
using MenuRefusal = std::optional<std::pair<std::string, std::string>>;

/// What a timeline window chosen now is measured against.
struct TimelineWindowBasis {
    /// Up Next frames the timeline: available, the stored framing and following the recording.
    bool upNextActive = false;
    /// Frames the Up Next framing spans now; none when Program or live is unknown.
    std::optional<int64_t> upNextFrames;
    /// Seconds per frame of the footage (1/30 for a rate that is not a positive number).
    double secondsPerFrame = 1.0 / 30;
};

class MenuCommands {
public:
    virtual ~MenuCommands() = default;

    /// The model's operator actions, the same the deck's buttons and the keys call.
    virtual OperatorActions& actions() = 0;

    // ---- Read when an item is chosen.
    virtual bool backWaitsForCapture() const = 0;
    /// Take: none when it may act; a present none when it is refused silently.
    virtual std::optional<MenuRefusal> takeRefusal() const = 0;
    virtual bool hasMarkers() const = 0;
    virtual bool hasRecording() const = 0;
    virtual bool hasServices() const = 0;
    /// Hold, Kill and Emergency Cut refused while the delay is off; `action` names the command.
    virtual MenuRefusal safetyRailRefusal(const std::string& action) const = 0;
    virtual bool isEmergencyActive() const = 0;
    virtual bool programMuted() const = 0;
    virtual bool returnToLiveInProgress() const = 0;
    virtual bool delayCued() const = 0;

    // ---- The deck.
    /// Clears the media preview; nothing without the engines.
    virtual void clearMediaPreview() = 0;

    // ---- Program.
    virtual void setProgramMuted(bool muted) = 0;
    /// Opens the delay popover on the Program Delay.
    virtual void openProgramDelayPopover() = 0;
    virtual void cancelDelayCue() = 0;
    virtual void setProgramSourceManually(ProgramSource source) = 0;
    virtual void setOperatorMode(bool on) = 0;

    // ---- The timeline.
    /// Why a blade cannot be added now; none: it can.
    virtual MenuRefusal bladeRefusal() const = 0;
    virtual std::optional<int64_t> editCursor() const = 0;
    virtual bool programDelayOn() const = 0;
    virtual bool archiveOpen() const = 0;
    virtual bool replayMode() const = 0;
    /// Asks the visible timeline to zoom by `factor`, or to fit the whole buffer.
    virtual void postTimelineZoom(double factor) = 0;
    virtual void postFitBuffer() = 0;
    virtual void setTimelineZoomSeconds(double seconds) = 0;
    /// Read when a window is chosen: the Up Next span moves on with Program and the recording
    /// while the menu is open.
    virtual TimelineWindowBasis timelineWindowBasis() const = 0;
    virtual void setTimelineFollowsLive(bool follows) = 0;
    /// The stored framing preference.
    virtual void setTimelineFraming(TimelineFraming framing) = 0;

    // ---- The stream.
    /// The main stream is live, reconnecting, waiting for a receiver or connecting.
    virtual bool streamRunning() const = 0;
    virtual bool streamOffline() const = 0;
    /// Opens the go-live sheet without the request's checks.
    virtual void presentGoLiveSheet() = 0;

    // ---- The view, the windows and help.
    virtual void toggleDrawer() = 0;
    virtual void showChecklist() = 0;
    /// "hidden", "docked", "window", or whatever else is stored.
    virtual std::string mixerPlacement() const = 0;
    virtual void setMixerPlacement(const std::string& placement) = 0;
    virtual void openWindow(const std::string& id) = 0;
    virtual void dismissWindow(const std::string& id) = 0;
    virtual bool isKeyHelpOpen() const = 0;
    /// The current workspace's layout as its preset has it; its saved layout is forgotten.
    virtual void restoreDefaultLayout() = 0;
    /// Switches to `workspace` (its layout and the deck focus that goes with it).
    virtual void selectWorkspace(Workspace workspace) = 0;
    /// Stores the input tile height (0: automatic).
    virtual void setInputTileHeight(double height) = 0;
    /// Opens the settings window on `section`.
    virtual void openSettingsOn(const std::string& section) = 0;
    virtual void openUrl(const std::string& url) = 0;
    /// The active window minimises, or zooms (maximised or back); nothing without one.
    virtual void minimizeActiveWindow() = 0;
    virtual void zoomActiveWindow() = 0;

    // ---- The application, the show project and the recording.
    /// Capture is starting, running or reconnecting.
    virtual bool recordingRunning() const = 0;
    virtual void showMainWindow() = 0;
    /// Shows the input picker (left alone while it shows).
    virtual void presentDeviceSheet() = 0;
    virtual void openSettings() = 0;
    virtual void closeActiveWindow() = 0;
    virtual void quit() = 0;
    /// Undo or redo: of the focused text field while one is edited, else of the edit list.
    virtual void undoOrRedo(bool redo) = 0;
    virtual void checkForUpdates() = 0;
    virtual void showAbout() = 0;

    // ---- Media on Program.
    /// The pre-show (post-show) as it is now, played from its first item; nothing without one.
    virtual void playPreShow() = 0;
    virtual void playPostShow() = 0;
    /// Plays or pauses the media on Program; without media on Program, puts media there.
    virtual void deckMediaPlayPause() = 0;
    /// The Program player's next and previous items; nothing without the engines.
    virtual void mediaNext() = 0;
    virtual void mediaPrevious() = 0;
    /// Cancels a pending media take, stops the Program player and forgets which playlist plays.
    virtual void stopMedia() = 0;
    /// Shows the Media tab, then (after the current action) the open panel of files to import.
    virtual void addMedia() = 0;

    // ---- Shared by several menus.
    /// Shows `tab` in the focused deck window's inspector; without one, selects its section.
    virtual void open(ShelfTab tab) = 0;
};

}  // namespace velmorant
