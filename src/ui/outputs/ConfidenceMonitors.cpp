/*
 * Opens and closes full-screen windows and keeps three maps in step under the display identifier:
 * the windows, their Esc connections and the published sources. Opening a window first closes the
 * one on that display. Esc, closing by source and the loss of a display all end in the same
 * per-display hide, which clears all three entries.
 */
#include "ui/outputs/ConfidenceMonitors.h"

#include <set>

#include "app/ProgramState.h"
#include "diagnostics/AppLog.h"
#include "settings/AppSettings.h"
#include "ui/outputs/model/OutputDisplay.h"

namespace velmorant {

ConfidenceMonitors::ConfidenceMonitors(ScreenDirectory& screens, const OutputWindowController* outputWindow)
    : screens_(screens), outputWindow_(outputWindow) {
    screensChanged_ = screens_.connectChanged([this] { screensChanged(); });
}

// The connections are cut first, so no notice reaches the registry while its windows are being
// closed. The published map is left as it is.
ConfidenceMonitors::~ConfidenceMonitors() {
    previewWatch.disconnect();
    screensChanged_.disconnect();
    for (auto& [id, window] : windows_) closeFullScreenWindow(*window);
    escapes_.clear();
}

std::vector<ConfidenceMonitors::Display> ConfidenceMonitors::displays(const AppSettings& settings,
                                                                      const ProgramState& program) const {
    const auto connected = screens_.displays();
    std::optional<std::string> outputDisplay;
    if (outputWindow_) {
        // Where the window is, not where the settings would put it now: a display plugged in
        // since does not move it.
        outputDisplay = outputWindow_->windowDisplayID();
    } else if (program.program().outputWindowShowing) {
        if (auto display = chooseOutputDisplay(connected, settings.outputDisplayID(), true))
            outputDisplay = display->id;
    }
    std::vector<Display> list;
    // The first connected display counts as primary. An empty outputDisplay equals no identifier,
    // so then no entry is marked as the output's.
    for (size_t i = 0; i < connected.size(); ++i)
        list.push_back({connected[i].id, connected[i].name, i == 0, outputDisplay == connected[i].id});
    return list;
}

std::optional<ConfidenceSource> ConfidenceMonitors::source(const std::string& on) const {
    const auto& map = shown();
    auto found = map.find(on);
    return found == map.end() ? std::nullopt : std::optional(found->second);
}

ConfidenceWindow* ConfidenceMonitors::window(const std::string& display) const {
    auto found = windows_.find(display);
    return found == windows_.end() ? nullptr : found->second.get();
}

bool ConfidenceMonitors::show(ConfidenceSource source, const std::string& onDisplay, SwitchingState& switching,
                              const MonitorPictures& pictures) {
    // This runs before the display is looked up, so a failed call still leaves that display
    // without a confidence window.
    hide(onDisplay);
    const auto connected = screens_.displays();
    auto display = std::find_if(connected.begin(), connected.end(),
                                [&](const DisplayInfo& candidate) { return candidate.id == onDisplay; });
    if (display == connected.end()) return false;
    FullScreenWindowPtr<ConfidenceWindow> window(new ConfidenceWindow(switching, pictures, source, previewInputs));
    window->setWindowTitle(QString::fromUtf8(title(source).data(), qsizetype(title(source).size())));
    // The identifier is captured by value because the callback outlives this call.
    Connection escape = window->connectEscape([this, onDisplay] { hide(onDisplay); });
    // Nothing has been registered yet, so on failure the new window and its Esc connection simply
    // end with this scope.
    if (!screens_.placeFullScreen(*window, *display)) return false;
    window->raise();
    if (display == connected.begin()) window->activateWindow();
    // The window is stored before the source is published, so window() already finds it once
    // source() reports the display.
    windows_[onDisplay] = std::move(window);
    escapes_[onDisplay] = std::move(escape);
    shown.mutate([&](auto& map) { map[onDisplay] = source; });
    AppLog::shared().notice(LogCategory::ui,
                            [&] { return "Confidence " + std::string(title(source)) + " on " + display->name; });
    return true;
}

void ConfidenceMonitors::hide(const std::string& display) {
    auto found = windows_.find(display);
    if (found == windows_.end()) return;
    // The window leaves the map before it is closed, so a second hide for the same display reached
    // during closing finds nothing and returns.
    auto window = std::move(found->second);
    windows_.erase(found);
    closeFullScreenWindow(*window);
    escapes_.erase(display);
    window.reset();
    shown.mutate([&](auto& map) { map.erase(display); });
}

void ConfidenceMonitors::hide(ConfidenceSource source) {
    // The identifiers are collected first because each hide erases from the map this loop walks.
    std::vector<std::string> displays;
    for (auto& [id, shownSource] : shown())
        if (shownSource == source) displays.push_back(id);
    for (auto& id : displays) hide(id);
}

void ConfidenceMonitors::previewInputsChanged() {
    // Goes to each open window, whichever source it shows.
    for (auto& [id, window] : windows_) window->view().followPreview();
}

void ConfidenceMonitors::screensChanged() {
    std::set<std::string> connected;
    for (auto& display : screens_.displays()) connected.insert(display.id);
    // Closing waits until the loop is done, since hide erases from windows_. Newly connected
    // displays get no window here.
    std::vector<std::string> gone;
    for (auto& [id, window] : windows_)
        if (!connected.contains(id)) gone.push_back(id);
    for (auto& id : gone) hide(id);
}

}  // namespace velmorant
