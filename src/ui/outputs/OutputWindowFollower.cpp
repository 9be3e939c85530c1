/*
 * Keeps the Program window in step with the operator's setting and with the displays that are
 * connected. A changed setting shows or hides the window, a display change closes or reopens it,
 * and Esc turns the setting off. Each of these paths ends in report(), which passes on whether a
 * window really exists, not whether one is wanted.
 */
#include "ui/outputs/OutputWindowFollower.h"

namespace velmorant {

OutputWindowFollower::Hooks OutputWindowFollower::Hooks::forModel(AppState& state) {
    Hooks hooks;
    hooks.alert = [&state](OperatorAlert::Severity severity, std::string title, std::string detail) {
        state.alertsModel.post(severity, std::move(title), std::move(detail));
    };
    hooks.showingChanged = [&state](bool showing) {
        // Copies the whole status, changes one field and sets it back, so the other fields keep
        // their values.
        ProgramStatus status = state.program();
        status.outputWindowShowing = showing;
        state.program.set(status);
    };
    return hooks;
}

OutputWindowFollower::OutputWindowFollower(OutputWindowController& controller, AppSettings& settings, Hooks hooks)
    : controller_(controller), settings_(settings), hooks_(std::move(hooks)) {}

OutputWindowFollower::~OutputWindowFollower() {
    // Both callbacks capture this follower, and the controller may live on after it.
    controller_.onDismiss = nullptr;
    controller_.onScreensChanged = nullptr;
}

void OutputWindowFollower::outputWindowChanged(bool atLaunch) {
    if (settings_.showOutputWindow()) {
        // Installed before the window is shown, and even if showing fails, because the screen
        // notice is what opens the window once its display returns.
        controller_.onDismiss = [this] { dismissed(); };
        controller_.onScreensChanged = [this] { outputWindowScreensChanged(); };
        if (!controller_.show(settings_.outputDisplayID(), !atLaunch) && hooks_.alert)
            hooks_.alert(OperatorAlert::Severity::warning, "Output Window not shown",
                         "Its display is not connected. It opens there when the display is back.");
    } else {
        controller_.hide();
    }
    report();
}

// With the setting on, an open window closes if its display is gone, and a missing window is tried
// again. A failed retry raises no alert, so unrelated display changes don't repeat the warning.
void OutputWindowFollower::outputWindowScreensChanged() {
    if (!settings_.showOutputWindow()) return;
    if (controller_.window()) {
        const auto display = controller_.windowDisplayID();
        // A window without a display identifier counts as disconnected too.
        if (!display || !controller_.screens().display(*display)) {
            controller_.hide();
            if (hooks_.alert)
                hooks_.alert(OperatorAlert::Severity::warning, "Output Window closed",
                             "Its display was disconnected. It opens again when the display is back.");
        }
    } else if (controller_.show(settings_.outputDisplayID(), false) && hooks_.alert) {
        hooks_.alert(OperatorAlert::Severity::info, "Output Window is back",
                     "Program is full screen on " + controller_.shownOn().value_or("its display") + " again.");
    }
    report();
}

void OutputWindowFollower::dismissed() {
    // With the setting off, later display changes return early and don't reopen a window the
    // operator closed.
    settings_.showOutputWindow.set(false);
    report();
}

void OutputWindowFollower::report() {
    if (hooks_.showingChanged) hooks_.showingChanged(controller_.window() != nullptr);
}

}  // namespace velmorant
