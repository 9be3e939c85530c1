#pragma once
// A full-screen copy of one monitor on a display: a `ConfidenceView` filling the window.
#include "ui/outputs/ConfidenceView.h"
#include "ui/outputs/FullScreenWindow.h"

namespace velmorant {

class ConfidenceWindow : public FullScreenWindow {
public:
    ConfidenceWindow(SwitchingState& switching, MonitorPictures pictures, ConfidenceSource source,
                     std::function<PreviewMonitorInputs()> previewInputs);
    ConfidenceView& view() { return *view_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ConfidenceView* view_;
};

}  // namespace velmorant
