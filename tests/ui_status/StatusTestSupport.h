#pragma once
// Small fixtures of the status tests.
#include "recording/RecordingEstimate.h"

namespace velmorant::test {

/// An estimate whose drive fills after `seconds` (1 MB/s, a buffer that never fits).
inline RecordingEstimate lasting(double seconds) {
    RecordingEstimate estimate;
    estimate.inputs.bytesPerSecond = 1e6;
    estimate.inputs.bufferSeconds = 1e12;
    estimate.inputs.freeBytes = int64_t(seconds * 1e6);
    return estimate;
}

}  // namespace velmorant::test
