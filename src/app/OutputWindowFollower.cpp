/*
 * Reconciles the Program window with the stored setting each time the setting or the displays
 * change, or the operator dismisses the window. The setting says what is wanted and the window
 * says what is showing; no copy of either is kept here, so the two may differ while a display is
 * missing. Handlers end by reporting the window's real state, which in the model becomes the flag
 * that on-air queries read.
 */
#include "app/OutputWindowFollower.h"

#include "app/AppState.h"
#include "app/ProgramWindowControl.h"
#include "settings/AppSettings.h"

namespace velmorant {

OutputWindowFollower::Hooks OutputWindowFollower::Hooks::forModel(AppState& state) {
    Hooks hooks;
    // The hooks keep a reference to the model, so it must outlive any follower that uses them.
    hooks.alert = [&state](OperatorAlert::Severity severity, std::string title, std::string detail) {
        state.alertsModel.post(severity, std::move(title), std::move(detail));
    };
    hooks.showingChanged = [&state](bool showing) {
        state.program.mutate([showing](ProgramStatus& status) { status.outputWindowShowing = showing; });
    };
    return hooks;
}

OutputWindowFollower::OutputWindowFollower(ProgramWindowControl& window, AppSettings& settings, Hooks hooks)
    : window_(window), settings_(settings), hooks_(std::move(hooks)) {}

OutputWindowFollower::~OutputWindowFollower() {
    // Both callbacks capture this, and the window outlives the follower, so they must be cut
    // before the members go.
    dismissConnection_.disconnect();
    screensConnection_.disconnect();
}

void OutputWindowFollower::outputWindowChanged(bool atLaunch) {
    if (settings_.showOutputWindow()) {
        // The connected checks keep repeated calls from installing a second handler, which would
        // handle one dismissal twice.
        if (!dismissConnection_.connected()) dismissConnection_ = window_.connectDismiss([this] { dismissed(); });
        if (!screensConnection_.connected())
            screensConnection_ = window_.connectScreensChanged([this] { outputWindowScreensChanged(); });
        // The second argument allows falling back to the only display: true for a change during
        // the session, false at launch. A failed show leaves the setting on, which is what lets a
        // later display change open the window.
        if (!window_.show(settings_.outputDisplayID(), !atLaunch) && hooks_.alert)
            hooks_.alert(OperatorAlert::Severity::warning, "Output Window not shown",
                         "Its display is not connected. It opens there when the display is back.");
    } else {
        window_.hide();
    }
    report();
}

void OutputWindowFollower::outputWindowScreensChanged() {
    // With the setting off, a returning display must not open the window.
    if (!settings_.showOutputWindow()) return;
    if (window_.isShowing()) {
        if (!window_.isOnConnectedDisplay()) {
            window_.hide();
            if (hooks_.alert)
                hooks_.alert(OperatorAlert::Severity::warning, "Output Window closed",
                             "Its display was disconnected. It opens again when the display is back.");
        }
    } else if (window_.show(settings_.outputDisplayID(), false) && hooks_.alert) {
        // Reached only when a window that was wanted but closed has just opened; if the display is
        // still missing, show fails and no alert repeats.
        hooks_.alert(OperatorAlert::Severity::info, "Output Window is back",
                     "Program is full screen on " + window_.shownOn().value_or("its display") + " again.");
    }
    report();
}

void OutputWindowFollower::dismissed() {
    // Clearing the setting makes the dismissal last; otherwise the next display change would open
    // the window again.
    settings_.showOutputWindow.set(false);
    report();
}

void OutputWindowFollower::report() {
    if (hooks_.showingChanged) hooks_.showingChanged(window_.isShowing());
}

}  // namespace velmorant
