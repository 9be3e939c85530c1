#pragma once
// What the Program bus needs of the overlays: drawing them over a picture it publishes. Called
// on the publishing thread; two threads may call it at the same time.
#include "program/ProgramFrame.h"

namespace velmorant {

class ProgramOverlays {
public:
    virtual ~ProgramOverlays() = default;
    /// The picture with the visible overlays drawn over it, or `frame` itself when none shows.
    virtual ProgramFrame apply(const ProgramFrame& frame) = 0;
};

}  // namespace velmorant
