/*
 * Shows the window at the geometry of a display that is still connected, then leaves it to the
 * base class to record the placement; an unknown display leaves the window untouched.
 */
#include "ui/outputs/FakeScreenDirectory.h"

#include <QWidget>

namespace velmorant {

bool FakeScreenDirectory::placeFullScreen(QWidget& window, const DisplayInfo& display) {
    if (!this->display(display.id)) return false;
    window.setGeometry(display.geometry);
    window.show();
    return FakeDisplays::placeFullScreen(window, display);
}

}  // namespace velmorant
