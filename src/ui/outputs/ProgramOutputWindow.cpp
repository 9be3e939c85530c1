/*
 * Draws Program's store on a child surface that is resized with the window; the store is held by
 * pointer, so it has to outlive the window.
 */
#include "ui/outputs/ProgramOutputWindow.h"

namespace velmorant {

ProgramOutputWindow::ProgramOutputWindow(VideoFrameStore& store) : surface_(new VideoSurfaceView(this)) {
    surface_->pausesWhenOccluded = false;
    surface_->setStore(&store);
    surface_->needsRedraw = true;
}

void ProgramOutputWindow::resizeEvent(QResizeEvent* event) {
    FullScreenWindow::resizeEvent(event);
    surface_->setGeometry(rect());
}

}  // namespace velmorant
