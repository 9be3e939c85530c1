/*
 * Fills a full-screen window with a single confidence view, which is a child of the window and is
 * deleted with it; each resize passes the window's full area on, and the view then refits its
 * picture.
 */
#include "ui/outputs/ConfidenceWindow.h"

namespace velmorant {

ConfidenceWindow::ConfidenceWindow(SwitchingState& switching, MonitorPictures pictures, ConfidenceSource source,
                                   std::function<PreviewMonitorInputs()> previewInputs)
    : view_(new ConfidenceView(switching, std::move(pictures), source, std::move(previewInputs), this)) {}

void ConfidenceWindow::resizeEvent(QResizeEvent* event) {
    FullScreenWindow::resizeEvent(event);
    view_->setGeometry(rect());
}

}  // namespace velmorant
