#include "recording/RecordingSegment.h"

#include <fmt/format.h>

#include "base/FileUrl.h"
#include "capture/RecordingSeries.h"

namespace velmorant {

std::string_view toString(RecordingSegment::State state) {
    switch (state) {
        case RecordingSegment::State::writing: return "writing";
        case RecordingSegment::State::complete: return "complete";
        case RecordingSegment::State::failed: return "failed";
    }
    return "failed";
}

std::optional<RecordingSegment::State> segmentStateFromString(std::string_view text) {
    for (auto s : {RecordingSegment::State::writing, RecordingSegment::State::complete, RecordingSegment::State::failed})
        if (toString(s) == text) return s;
    return std::nullopt;
}

nlohmann::ordered_json toJson(const RecordingSegment& s) {
    nlohmann::ordered_json j;
    j["id"] = s.id.toString();
    j["seriesID"] = s.seriesID.toString();
    j["index"] = s.index;
    j["url"] = FileUrl::fromPath(s.url);
    j["format"] = toJson(s.format);
    if (s.audio) j["audio"] = toJson(*s.audio);
    j["firstFrame"] = s.firstFrame;
    j["lastFrame"] = s.lastFrame;
    j["startDate"] = Json::formatDate(s.startDate);
    j["byteSize"] = s.byteSize;
    j["state"] = std::string(toString(s.state));
    return j;
}

namespace {

/// Far beyond any recording (ten years at any frame rate), and near enough that the times and
/// sample counts of these frame numbers never overflow.
constexpr int64_t maxTimelineSeconds = int64_t(10) * 366 * 24 * 3600;

bool withinTimeline(int64_t frame, FrameRate rate) {
    return __int128(frame) * rate.duration <= __int128(rate.timescale) * maxTimelineSeconds;
}

}  // namespace

RecordingSegment recordingSegmentFromJson(const nlohmann::json& j) {
    Json::requireObject(j, "segment");
    RecordingSegment s;
    s.id = Json::uuidAt(j, "id");
    s.seriesID = Json::uuidAt(j, "seriesID");
    s.index = Json::int64At(j, "index");
    auto url = Json::stringAt(j, "url");
    auto path = FileUrl::toPath(url);
    if (!path) throw JsonDecodeError(fmt::format("\"url\": not a file URL: {}", url));
    s.url = *path;
    s.format = captureFormatFromJson(Json::required(j, "format"));
    s.audio = optionalAudioFormatAt(j, "audio");
    s.firstFrame = Json::int64At(j, "firstFrame");
    s.lastFrame = Json::int64At(j, "lastFrame");
    // Frame numbers lie on the series timeline, from 0; an empty segment ends just before it starts.
    if (s.firstFrame < 0) throw JsonDecodeError(fmt::format("\"firstFrame\": {} is negative", s.firstFrame));
    if (!withinTimeline(s.firstFrame, s.format.frameRate))
        throw JsonDecodeError(fmt::format("\"firstFrame\": {} lies beyond any recording", s.firstFrame));
    if (s.lastFrame < s.firstFrame - 1)
        throw JsonDecodeError(fmt::format("\"lastFrame\": {} lies before \"firstFrame\" {}", s.lastFrame, s.firstFrame));
    if (!withinTimeline(s.lastFrame, s.format.frameRate))
        throw JsonDecodeError(fmt::format("\"lastFrame\": {} lies beyond any recording", s.lastFrame));
    s.startDate = Json::dateAt(j, "startDate");
    s.byteSize = Json::int64At(j, "byteSize");
    auto stateText = Json::stringAt(j, "state");
    auto state = segmentStateFromString(stateText);
    if (!state) throw JsonDecodeError(fmt::format("\"state\": unknown state \"{}\"", stateText));
    s.state = *state;
    return s;
}

}  // namespace velmorant
