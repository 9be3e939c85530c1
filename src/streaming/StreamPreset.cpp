#include "streaming/StreamPreset.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

#include "base/Json.h"
#include "base/SetAside.h"
#include "diagnostics/AppLog.h"
#include "streaming/RTMPConnection.h"

namespace velmorant {

const char* toString(StreamDestinationKind kind) {
    switch (kind) {
        case StreamDestinationKind::youtube: return "youtube";
        case StreamDestinationKind::customRTMP: return "customRTMP";
        case StreamDestinationKind::srt: return "srt";
    }
    return "customRTMP";
}

const char* destinationLabel(StreamDestinationKind kind) {
    switch (kind) {
        case StreamDestinationKind::youtube: return "YouTube Live";
        case StreamDestinationKind::customRTMP: return "Custom RTMP";
        case StreamDestinationKind::srt: return "SRT";
    }
    return "";
}

std::optional<StreamDestinationKind> streamDestinationKindFromString(std::string_view text) {
    for (auto kind : allStreamDestinationKinds)
        if (text == toString(kind)) return kind;
    return std::nullopt;
}

const char* toString(StreamVideoCodec) { return "h264"; }

std::optional<StreamVideoCodec> streamVideoCodecFromString(std::string_view text) {
    if (text == "h264") return StreamVideoCodec::h264;
    return std::nullopt;
}

std::string streamFrameRateText(const FrameRate& rate) {
    if (rate.duration <= 0 || rate.timescale <= 0) return {};
    const double fps = rate.fps();
    if (std::abs(fps - std::round(fps)) < 0.0005) return fmt::format("{}", int64_t(std::round(fps)));
    return fmt::format("{:.2f}", fps);
}

std::string StreamPreset::resolutionName() const {
    return fmt::format("{}p{}", height, streamFrameRateText(frameRate));
}

std::optional<SRTEndpoint> StreamPreset::srtEndpoint() const {
    if (destination != StreamDestinationKind::srt) return std::nullopt;
    std::optional<SRTEndpoint> endpoint;
    if (srtListenPort) {
        if (*srtListenPort < 1 || *srtListenPort > 65535) return std::nullopt;
        endpoint = SRTEndpoint{};
        endpoint->port = int(*srtListenPort);
        endpoint->listens = true;
    } else {
        endpoint = SRTEndpoint::parse(serverURL);
        if (!endpoint) return std::nullopt;
    }
    if (!srtStreamID.empty()) endpoint->streamID = srtStreamID;
    endpoint->latencyMs = int(std::clamp<int64_t>(srtLatencyMs, SRTEndpoint::minimumLatencyMs,
                                                  SRTEndpoint::maximumLatencyMs));
    return endpoint;
}

bool StreamPreset::isValidURL() const {
    if (destination == StreamDestinationKind::srt) return srtEndpoint().has_value();
    return RTMPConnection::parse(serverURL).has_value();
}

const std::vector<StreamPreset>& StreamPreset::builtIn() {
    static const std::vector<StreamPreset> presets = [] {
        auto make = [](const char* name, int w, int h, FrameRate rate, int64_t bitrate) {
            StreamPreset p;
            p.name = name;
            p.destination = StreamDestinationKind::youtube;
            p.serverURL = "rtmps://a.rtmps.youtube.com:443/live2";
            p.credentialID = "youtube-default";
            p.width = w;
            p.height = h;
            p.frameRate = rate;
            p.videoBitrate = bitrate;
            return p;
        };
        const FrameRate r60{1001, 60000}, r30{1001, 30000};
        return std::vector<StreamPreset>{make("YouTube 1080p60", 1920, 1080, r60, 8'000'000),
                                         make("YouTube 1080p30", 1920, 1080, r30, 6'000'000),
                                         make("YouTube 720p60", 1280, 720, r60, 5'000'000),
                                         make("YouTube 4K60", 3840, 2160, r60, 25'000'000)};
    }();
    return presets;
}

nlohmann::json toJson(const StreamPreset& p) {
    nlohmann::json j = {{"id", p.id.toString()},
                        {"name", p.name},
                        {"destination", toString(p.destination)},
                        {"serverURL", p.serverURL},
                        {"credentialID", p.credentialID},
                        {"width", p.width},
                        {"height", p.height},
                        {"frameRate", toJson(p.frameRate)},
                        {"videoBitrate", p.videoBitrate},
                        {"audioBitrate", p.audioBitrate},
                        {"keyframeIntervalSeconds", p.keyframeIntervalSeconds},
                        {"codec", toString(p.codec)},
                        {"hardwareEncoding", p.hardwareEncoding},
                        {"eventName", p.eventName},
                        {"srtStreamID", p.srtStreamID},
                        {"srtLatencyMs", p.srtLatencyMs},
                        {"srtKeyLength", p.srtKeyLength}};
    if (p.srtListenPort) j["srtListenPort"] = *p.srtListenPort;
    return j;
}

StreamPreset streamPresetFromJson(const nlohmann::json& j) {
    Json::requireObject(j, "stream preset");
    StreamPreset p;
    auto has = [&](const char* key) { return j.contains(key); };
    if (has("id")) p.id = Json::uuidAt(j, "id");
    p.name = Json::stringAt(j, "name");
    if (has("destination")) {
        const std::string text = Json::stringAt(j, "destination");
        auto kind = streamDestinationKindFromString(text);
        if (!kind) throw JsonDecodeError("destination: unknown kind \"" + text + "\"");
        p.destination = *kind;
    }
    if (has("serverURL")) p.serverURL = Json::stringAt(j, "serverURL");
    p.credentialID = has("credentialID") ? Json::stringAt(j, "credentialID") : "preset-" + p.id.toString();
    if (has("width")) p.width = Json::int64At(j, "width");
    if (has("height")) p.height = Json::int64At(j, "height");
    if (has("frameRate")) p.frameRate = frameRateFromJson(j.at("frameRate"));
    if (has("videoBitrate")) p.videoBitrate = Json::int64At(j, "videoBitrate");
    if (has("audioBitrate")) p.audioBitrate = Json::int64At(j, "audioBitrate");
    if (has("keyframeIntervalSeconds")) p.keyframeIntervalSeconds = Json::doubleAt(j, "keyframeIntervalSeconds");
    if (has("codec")) {
        const std::string text = Json::stringAt(j, "codec");
        auto codec = streamVideoCodecFromString(text);
        if (!codec) throw JsonDecodeError("codec: unknown codec \"" + text + "\"");
        p.codec = *codec;
    }
    if (has("hardwareEncoding")) p.hardwareEncoding = Json::boolAt(j, "hardwareEncoding");
    if (has("eventName")) p.eventName = Json::stringAt(j, "eventName");
    if (has("srtStreamID")) p.srtStreamID = Json::stringAt(j, "srtStreamID");
    if (has("srtLatencyMs")) p.srtLatencyMs = Json::int64At(j, "srtLatencyMs");
    if (has("srtKeyLength")) p.srtKeyLength = Json::int64At(j, "srtKeyLength");
    p.srtListenPort = Json::optionalInt64At(j, "srtListenPort");
    return p;
}

StreamPresetStore::StreamPresetStore(const std::filesystem::path& directory) {
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    url_ = directory / fileName;
    presets_ = StreamPreset::builtIn();

    std::string text;
    try {
        text = Json::readText(url_);
    } catch (const JsonDecodeError&) {
        return;  // no file yet
    }
    try {
        const auto json = nlohmann::json::parse(text);
        if (!json.is_array()) throw JsonDecodeError("expected an array of presets");
        std::vector<StreamPreset> decoded;
        for (const auto& item : json) decoded.push_back(streamPresetFromJson(item));
        if (!decoded.empty()) presets_ = std::move(decoded);
    } catch (const std::exception& e) {
        // Copies set aside at earlier launches stay: this one takes the next free name.
        std::error_code error;
        const auto backup = setAsideUnreadable(url_, error);
        AppLog::shared().error(LogCategory::storage, [&] {
            return fmt::format("Stream presets could not be read ({}); kept as {}, using the built-in presets",
                               e.what(), (error ? url_ : backup).filename().string());
        });
    }
}

void StreamPresetStore::save(std::vector<StreamPreset> presets) {
    presets_ = std::move(presets);
    try {
        nlohmann::json json = nlohmann::json::array();
        for (const auto& p : presets_) json.push_back(toJson(p));
        writeJsonAtomically(url_, json);
    } catch (const std::exception& e) {
        AppLog::shared().error(LogCategory::storage,
                               [&] { return std::string("Cannot save stream presets: ") + e.what(); });
    }
}

const StreamPreset* StreamPreset::selected(const std::vector<StreamPreset>& presets, const std::optional<Uuid>& id) {
    if (id) {
        for (const StreamPreset& preset : presets)
            if (preset.id == *id) return &preset;
    }
    return presets.empty() ? nullptr : &presets.front();
}

}  // namespace velmorant
