/*
 * Creates the Program window on a chosen display and takes it down again, while the base class
 * holds the placement logic that is shared with its other users.
 */
#include "ui/outputs/OutputWindowController.h"

#include <utility>

#include "ui/outputs/model/ScreenDirectory.h"

namespace velmorant {

OutputWindowController::OutputWindowController(VideoFrameStore& store, ScreenDirectory& screens)
    : OutputWindowPlacement(screens), store_(store) {}

// Must run here: once the base destructor starts, virtual calls no longer reach this class's
// close().
OutputWindowController::~OutputWindowController() { closeForGood(); }

bool OutputWindowController::open(const DisplayInfo& display) {
    FullScreenWindowPtr<ProgramOutputWindow> window(new ProgramOutputWindow(store_));
    window->setWindowTitle(QStringLiteral("Program"));
    Connection escape = window->connectEscape([this] {
        hide();
        emitDismiss();
    });
    // The window stays local until it is placed, so a failure releases it and leaves the members
    // as they were.
    if (!screens().placeFullScreen(*window, display)) return false;
    window->raise();
    window->activateWindow();
    window_ = std::move(window);
    escape_ = std::move(escape);
    return true;
}

void OutputWindowController::close() {
    // Needs an open window, since the pointer is dereferenced unchecked.
    closeFullScreenWindow(*window_);
    escape_.disconnect();
    window_.reset();
}

}  // namespace velmorant
