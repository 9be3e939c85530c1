#pragma once
// Waits for a video surface's worker: one refresh, then until the picture it asked for shows.
#include <QTest>

#include "ui/stage/VideoSurfaceView.h"

namespace velmorant::test {

/// Refreshes `view` and waits (at most 20 s) for the picture that refresh asked for; true when
/// a picture was shown.
inline bool drawn(VideoSurfaceView& view) {
    const uint64_t before = view.picturesShown();
    view.tick();
    QTest::qWaitFor([&] { return !view.isDrawing(); }, 20000);
    return view.picturesShown() != before;
}

}  // namespace velmorant::test
