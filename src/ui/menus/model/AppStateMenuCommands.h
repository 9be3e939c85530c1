#pragma once
// The menus' commands over the application model: what they read from it, what they ask of it
// (and of the engines through its actions), the stored layout and the requests to the views.
// What acts on windows, the focused text or the desktop reaches them through the environment,
// which the widget library fills in; a command whose hook is missing does nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/frame/model/DeckShellActions.h"
#include "ui/menus/model/MenuCommands.h"
#include "ui/menus/model/TimelineMenu.h"

namespace velmorant {

class AppState;
struct MediaPlaylist;

namespace AppStateMenus {
/// The focused deck window's actions; none while no deck window is focused.
using ShellSource = std::function<std::optional<DeckShellActions>()>;
/// What the commands reach beyond the model: the focused deck window and the window system.
struct CommandEnvironment {
    ShellSource shell;
    std::function<void(std::string_view id)> openWindow;
    std::function<void(std::string_view id)> dismissWindow;
    std::function<bool()> isKeyHelpOpen;
    /// Opens `url` in the desktop's browser.
    std::function<void(const std::string& url)> openUrl;
    /// Brings the main deck window forward or opens one; none: opens the window "main".
    std::function<void()> showMainWindow;
    /// The application's quit path (which may ask first); none: nothing.
    std::function<void()> quit;
    /// The active window minimises, zooms (maximised or back) or closes.
    std::function<void()> minimizeActiveWindow;
    std::function<void()> zoomActiveWindow;
    std::function<void()> closeActiveWindow;
    /// Undo (or redo) of the focused text when one is being edited; false when none is.
    std::function<bool(bool redo)> undoFocusedText;
    /// The About box.
    std::function<void()> showAbout;
};
/// The Timeline menu's values as the model holds them now.
TimelineMenuInputs timelineInputs(const AppState& state);
}  // namespace AppStateMenus

class AppStateMenuCommands final : public MenuCommands {
public:
    /// `state` must outlive the commands.
    AppStateMenuCommands(AppState& state, AppStateMenus::CommandEnvironment environment);

    OperatorActions& actions() override;

    bool backWaitsForCapture() const override;
    std::optional<MenuRefusal> takeRefusal() const override;
    bool hasMarkers() const override;
    bool hasRecording() const override;
    bool hasServices() const override;
    MenuRefusal safetyRailRefusal(const std::string& action) const override;
    bool isEmergencyActive() const override;
    bool programMuted() const override;
    bool returnToLiveInProgress() const override;
    bool delayCued() const override;

    void clearMediaPreview() override;

    void setProgramMuted(bool muted) override;
    void openProgramDelayPopover() override;
    void cancelDelayCue() override;
    void setProgramSourceManually(ProgramSource source) override;
    void setOperatorMode(bool on) override;

    MenuRefusal bladeRefusal() const override;
    std::optional<int64_t> editCursor() const override;
    bool programDelayOn() const override;
    bool archiveOpen() const override;
    bool replayMode() const override;
    void postTimelineZoom(double factor) override;
    void postFitBuffer() override;
    void setTimelineZoomSeconds(double seconds) override;
    TimelineWindowBasis timelineWindowBasis() const override;
    void setTimelineFollowsLive(bool follows) override;
    void setTimelineFraming(TimelineFraming framing) override;

    bool streamRunning() const override;
    bool streamOffline() const override;
    void presentGoLiveSheet() override;

    void open(ShelfTab tab) override;
    void toggleDrawer() override;
    void showChecklist() override;
    std::string mixerPlacement() const override;
    void setMixerPlacement(const std::string& placement) override;
    void openWindow(const std::string& id) override;
    void dismissWindow(const std::string& id) override;
    bool isKeyHelpOpen() const override;
    void restoreDefaultLayout() override;
    void openSettingsOn(const std::string& section) override;
    void openUrl(const std::string& url) override;
    void minimizeActiveWindow() override;
    void zoomActiveWindow() override;

    bool recordingRunning() const override;
    void showMainWindow() override;
    void presentDeviceSheet() override;
    void openSettings() override;
    void closeActiveWindow() override;
    void quit() override;
    void undoOrRedo(bool redo) override;
    void checkForUpdates() override;
    void showAbout() override;

    void selectWorkspace(Workspace workspace) override;
    void setInputTileHeight(double height) override;

    void playPreShow() override;
    void playPostShow() override;
    void deckMediaPlayPause() override;
    void mediaNext() override;
    void mediaPrevious() override;
    void stopMedia() override;
    void addMedia() override;

private:
    /// The operator's own choice of a playlist: a cued delay gives way unless media is already
    /// on Program.
    void playManually(const MediaPlaylist& playlist);
    std::optional<DeckShellActions> shell() const;

    AppState& s_;
    AppStateMenus::CommandEnvironment e_;
};

}  // namespace velmorant
