#pragma once
// The picture (and sound) of one switcher input inside one Program frame.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/PixelBuffer.h"
#include "base/Uuid.h"

namespace velmorant {

struct SwitcherInputFrame {
    Uuid inputID;
    /// Position on the switcher, counted from 1.
    int64_t number = 0;
    std::string name;
    PixelBufferRef pixelBuffer;
    /// The input's sound for this Program frame; absent when the input has no audio.
    std::optional<std::vector<float>> audio;
    /// The input's picture for this frame was lost in this computer on its way to the
    /// switcher: no `pixelBuffer`, a missing frame of the input's own recording (its sound
    /// is still here).
    bool lost = false;
};

}  // namespace velmorant
