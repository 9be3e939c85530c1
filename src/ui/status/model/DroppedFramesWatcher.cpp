/*
 * Turns a running count into rise events; `watch` takes the present figure as baseline before it
 * connects, so earlier drops raise nothing.
 */
#include "ui/status/model/DroppedFramesWatcher.h"

#include <utility>

#include "app/DiagnosticsState.h"

namespace velmorant {

bool DroppedFramesWatcher::observe(int64_t count) {
    // The counts 5, 7, 2, 3 answer false, true, false, true.
    const bool rose = last_ && count > *last_;
    last_ = count;
    return rose;
}

void DroppedFramesWatcher::watch(DiagnosticsState& diagnostics, std::function<void()> rose) {
    observe(diagnostics.diagnostics().droppedFrames);
    connection_ = diagnostics.diagnostics.connect([this, rose = std::move(rose)](const DiagnosticsSnapshot& snapshot) {
        if (observe(snapshot.droppedFrames) && rose) rose();
    });
}

}  // namespace velmorant
