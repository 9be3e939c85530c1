#pragma once
// Owns the full-screen Program window: opens it on a display chosen by identifier (or the last
// display that is not the primary one), closes it, and tells its owner when the operator closed
// it with Esc and when the displays changed. At most one window exists. It is the window the
// engines drive (through `ProgramWindowControl`). Main thread only.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ProgramWindowControl.h"
#include "capture/VideoFrameStore.h"
#include "ui/outputs/ProgramOutputWindow.h"
#include "ui/outputs/model/ScreenDirectory.h"

namespace velmorant {

class OutputWindowController final : public ProgramWindowControl {
public:
    /// `store` (Program's pictures) and `screens` must outlive the controller.
    OutputWindowController(VideoFrameStore& store, ScreenDirectory& screens);
    ~OutputWindowController() override;
    OutputWindowController(const OutputWindowController&) = delete;
    OutputWindowController& operator=(const OutputWindowController&) = delete;

    /// The open window; none while hidden.
    ProgramOutputWindow* window() const { return window_.get(); }
    /// Name of the display the window was last opened on (kept after hiding).
    std::optional<std::string> shownOn() const override { return shownOn_; }
    /// Identifier of the display the open window is on; none while hidden.
    std::optional<std::string> windowDisplayID() const;
    VideoFrameStore& store() const { return store_; }
    ScreenDirectory& screens() const { return screens_; }

    // Dismiss is told after the operator closed the window with Esc, screens changed after
    // every change of the displays.

    /// Closes any open window, then opens one full screen on the display `chooseOutputDisplay` chooses.
    /// False (and no window) when no display qualifies.
    bool show(const std::optional<std::string>& onDisplayID, bool mayUseMainDisplay) override;
    /// Closes the window when one is open.
    void hide() override;
    bool isShowing() const override { return window_ != nullptr; }
    bool isOnConnectedDisplay() const override;

    /// (identifier, name) of every display, primary first: the choices of the settings.
    std::vector<std::pair<std::string, std::string>> displayNames() const;

private:
    VideoFrameStore& store_;
    ScreenDirectory& screens_;
    FullScreenWindowPtr<ProgramOutputWindow> window_;
    Connection escape_;
    std::optional<std::string> shownOn_, windowDisplayID_;
    Connection screensChanged_;
};

}  // namespace velmorant
