#pragma once
// Turns host time into a frame position of a recording that plays at a variable rate: 1 plays
// forward at the recording's frame rate, 0.5 at half speed, −2 backward at double speed, 0 holds.
// A plain value with no thread or timer; its owner serialises every use.
#include <cstdint>

#include "base/MediaTime.h"
#include "capture/FrameRate.h"

namespace velmorant {

struct ReplayClock {
    FrameRate frameRate;
    /// Speed multiplier; 0 = stopped, negative = reverse.
    double rate = 0;
    /// Host time at which the position was last fixed.
    MediaTime anchorHost;
    /// Fractional frame position at `anchorHost`. The owner may write both anchor fields to
    /// pin the clock on a whole frame.
    double anchorPosition = 0;

    ReplayClock() = default;
    /// Stopped at position 0, anchored at `anchorHost`.
    ReplayClock(FrameRate frameRate, MediaTime anchorHost) : frameRate(frameRate), anchorHost(anchorHost) {}

    /// anchorPosition + fps × (seconds since the anchor × rate); exactly `anchorPosition` at rate 0.
    double position(const MediaTime& hostTime) const;
    /// The frame due at `hostTime`: floor(position + 1e−6) forward or stopped, ceil(position − 1e−6)
    /// in reverse, so a clock anchored on frame n reports n at the anchor in either direction.
    int64_t frame(const MediaTime& at) const;
    /// Continues smoothly from the current position at the new rate.
    void setRate(double newRate, const MediaTime& hostTime);
    /// Jumps to frame `to`. Playing forward, the sub-frame phase is kept (at most 0.999) so
    /// frames keep changing at the same instants; paused or in reverse it lands exactly on `to`.
    void skip(int64_t to, const MediaTime& hostTime);
};

}  // namespace velmorant
