#include "delay/SafetyBuffer.h"

namespace velmorant {

SafetyLevel SafetyBuffer::level(int64_t delayFrames) const {
    const int64_t minimum = minimumFrames();
    if (delayFrames <= minimum) return SafetyLevel::critical;
    if (warningSeconds > 0)
        return delayFrames < frameRate.frames(warningSeconds) ? SafetyLevel::warning : SafetyLevel::safe;
    return double(delayFrames) < 1.5 * double(minimum) ? SafetyLevel::warning : SafetyLevel::safe;
}

}  // namespace velmorant
