#pragma once
// The full-screen Program window as the model and the engines drive it, without its toolkit: the
// application hands in the window on this computer's displays behind this. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include "base/Connection.h"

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
    /// Whether a window is open and the display it is on is still connected.
    virtual bool isOnConnectedDisplay() const = 0;
    /// Name of the display a window was last opened on, kept after it closed.
    virtual std::optional<std::string> shownOn() const = 0;

    /// Told after the operator closed the window from inside it.
    [[nodiscard]] Connection connectDismiss(std::function<void()> listener) {
        return dismissListeners_.connect(std::move(listener));
    }
    /// Told after every change of the displays.
    [[nodiscard]] Connection connectScreensChanged(std::function<void()> listener) {
        return screensListeners_.connect(std::move(listener));
    }

protected:
    /// For the window behind this: the operator closed it from inside.
    void emitDismiss() const { dismissListeners_.emit(); }
    /// For the window behind this: the displays changed.
    void emitScreensChanged() const { screensListeners_.emit(); }

private:
    Signal<> dismissListeners_;
    Signal<> screensListeners_;
};

/// A computer without displays for the Program window: it never opens.
class NoProgramWindow final : public ProgramWindowControl {
public:
    bool show(const std::optional<std::string>&, bool) override { return false; }
    void hide() override {}
    bool isShowing() const override { return false; }
    bool isOnConnectedDisplay() const override { return false; }
    std::optional<std::string> shownOn() const override { return std::nullopt; }
};

}  // namespace velmorant
