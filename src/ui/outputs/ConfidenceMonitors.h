#pragma once
// The confidence windows: full-screen copies of the Preview monitor, the Live input or Program on
// other displays, at most one per display. Nothing is stored: each run starts with none. A
// display that is disconnected loses its window; reconnecting it does not bring it back. The
// application owns one registry for its whole run. Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/ModelProperty.h"
#include "base/Connection.h"
#include "ui/outputs/model/ConfidenceDisplay.h"
#include "ui/outputs/model/ConfidenceSource.h"
#include "ui/outputs/ConfidenceWindow.h"
#include "ui/outputs/OutputWindowController.h"
#include "ui/outputs/model/ScreenDirectory.h"

namespace velmorant {

class AppSettings;
struct ProgramState;
struct SwitchingState;

class ConfidenceMonitors {
public:
    using Display = ConfidenceDisplay;

    /// `screens` and `outputWindow` (when given) must outlive the registry.
    explicit ConfidenceMonitors(ScreenDirectory& screens, const OutputWindowController* outputWindow = nullptr);
    ~ConfidenceMonitors();
    ConfidenceMonitors(const ConfidenceMonitors&) = delete;
    ConfidenceMonitors& operator=(const ConfidenceMonitors&) = delete;

    /// Which source each display shows, by display identifier.
    ModelProperty<std::map<std::string, ConfidenceSource>> shown;
    /// What the Preview monitor shows now; unset: nothing cued, the switcher's Preview not on it.
    std::function<PreviewMonitorInputs()> previewInputs;
    /// The Preview monitor's change notice, whose listener calls `previewInputsChanged()`.
    Connection previewWatch;

    /// Every connected display, primary first. The output window's display is the one its
    /// open window is on; without a controller, the display the settings choose while the model
    /// says the window shows.
    std::vector<Display> displays(const AppSettings& settings, const ProgramState& program) const;
    std::optional<ConfidenceSource> source(const std::string& on) const;
    /// Opens `source` on the display (replacing what it showed). False when no connected display
    /// has that identifier. The window becomes the key window only on the primary display. It
    /// shows `pictures`, following the Preview input of `switching`.
    bool show(ConfidenceSource source, const std::string& onDisplay, SwitchingState& switching,
              const MonitorPictures& pictures);
    /// Closes that display's window, if any.
    void hide(const std::string& display);
    /// Closes every window that shows `source`.
    void hide(ConfidenceSource source);
    ConfidenceWindow* window(const std::string& display) const;
    /// The Preview monitor shows something else: the Preview copies follow it.
    void previewInputsChanged();

private:
    void screensChanged();

    ScreenDirectory& screens_;
    const OutputWindowController* outputWindow_;
    std::map<std::string, FullScreenWindowPtr<ConfidenceWindow>> windows_;
    // Esc in each open window, by display.
    std::map<std::string, Connection> escapes_;
    Connection screensChanged_;
};

}  // namespace velmorant
