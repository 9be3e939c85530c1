#pragma once
// Keeps the full-screen Program window in line with its settings ("showOutputWindow",
// "outputDisplayID") and with the displays: it opens the window when wanted, waits while its
// display is missing and opens it when the display is back, closes it when its display goes,
// turns the setting off when the operator dismisses the window, and reports after every step
// whether a window is open. The engine coordinator owns one over the window it was handed and
// calls it when the setting changes. Main thread only.
#include <functional>
#include <string>

#include "app/OperatorAlert.h"
#include "base/Connection.h"

namespace velmorant {

class AppSettings;
class AppState;
class ProgramWindowControl;

class OutputWindowFollower {
public:
    struct Hooks {
        /// An alert for the operator.
        std::function<void(OperatorAlert::Severity, std::string title, std::string detail)> alert;
        /// Whether a window is open, after every step.
        std::function<void(bool showing)> showingChanged;

        /// Alerts into the model's list; the flag into `program.outputWindowShowing`.
        static Hooks forModel(AppState& state);
    };

    /// `window` and `settings` must outlive the follower. Installs nothing until the first
    /// `outputWindowChanged`.
    OutputWindowFollower(ProgramWindowControl& window, AppSettings& settings, Hooks hooks);
    /// Disconnects from the window.
    ~OutputWindowFollower();
    OutputWindowFollower(const OutputWindowFollower&) = delete;
    OutputWindowFollower& operator=(const OutputWindowFollower&) = delete;

    /// Applies the setting. At launch the window does not fall back to the only display.
    void outputWindowChanged(bool atLaunch);
    /// Re-checks the window against the displays.
    void outputWindowScreensChanged();

private:
    void dismissed();
    void report();

    ProgramWindowControl& window_;
    AppSettings& settings_;
    Hooks hooks_;
    // Made by the first `outputWindowChanged` that wants the window; kept until the follower goes.
    Connection dismissConnection_;
    Connection screensConnection_;
};

}  // namespace velmorant
