#pragma once
// The full-screen Program window: Program's store drawn by a video surface that fills it.
#include "capture/VideoFrameStore.h"
#include "ui/outputs/FullScreenWindow.h"
#include "ui/stage/VideoSurfaceView.h"

namespace velmorant {

class ProgramOutputWindow : public FullScreenWindow {
public:
    /// The surface keeps drawing while the window is covered and draws at the first refresh.
    explicit ProgramOutputWindow(VideoFrameStore& store);
    VideoSurfaceView& surface() { return *surface_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    VideoSurfaceView* surface_;
};

}  // namespace velmorant
