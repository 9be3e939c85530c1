/*
 * Converts a recording's description to and from JSON and places its frames in time. Writing and
 * reading must agree on key names and on a missing "audio" key meaning no sound.
 */
#include "capture/RecordingSeries.h"

#include <fmt/format.h>

namespace velmorant {

Date RecordingSeries::date(int64_t frameIndex) const {
    // Multiplying before dividing keeps the error under a nanosecond at any index: frame 60 at
    // 1001/60000 gives exactly 1.001 s. The product needs 128 bits, since with a duration of 1001
    // it passes the 64-bit limit after about 9.2 million frames.
    auto nanos = __int128(frameIndex) * format.frameRate.duration * 1'000'000'000 / format.frameRate.timescale;
    return startDate + std::chrono::duration_cast<Date::duration>(std::chrono::nanoseconds(int64_t(nanos)));
}

namespace {
RecordingCodec codecAt(const nlohmann::json& j) {
    auto text = Json::stringAt(j, "codec");
    auto codec = recordingCodecFromString(text);
    if (!codec) throw JsonDecodeError(fmt::format("\"codec\": unknown codec \"{}\"", text));
    return *codec;
}
}  // namespace

std::optional<AudioFormat> optionalAudioFormatAt(const nlohmann::json& j, std::string_view key) {
    auto it = j.find(key);
    // A value that is not an object also ends here, because find then returns end().
    if (it == j.end() || it->is_null()) return std::nullopt;
    return audioFormatFromJson(*it);
}

nlohmann::ordered_json toJson(const RecordingSeries& s) {
    nlohmann::ordered_json j;
    j["id"] = s.id.toString();
    j["format"] = toJson(s.format);
    if (s.audio) j["audio"] = toJson(*s.audio);
    j["codec"] = std::string(toString(s.codec));
    j["startDate"] = Json::formatDate(s.startDate);
    j["deviceName"] = s.deviceName;
    j["inputName"] = s.inputName;
    return j;
}

RecordingSeries recordingSeriesFromJson(const nlohmann::json& j) {
    Json::requireObject(j, "series");
    RecordingSeries s;
    s.id = Json::uuidAt(j, "id");
    s.format = captureFormatFromJson(Json::required(j, "format"));
    s.audio = optionalAudioFormatAt(j, "audio");
    s.codec = codecAt(j);
    s.startDate = Json::dateAt(j, "startDate");
    s.deviceName = Json::stringAt(j, "deviceName");
    s.inputName = Json::stringAt(j, "inputName");
    return s;
}

}  // namespace velmorant
