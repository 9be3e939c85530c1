#pragma once
// Where the full-screen Program window is, without the window: the display it opens on (chosen by
// identifier, or the last display that is not the primary one), the display it is on while open,
// the name of the display it was last opened on, and the displays' changes, which it passes on.
// The window itself is the subclass's, which opens and closes it. Main thread only.
#include <optional>
#include <string>

#include "app/ProgramWindowControl.h"
#include "base/Connection.h"
#include "ui/outputs/model/OutputDisplayName.h"

namespace velmorant {

class ScreenDirectory;
struct DisplayInfo;

class OutputWindowPlacement : public ProgramWindowControl {
public:
    /// `screens` must outlive the placement.
    explicit OutputWindowPlacement(ScreenDirectory& screens);
    ~OutputWindowPlacement() override;
    OutputWindowPlacement(const OutputWindowPlacement&) = delete;
    OutputWindowPlacement& operator=(const OutputWindowPlacement&) = delete;

    /// Name of the display the window was last opened on (kept after hiding).
    std::optional<std::string> shownOn() const override { return shownOn_; }
    /// Identifier of the display the open window is on; none while hidden.
    std::optional<std::string> windowDisplayID() const { return windowDisplayID_; }
    ScreenDirectory& screens() const { return screens_; }

    /// Closes any open window, then opens one full screen on the display `chooseOutputDisplay` chooses.
    /// False (and no window) when no display qualifies.
    bool show(const std::optional<std::string>& onDisplayID, bool mayUseMainDisplay) override;
    /// Closes the window when one is open.
    void hide() override;
    bool isShowing() const override { return windowDisplayID_.has_value(); }
    bool isOnConnectedDisplay() const override;

    /// (identifier, name) of every display, primary first: the choices of the settings.
    DisplayNames displayNames() const;

protected:
    /// Opens the window full screen on `display`; false, with no window, when it cannot be
    /// placed there.
    virtual bool open(const DisplayInfo& display) = 0;
    /// Closes the open window.
    virtual void close() = 0;
    /// For the subclass's destructor: stops passing on the displays' changes, then closes the
    /// window (which a base destructor could not reach).
    void closeForGood();

private:
    ScreenDirectory& screens_;
    std::optional<std::string> shownOn_, windowDisplayID_;
    Connection screensChanged_;
};

}  // namespace velmorant
