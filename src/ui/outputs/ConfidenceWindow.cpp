#include "ui/outputs/ConfidenceWindow.h"

namespace velmorant {

ConfidenceWindow::ConfidenceWindow(AppState& state, ConfidenceSource source,
                                   std::function<PreviewMonitorInputs()> previewInputs)
    : view_(new ConfidenceView(state, source, std::move(previewInputs), this)) {}

void ConfidenceWindow::resizeEvent(QResizeEvent* event) {
    FullScreenWindow::resizeEvent(event);
    view_->setGeometry(rect());
}

}  // namespace velmorant
