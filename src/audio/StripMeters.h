#pragma once
// The meters of one input strip: its level as it arrives (after the channel choice, before
// the delay) and after trim, balance and fader, and the compressor's gain reduction of the
// last block. Written by the strip on the mixing thread, read by the interface.
#include <mutex>

#include "audio/StereoMeter.h"

namespace velmorant {

class StripMeters {
public:
    StereoMeter pre;
    StereoMeter post;

    /// The largest reduction of the last block in dB (≥ 0); 0 while the compressor is off.
    float gainReduction() const {
        std::lock_guard guard(lock_);
        return gainReduction_;
    }
    void setGainReduction(float db) {
        std::lock_guard guard(lock_);
        gainReduction_ = db;
    }

private:
    mutable std::mutex lock_;
    float gainReduction_ = 0;
};

}  // namespace velmorant
