#pragma once
// The consumer of the per-input pictures that the switcher's Program frames carry. A session
// has at most one and calls it on its queue, right after its CaptureSinks for the same event.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Json.h"
#include "base/Uuid.h"
#include "capture/RecordingSeries.h"
#include "capture/SwitcherInputFrame.h"

namespace velmorant {

class FrameTimeline;

class InputFrameSink {
public:
    virtual ~InputFrameSink() = default;

    virtual void inputFramesDidStart(const RecordingSeries& series, const std::shared_ptr<FrameTimeline>& timeline) = 0;
    /// The input pictures of one Program frame; only for frames that carry at least one.
    virtual void inputFrames(const std::vector<SwitcherInputFrame>& frames, int64_t frameIndex, uint64_t sequence,
                             Date date) = 0;
    virtual void inputFramesDidEnd(const Uuid& seriesID) = 0;
};

}  // namespace velmorant
