#pragma once
// One segment file of a recording series (an entry of "index.json").
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/FrameRange.h"
#include "base/Json.h"
#include "base/Uuid.h"
#include "capture/CaptureFormat.h"

namespace velmorant {

struct RecordingSegment {
    enum class State { writing, complete, failed };

    Uuid id;
    Uuid seriesID;
    int64_t index = 0;
    std::filesystem::path url;  // absolute path of the segment movie
    CaptureFormat format;
    std::optional<AudioFormat> audio;
    int64_t firstFrame = 0;
    int64_t lastFrame = -1;
    Date startDate;
    int64_t byteSize = 0;
    State state = State::writing;
    /// Runs of frame numbers within `firstFrame`…`lastFrame` that the file does not hold
    /// (pictures that never arrived, or were dropped before they reached the file): ascending,
    /// disjoint, not adjacent, each inside the segment's range. Readers step over them.
    std::vector<FrameRange> missingFrames;

    bool isEmpty() const { return lastFrame < firstFrame; }
    /// Frame numbers the segment's range spans, holes included.
    int64_t frameCount() const { return isEmpty() ? 0 : lastFrame - firstFrame + 1; }
    /// Pictures the file holds: the range less its missing frames.
    int64_t pictureCount() const;
    /// Within the range (a missing frame is still within it).
    bool contains(int64_t frame) const { return !isEmpty() && frame >= firstFrame && frame <= lastFrame; }
    /// Within the range and not missing: the file holds this very picture.
    bool holds(int64_t frame) const;
    /// Notes that the file now holds `frame`, which lies above `lastFrame`: the numbers between
    /// (from `firstFrame` when the segment is still empty) become missing, and `lastFrame` moves
    /// up to it. A frame at or below `lastFrame` changes nothing.
    void noteWritten(int64_t frame);
    /// Ends the range at `last` (not above `lastFrame`), cutting the missing runs to it.
    void truncate(int64_t last);
    bool operator==(const RecordingSegment&) const = default;
};

std::string_view toString(RecordingSegment::State state);
std::optional<RecordingSegment::State> segmentStateFromString(std::string_view text);

/// "url" is the absolute file URL text (percent-escaped); "audio" left out when absent, and
/// "missingFrames" (an array of [first, last] pairs) when there are none.
nlohmann::ordered_json toJson(const RecordingSegment& segment);
/// Refuses (JsonDecodeError) a negative `firstFrame`, a `lastFrame` below `firstFrame` − 1,
/// frame numbers more than ten years into the series at its frame rate, and missing runs that
/// are reversed, unordered, overlapping or outside the segment's range.
RecordingSegment recordingSegmentFromJson(const nlohmann::json& json);

}  // namespace velmorant
