#pragma once
// A borderless window that covers one display and stays above ordinary windows: the base of the
// Program output window and of the confidence windows. Esc calls `onEscape` when set and is
// consumed in any case; other keys take the usual way.
//
// Window levels become "stays on top"; spaces and full-screen collection behaviours have no
// counterpart here. On Wayland, stays-on-top and the choice of output are up to the compositor
// (the window is given its screen before it is shown; placement is best effort).
#include <functional>
#include <memory>

#include <QWidget>

namespace velmorant {

class FullScreenWindow : public QWidget {
public:
    FullScreenWindow();

    std::function<void()> onEscape;

    /// Releases a window from the event loop, so that a window may be closed from inside its
    /// own key handling.
    struct DeleteLater {
        void operator()(QWidget* window) const;
    };

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

template <class Window>
using FullScreenWindowPtr = std::unique_ptr<Window, FullScreenWindow::DeleteLater>;

/// Hides a window, stops its key handling and releases it.
void closeFullScreenWindow(FullScreenWindow& window);

}  // namespace velmorant
