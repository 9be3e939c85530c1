// Which segments a recording gives up, as a table over one index: four finished segments of 30
// frames (1 failed), one still being written, 1 s of buffer at 30 frames a second.
#include <gtest/gtest.h>

#include "recording/RetentionPolicy.h"

using namespace velmorant;

namespace {

using State = RecordingSegment::State;

SegmentIndex fiveSegments() {
    RecordingSeries series;
    series.id = Uuid::random();
    series.format.frameRate = FrameRate(1, 30);
    SegmentIndex index(series);
    const State states[] = {State::complete, State::failed, State::complete, State::complete, State::writing};
    for (int64_t n = 1; n <= 5; ++n) {
        RecordingSegment s;
        s.id = Uuid::random();
        s.seriesID = series.id;
        s.index = n;
        s.format = series.format;
        s.firstFrame = (n - 1) * 30;
        s.lastFrame = n * 30 - 1;
        s.byteSize = 1000;
        s.state = states[n - 1];
        index.upsert(s);
    }
    return index;
}

std::vector<int64_t> numbers(const std::vector<RecordingSegment>& segments) {
    std::vector<int64_t> out;
    for (auto& s : segments) out.push_back(s.index);
    return out;
}

}  // namespace

TEST(RetentionPolicy, DecidesWhatGoesFromTheIndexAndTheConfiguration) {
    struct Case {
        const char* name;
        int64_t liveFrame;
        std::optional<int64_t> readerFloor;
        std::vector<int64_t> protectedNumbers;
        bool keepsEverything;
        std::optional<int64_t> freeBytes;  // reclaim below 10 000 bytes
        int64_t cutoff;
        std::optional<bool> reclaiming;
        std::vector<int64_t> removed;
    };
    const Case cases[] = {
        // 149 − 30 of buffer − 30 of one segment: whatever ends before frame 89.
        {"outside the buffer", 149, std::nullopt, {}, false, std::nullopt, 89, std::nullopt, {1, 2}},
        {"a failed segment goes like a complete one", 120, std::nullopt, {}, false, std::nullopt, 60, std::nullopt,
         {1, 2}},
        {"inside the buffer nothing goes", 59, std::nullopt, {}, false, std::nullopt, -1, std::nullopt, {}},
        // A reader at frame 40 holds back to twice the buffer, but no further than its own segment.
        {"a reader near the cutoff", 149, 40, {}, false, std::nullopt, 59, std::nullopt, {1}},
        {"a reader far back waits only up to twice the buffer", 179, 0, {}, false, std::nullopt, 89, std::nullopt,
         {1, 2}},
        {"a reader ahead of the cutoff changes nothing", 149, 100, {}, false, std::nullopt, 89, std::nullopt, {1, 2}},
        {"protected segments stay", 149, std::nullopt, {1}, false, std::nullopt, 89, std::nullopt, {2}},
        {"the segment being written never goes", 1000, std::nullopt, {}, false, std::nullopt, 940, std::nullopt,
         {1, 2, 3, 4}},
        // Keeping everything: nothing goes while the drive has room (or its room is unknown).
        {"keeping everything with room", 1000, std::nullopt, {}, true, 20'000, 940, false, {}},
        {"keeping everything, room unknown", 1000, std::nullopt, {}, true, std::nullopt, 940, false, {}},
        // 500 bytes short: the oldest segment is enough; 1 500 short: the two oldest.
        {"keeping everything, drive low", 1000, std::nullopt, {}, true, 9'500, 30, true, {1}},
        {"keeping everything, drive lower", 1000, std::nullopt, {}, true, 8'500, 60, true, {1, 2}},
        // Not enough old footage to free the room wanted: all of it goes, nothing in the buffer.
        {"keeping everything, only old footage goes", 149, std::nullopt, {}, true, 0, 60, true, {1, 2}},
        {"keeping everything, protected footage is passed over", 1000, std::nullopt, {1}, true, 9'500, 60, true, {2}},
    };
    const SegmentIndex index = fiveSegments();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingConfiguration configuration;
        configuration.bufferSeconds = 1;
        configuration.keepsEverything = c.keepsEverything;
        configuration.reclaimBelowBytes = 10'000;
        RetentionPolicy::Inputs inputs;
        inputs.liveFrame = c.liveFrame;
        inputs.framesPerSegment = 30;
        inputs.readerFloor = c.readerFloor;
        inputs.freeBytes = c.freeBytes;
        std::unordered_set<Uuid> protectedSegments;
        for (int64_t n : c.protectedNumbers) protectedSegments.insert(index.segments.at(size_t(n - 1)).id);

        const auto decision = RetentionPolicy::decide(index, configuration, inputs, protectedSegments);
        EXPECT_EQ(decision.cutoff, c.cutoff);
        EXPECT_EQ(decision.reclaiming, c.reclaiming);
        EXPECT_EQ(numbers(decision.removals), c.removed);
        if (c.removed.empty()) {
            EXPECT_FALSE(decision.remaining);
        } else {
            ASSERT_TRUE(decision.remaining);
            EXPECT_EQ(decision.remaining->segments.size() + decision.removals.size(), index.segments.size());
            for (auto& s : decision.remaining->segments)
                EXPECT_EQ(std::count(c.removed.begin(), c.removed.end(), s.index), 0);
        }
    }
}
