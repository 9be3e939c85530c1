#pragma once
// One tick of the Program clock: the picture to air and exactly one tick of 48 kHz stereo sound.
#include <cstdint>
#include <optional>
#include <vector>

#include "base/MediaTime.h"
#include "capture/FrameRate.h"
#include "program/ProgramFrame.h"

namespace velmorant {

struct ProgramTick {
    /// Counts from 0 since the clock was made; skipped ticks advance it too.
    int64_t number = 0;
    /// Program timeline time: the time at the last rate change plus the ticks since, in frame durations.
    MediaTime time;
    FrameRate frameRate;
    /// Absent until a first picture has arrived.
    std::optional<ProgramFrame> frame;
    /// False when the previous tick's picture is repeated unchanged.
    bool isNewFrame = false;
    /// Pictures the clock dropped without airing since the previous tick (a backlog caught up,
    /// a full queue).
    int64_t skippedPictures = 0;
    /// Interleaved stereo at 48 kHz, exactly this tick's sample frames.
    std::vector<float> audio;
    /// Index of the first sample frame of `audio` on the Program sound timeline.
    int64_t audioSample = 0;
    /// The tick's due time on the host clock (timescale 1,000,000,000).
    MediaTime hostTime;
};

}  // namespace velmorant
