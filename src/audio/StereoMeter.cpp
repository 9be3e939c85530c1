/*
 * Stores a level with the time it was taken and works out its fall only when a block or a reading
 * arrives. A list of recent block peaks supplies the held maximum, and one mutex covers both.
 */
#include "audio/StereoMeter.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

namespace {

/// 10^(−Δ): the level falls 20 dB per second; no fall when time runs backwards.
float decayOver(double seconds) { return seconds >= 0 ? float(std::pow(10.0, -seconds)) : 1.0f; }

}  // namespace

void StereoMeter::record(float left, float right, double now) {
    std::lock_guard guard(lock_);
    const float decay = decayOver(now - at_);
    // A level of 0.8 has fallen to about 0.25 after half a second, so a new block at 0.1 does not
    // replace it.
    levelLeft_ = std::max(left, levelLeft_ * decay);
    levelRight_ = std::max(right, levelRight_ * decay);
    at_ = now;
    holds_.push_back({now, left, right});
    if (now - holds_.front().at > holdSeconds) {
        auto firstKept = std::find_if(holds_.begin(), holds_.end(), [&](const Hold& h) { return now - h.at <= holdSeconds; });
        holds_.erase(holds_.begin(), firstKept);
    }
}

StereoMeter::Reading StereoMeter::reading(double now) const {
    std::lock_guard guard(lock_);
    Reading r;
    for (const Hold& h : holds_) {
        // Only record() removes old entries, so after the blocks stop the list can still hold
        // expired ones.
        if (now - h.at > holdSeconds) continue;
        r.peakLeft = std::max(r.peakLeft, h.left);
        r.peakRight = std::max(r.peakRight, h.right);
    }
    const float decay = now < at_ ? 1.0f : decayOver(now - at_);
    r.left = levelLeft_ * decay;
    r.right = levelRight_ * decay;
    return r;
}

}  // namespace velmorant
