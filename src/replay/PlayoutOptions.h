#pragma once
// What a playout engine (replay, program delay) can be given in place of the real machine.
#include "base/HostTime.h"
#include "replay/FrameDecoder.h"

namespace velmorant {

struct PlayoutOptions {
    /// Host time; the system clock when null.
    HostClock* clock = nullptr;
    /// Tests tick by hand (`tick()` on the queue) and leave the timer thread off; the engine
    /// still keeps track of whether a timer would be running.
    bool runsTimer = true;
    /// Decoder sessions; libavcodec when empty.
    FrameDecoder::SessionFactory decoderSessions;
};

}  // namespace velmorant
