#pragma once
// A borderless window that covers one display and stays above ordinary windows: the base of the
// Program output window and of the confidence windows. Esc tells the escape listeners and is
// consumed in any case; other keys take the usual way.
//
// Window levels become "stays on top"; spaces and full-screen collection behaviours have no
// counterpart here. On Wayland, stays-on-top and the choice of output are up to the compositor
// (the window is given its screen before it is shown; placement is best effort).
#include <functional>
#include <memory>

#include <QWidget>

#include "base/Connection.h"

namespace velmorant {

class FullScreenWindow : public QWidget {
public:
    FullScreenWindow();

    /// Told when Esc is pressed in the window, until `closeFullScreenWindow`.
    [[nodiscard]] Connection connectEscape(std::function<void()> listener) {
        return escapeListeners_.connect(std::move(listener));
    }

    /// Releases a window from the event loop, so that a window may be closed from inside its
    /// own key handling.
    struct DeleteLater {
        void operator()(QWidget* window) const;
    };

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend void closeFullScreenWindow(FullScreenWindow& window);

    Signal<> escapeListeners_;
};

template <class Window>
using FullScreenWindowPtr = std::unique_ptr<Window, FullScreenWindow::DeleteLater>;

/// Hides a window, stops its key handling and releases it.
void closeFullScreenWindow(FullScreenWindow& window);

}  // namespace velmorant
