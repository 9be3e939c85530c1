#include "recording/RetentionPolicy.h"

#include <algorithm>

namespace velmorant {

RetentionPolicy::Decision RetentionPolicy::decide(const SegmentIndex& index,
                                                  const RecordingConfiguration& configuration, const Inputs& inputs,
                                                  const std::unordered_set<Uuid>& protectedSegments) {
    Decision decision;
    const FrameRate rate = index.series.format.frameRate;
    const int64_t bufferFrames = rate.frames(configuration.bufferSeconds);
    const int64_t F = inputs.framesPerSegment;
    int64_t cutoff = std::max<int64_t>(0, inputs.liveFrame - bufferFrames) - F;
    if (inputs.readerFloor && *inputs.readerFloor < cutoff) {
        const int64_t twice = rate.frames(2 * configuration.bufferSeconds);
        cutoff = std::max(std::max<int64_t>(0, inputs.liveFrame - twice) - F, *inputs.readerFloor - F);
    }
    if (configuration.keepsEverything) {
        const std::optional<int64_t> free = inputs.freeBytes;
        if (!free || *free >= configuration.reclaimBelowBytes) {
            decision.cutoff = cutoff;
            decision.reclaiming = false;
            return decision;
        }
        const int64_t need = configuration.reclaimBelowBytes - *free;
        int64_t target = index.oldestFrame().value_or(cutoff);
        std::vector<const RecordingSegment*> ordered;
        for (auto& s : index.segments) ordered.push_back(&s);
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](auto* a, auto* b) { return a->firstFrame < b->firstFrame; });
        int64_t reclaimed = 0;
        for (auto* s : ordered) {
            const bool finished = s->state == RecordingSegment::State::complete ||
                                  s->state == RecordingSegment::State::failed;
            if (!finished || s->lastFrame >= cutoff || protectedSegments.contains(s->id)) continue;
            reclaimed += s->byteSize;
            target = s->lastFrame + 1;
            if (reclaimed >= need) break;
        }
        decision.reclaiming = true;
        cutoff = std::min(cutoff, target);
    }
    decision.cutoff = cutoff;
    SegmentIndex remaining = index;
    decision.removals = remaining.expire(cutoff, protectedSegments);
    if (!decision.removals.empty()) decision.remaining = std::move(remaining);
    return decision;
}

}  // namespace velmorant
