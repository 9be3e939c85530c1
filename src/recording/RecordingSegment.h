#pragma once
// One segment file of a recording series (an entry of "index.json").
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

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

    bool isEmpty() const { return lastFrame < firstFrame; }
    int64_t frameCount() const { return isEmpty() ? 0 : lastFrame - firstFrame + 1; }
    bool contains(int64_t frame) const { return !isEmpty() && frame >= firstFrame && frame <= lastFrame; }
    bool operator==(const RecordingSegment&) const = default;
};

std::string_view toString(RecordingSegment::State state);
std::optional<RecordingSegment::State> segmentStateFromString(std::string_view text);

/// "url" is the absolute file URL text (percent-escaped); "audio" left out when absent.
nlohmann::ordered_json toJson(const RecordingSegment& segment);
/// Refuses (JsonDecodeError) a negative `firstFrame`, a `lastFrame` below `firstFrame` − 1, and
/// frame numbers more than ten years into the series at its frame rate.
RecordingSegment recordingSegmentFromJson(const nlohmann::json& json);

}  // namespace velmorant
