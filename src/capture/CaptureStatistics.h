#pragma once
// A capture session's counters for its current series; readers take a copy.
#include <cstdint>

#include "base/MediaTime.h"

namespace velmorant {

struct CaptureStatistics {
    /// Pictures placed on the timeline.
    uint64_t framesReceived = 0;
    /// Pictures dropped because too many were already waiting for the session.
    int64_t framesDroppedBackpressure = 0;
    /// Pictures the card sent that the device's bridge lost before the session got them (its
    /// buffer pool exhausted). Their frame numbers are missing frames of the recording.
    int64_t framesLostInDevice = 0;
    /// Frame numbers skipped because the device sent no picture for them (a gap in its
    /// stream); pictures lost here or in the bridge are not among them.
    int64_t deviceGapFrames = 0;
    /// Pictures whose stream time did not advance past the last placed one.
    int64_t duplicateFrames = 0;
    /// Pictures per second over the last window of at least one second.
    double measuredFPS = 0;
    /// Host time of the last placed picture; invalid until one is placed.
    MediaTime lastFrameHostTime = MediaTime::invalid();
    /// Pictures without a valid signal, held back or placed.
    uint64_t noSignalFrames = 0;

    /// Field by field; host times compare as media times (two invalid ones are equal).
    bool operator==(const CaptureStatistics&) const = default;
};

}  // namespace velmorant
