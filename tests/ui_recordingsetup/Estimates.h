#pragma once
// Recording estimates of the time-left headline's rule and view tests.
#include <cmath>
#include <cstdint>

#include "recording/RecordingEstimate.h"

namespace velmorant::test {

/// An estimate whose drive lasts exactly `seconds` (Program recorded, no buffer to grow).
inline RecordingEstimate lasting(double seconds) {
    RecordingEstimate estimate;
    estimate.inputs.bytesPerSecond = 1'000'000;
    estimate.inputs.freeBytes = int64_t(std::llround(seconds * 1'000'000));
    estimate.inputs.recordsProgram = true;
    return estimate;
}

}  // namespace velmorant::test
