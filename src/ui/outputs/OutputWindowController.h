#pragma once
// Owns the full-screen Program window: opens it where its placement says (a display chosen by
// identifier, or the last display that is not the primary one), closes it, and tells its owner
// when the operator closed it with Esc and when the displays changed. At most one window exists.
// It is the window the engines drive (through `ProgramWindowControl`). Main thread only.
#include "base/Connection.h"
#include "capture/VideoFrameStore.h"
#include "ui/outputs/ProgramOutputWindow.h"
#include "ui/outputs/model/OutputWindowPlacement.h"

namespace velmorant {

class OutputWindowController final : public OutputWindowPlacement {
public:
    /// `store` (Program's pictures) and `screens` must outlive the controller.
    OutputWindowController(VideoFrameStore& store, ScreenDirectory& screens);
    ~OutputWindowController() override;

    /// The open window; none while hidden.
    ProgramOutputWindow* window() const { return window_.get(); }
    VideoFrameStore& store() const { return store_; }

    // Dismiss is told after the operator closed the window with Esc, screens changed after
    // every change of the displays.

private:
    bool open(const DisplayInfo& display) override;
    void close() override;

    VideoFrameStore& store_;
    FullScreenWindowPtr<ProgramOutputWindow> window_;
    Connection escape_;
};

}  // namespace velmorant
