/*
 * Grades a delay against the minimum distance to live, and gives the shortest delay that runs
 * without a safety hold, in frames or in seconds.
 */
#include "delay/SafetyBuffer.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

SafetyLevel SafetyBuffer::level(int64_t delayFrames) const {
    const int64_t minimum = minimumFrames();
    if (delayFrames <= minimum) return SafetyLevel::critical;
    if (warningSeconds > 0)
        return delayFrames < frameRate.frames(warningSeconds) ? SafetyLevel::warning : SafetyLevel::safe;
    // With a minimum of 750 frames the mark is 1125: 750 is critical, 1124 a warning, 1125 safe.
    return double(delayFrames) < 1.5 * double(minimum) ? SafetyLevel::warning : SafetyLevel::safe;
}

int64_t SafetyBuffer::resumeMarginFrames(const FrameRate& rate) {
    return std::max<int64_t>(1, rate.frames(resumeMarginSeconds));
}

int64_t SafetyBuffer::steadyFrames() const { return minimumFrames() + resumeMarginFrames(frameRate); }

double SafetyBuffer::steadySeconds(double setSeconds, double minimumSeconds) {
    // A minimum that is not a number governs nothing.
    if (std::isnan(minimumSeconds)) return setSeconds;
    return std::max(setSeconds, minimumSeconds + resumeMarginSeconds);
}

// The margin counts too: 15.2 s set with a 15 s minimum steers to 15.5 s, so the minimum governs.
bool SafetyBuffer::minimumGoverns(double setSeconds, double minimumSeconds) {
    return steadySeconds(setSeconds, minimumSeconds) > setSeconds;
}

}  // namespace velmorant
