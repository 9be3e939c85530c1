/*
 * Keeps the stored display identifier in step with the subclass's `open` and `close`: `show` hides
 * first and stores the identifier once `open` has succeeded, and `hide` calls `close` only while
 * one is stored.
 */
#include "ui/outputs/model/OutputWindowPlacement.h"

#include "diagnostics/AppLog.h"
#include "ui/outputs/model/OutputDisplay.h"
#include "ui/outputs/model/ScreenDirectory.h"

namespace velmorant {

OutputWindowPlacement::OutputWindowPlacement(ScreenDirectory& screens) : screens_(screens) {
    screensChanged_ = screens_.connectChanged([this] { emitScreensChanged(); });
}

OutputWindowPlacement::~OutputWindowPlacement() { screensChanged_.disconnect(); }

void OutputWindowPlacement::closeForGood() {
    // Disconnected first, so a display change during the close is not passed on.
    screensChanged_.disconnect();
    hide();
}

bool OutputWindowPlacement::isOnConnectedDisplay() const {
    // The identifier stays stored when its display goes away, so the window can be showing while
    // this is false.
    const auto display = windowDisplayID();
    return display && screens_.display(*display).has_value();
}

DisplayNames OutputWindowPlacement::displayNames() const { return screens_.displayNames(); }

bool OutputWindowPlacement::show(const std::optional<std::string>& onDisplayID, bool mayUseMainDisplay) {
    hide();
    const auto display = chooseOutputDisplay(screens_.displays(), onDisplayID, mayUseMainDisplay);
    if (!display) return false;
    shownOn_ = display->name;
    if (!open(*display)) return false;
    windowDisplayID_ = display->id;
    AppLog::shared().notice(LogCategory::ui, [&] { return "Program output window on " + display->name; });
    return true;
}

void OutputWindowPlacement::hide() {
    if (!windowDisplayID_) return;
    close();
    windowDisplayID_.reset();
}

}  // namespace velmorant
