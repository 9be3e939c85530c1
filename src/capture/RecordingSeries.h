#pragma once
// One continuous recording of one input ("series.json").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "base/Uuid.h"
#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"

namespace velmorant {

struct RecordingSeries {
    Uuid id;
    CaptureFormat format;
    std::optional<AudioFormat> audio;
    RecordingCodec codec = RecordingCodec::proRes422;
    Date startDate;
    std::string deviceName;
    std::string inputName;

    /// Date of frame `index` of the series timeline.
    Date date(int64_t frameIndex) const;
    bool operator==(const RecordingSeries&) const = default;
};

/// Keys in field order; "audio" left out when absent. Dates at whole seconds.
nlohmann::ordered_json toJson(const RecordingSeries& series);
RecordingSeries recordingSeriesFromJson(const nlohmann::json& json);

/// The optional audio format stored under `key` in series and segment records (absent or null → none).
std::optional<AudioFormat> optionalAudioFormatAt(const nlohmann::json& object, std::string_view key);

}  // namespace velmorant
