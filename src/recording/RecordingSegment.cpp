#include "recording/RecordingSegment.h"

#include <algorithm>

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

int64_t RecordingSegment::pictureCount() const {
    int64_t count = frameCount();
    for (const auto& run : missingFrames) count -= run.upperBound - run.lowerBound + 1;
    return count;
}

bool RecordingSegment::holds(int64_t frame) const {
    if (!contains(frame)) return false;
    // The first run ending at or after `frame` is the only one that can hold it.
    auto run = std::lower_bound(missingFrames.begin(), missingFrames.end(), frame,
                                [](const FrameRange& r, int64_t f) { return r.upperBound < f; });
    return run == missingFrames.end() || run->lowerBound > frame;
}

void RecordingSegment::noteWritten(int64_t frame) {
    if (frame <= lastFrame) return;
    const int64_t from = isEmpty() ? firstFrame : lastFrame + 1;
    if (frame > from) {
        if (!missingFrames.empty() && missingFrames.back().upperBound + 1 == from)
            missingFrames.back().upperBound = frame - 1;
        else
            missingFrames.push_back(FrameRange{from, frame - 1});
    }
    lastFrame = frame;
}

void RecordingSegment::truncate(int64_t last) {
    if (last >= lastFrame) return;
    lastFrame = std::max(last, firstFrame - 1);
    std::erase_if(missingFrames, [&](const FrameRange& r) { return r.lowerBound > lastFrame; });
    if (!missingFrames.empty()) missingFrames.back().upperBound = std::min(missingFrames.back().upperBound, lastFrame);
    // A range that now ends in a hole ends before it.
    if (!missingFrames.empty() && missingFrames.back().upperBound == lastFrame) {
        lastFrame = missingFrames.back().lowerBound - 1;
        missingFrames.pop_back();
    }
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
    if (!s.missingFrames.empty()) {
        auto runs = nlohmann::ordered_json::array();
        for (const auto& run : s.missingFrames) runs.push_back({run.lowerBound, run.upperBound});
        j["missingFrames"] = std::move(runs);
    }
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
    if (auto runs = j.find("missingFrames"); runs != j.end()) {
        if (!runs->is_array()) throw JsonDecodeError("\"missingFrames\": not an array");
        int64_t after = s.firstFrame - 1;
        for (const auto& run : *runs) {
            if (!run.is_array() || run.size() != 2)
                throw JsonDecodeError("\"missingFrames\": an entry is not a [first, last] pair");
            FrameRange r{Json::asInt64(run[0], "missingFrames"), Json::asInt64(run[1], "missingFrames")};
            // Holes end before `lastFrame` (the last frame is always a picture the file holds),
            // keep their order and do not touch.
            if (r.lowerBound > r.upperBound || r.lowerBound <= after || r.upperBound >= s.lastFrame)
                throw JsonDecodeError(fmt::format("\"missingFrames\": [{}, {}] is reversed, unordered or outside "
                                                  "frames {}\u2013{}",
                                                  r.lowerBound, r.upperBound, s.firstFrame, s.lastFrame));
            s.missingFrames.push_back(r);
            after = r.upperBound + 1;
        }
    }
    return s;
}

}  // namespace velmorant
