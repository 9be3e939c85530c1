#pragma once
// Which finished segments a recording gives up. Normally those wholly before the rolling
// buffer, held back (up to twice the buffer) while a reader is still near them; when keeping
// everything, only while the drive is low, and then the oldest ones, as many as free the room
// wanted. A pure function of the index, the configuration and the engine's state: deleting the
// files is the caller's business.
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "base/Uuid.h"
#include "recording/RecordingConfiguration.h"
#include "recording/RecordingSegment.h"
#include "recording/SegmentIndex.h"

namespace velmorant {

class RetentionPolicy {
public:
    struct Inputs {
        /// The newest frame recorded.
        int64_t liveFrame = 0;
        int64_t framesPerSegment = 1;
        /// The oldest frame a reader is at, when one is.
        std::optional<int64_t> readerFloor;
        /// Free bytes on the drive; absent when unknown. Read only when keeping everything.
        std::optional<int64_t> freeBytes;
    };

    struct Decision {
        /// Finished segments that end before this frame go, unless protected.
        int64_t cutoff = 0;
        /// When keeping everything: whether the drive is low, so old footage is reclaimed.
        std::optional<bool> reclaiming;
        /// The segments that go, in index order.
        std::vector<RecordingSegment> removals;
        /// The index without them; absent when none go.
        std::optional<SegmentIndex> remaining;
    };

    static Decision decide(const SegmentIndex& index, const RecordingConfiguration& configuration,
                           const Inputs& inputs, const std::unordered_set<Uuid>& protectedSegments);
};

}  // namespace velmorant
