#pragma once
// The full-screen Program window as the coordinator drives it, without its toolkit: the
// application hands in the window controller behind this. Main thread only.
#include <functional>
#include <optional>
#include <string>

namespace velmorant {

class ProgramWindowControl {
public:
    virtual ~ProgramWindowControl() = default;
    /// Closes any open window and opens one full screen on the display with `onDisplayID`
    /// (without one, a display other than the main one; the main one only when
    /// `mayUseMainDisplay`). False, with no window, when no display qualifies.
    virtual bool show(const std::optional<std::string>& onDisplayID, bool mayUseMainDisplay) = 0;
    virtual void hide() = 0;
    virtual bool isShowing() const = 0;

    /// Called after the operator closed the window from inside it.
    std::function<void()> onDismiss;
    /// Called after every change of the displays.
    std::function<void()> onScreensChanged;
};

}  // namespace velmorant
