#pragma once
// A consumer of a capture session's timeline. The session calls it on its own serial queue,
// one call at a time: per series `didStart`, then its pictures and sound, then `didEnd`.
#include <memory>

#include "base/Uuid.h"
#include "capture/RecordingSeries.h"
#include "capture/TimedAudioPacket.h"
#include "capture/TimedFrame.h"

namespace velmorant {

class CaptureSession;
class FrameTimeline;

class CaptureSink {
public:
    virtual ~CaptureSink() = default;

    /// Once per series, before any of its frames. A sink may keep the timeline; it reads nothing from it.
    virtual void didStart(CaptureSession& session, const RecordingSeries& series,
                          const std::shared_ptr<FrameTimeline>& timeline) = 0;
    /// One placed picture of the current series.
    virtual void didReceiveFrame(CaptureSession& session, const TimedFrame& frame) = 0;
    /// One packet of sound with its time on the current series' timeline.
    virtual void didReceiveAudio(CaptureSession& session, const TimedAudioPacket& packet) = 0;
    /// Once per series, after its last picture.
    virtual void didEnd(CaptureSession& session, const Uuid& seriesID) = 0;
};

}  // namespace velmorant
