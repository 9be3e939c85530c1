#pragma once
// The scene the paint tests draw: 30 frames a second, 190 points high, frames 0…1000 by default.
#include "ui/timeline/model/TimelineScene.h"

namespace velmorant::test {

inline const FrameRate paintRate{1, 30};

inline TimelineScene sceneOf(const TimelineSceneInputs& in, double width = 1028, FrameRange window = {0, 1000}) {
    return makeScene(in, window, QSizeF(width, 190), TimelineLaneLayout(190, {false, false}));
}

}  // namespace velmorant::test
