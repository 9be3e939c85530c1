#pragma once
// One stored stream destination with its encoder settings, and the store that keeps the list
// in "stream-presets.json". The stream key or SRT passphrase is never part of a preset: it is
// kept in the credential store under `credentialID`.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Uuid.h"
#include "capture/FrameRate.h"
#include "streaming/SRTEndpoint.h"

namespace velmorant {

enum class StreamDestinationKind { youtube, customRTMP, srt };
inline constexpr StreamDestinationKind allStreamDestinationKinds[] = {
    StreamDestinationKind::youtube, StreamDestinationKind::customRTMP, StreamDestinationKind::srt};
/// "youtube", "customRTMP", "srt".
const char* toString(StreamDestinationKind kind);
std::optional<StreamDestinationKind> streamDestinationKindFromString(std::string_view text);
/// The destination's name for the operator and the log: "YouTube Live", "Custom RTMP", "SRT".
const char* destinationLabel(StreamDestinationKind kind);

enum class StreamVideoCodec { h264 };
inline constexpr StreamVideoCodec allStreamVideoCodecs[] = {StreamVideoCodec::h264};
/// "h264".
const char* toString(StreamVideoCodec codec);
std::optional<StreamVideoCodec> streamVideoCodecFromString(std::string_view text);

struct StreamPreset {
    Uuid id = Uuid::random();
    std::string name;
    StreamDestinationKind destination = StreamDestinationKind::customRTMP;
    /// An RTMP(S) publishing URL, or an srt:// address for `srt`.
    std::string serverURL;
    /// Account name of the stream key or passphrase in the credential store.
    std::string credentialID;
    int64_t width = 1920;
    int64_t height = 1080;
    FrameRate frameRate{1001, 30000};
    /// Bits per second.
    int64_t videoBitrate = 6'000'000;
    int64_t audioBitrate = 160'000;
    double keyframeIntervalSeconds = 2.0;
    StreamVideoCodec codec = StreamVideoCodec::h264;
    bool hardwareEncoding = true;
    std::string eventName;
    /// Replaces the stream ID of the URL when not empty.
    std::string srtStreamID;
    int64_t srtLatencyMs = 500;
    /// 16, 24 or 32 bytes.
    int64_t srtKeyLength = 16;
    /// When present, the SRT sender listens on this port instead of calling the URL.
    std::optional<int64_t> srtListenPort;

    /// Height, "p", then the frame rate: "1080p30", "1080p29.97", "720p59.94". A rate that is
    /// not a positive number shows as the height and "p" alone.
    std::string resolutionName() const;
    /// Where an `srt` preset sends to; none for the other kinds, an unparsable URL or a listen
    /// port outside 1…65,535. Latency is `srtLatencyMs` clamped to 120…8000.
    std::optional<SRTEndpoint> srtEndpoint() const;
    /// For `srt` whether there is an endpoint; otherwise whether `serverURL` is an RTMP(S)
    /// publishing URL.
    bool isValidURL() const;

    /// The preset whose id is `id`, else the first; none without presets.
    static const StreamPreset* selected(const std::vector<StreamPreset>& presets, const std::optional<Uuid>& id);

    /// The four built-in presets, made once per run (each with its own new id).
    static const std::vector<StreamPreset>& builtIn();

    bool operator==(const StreamPreset&) const = default;
};

/// Every key; `srtListenPort` only when present.
nlohmann::json toJson(const StreamPreset& preset);
/// Missing keys take their defaults (a missing `name` fails); values are not checked. Throws
/// JsonDecodeError for a wrong type or an unknown destination or codec text.
StreamPreset streamPresetFromJson(const nlohmann::json& json);

/// The frame rate as "30" or "29.97": whole when within 0.0005 of a whole number, else two
/// decimals; empty when the rate is not a positive number.
std::string streamFrameRateText(const FrameRate& rate);

/// The list of presets, kept in "stream-presets.json". Main thread only.
class StreamPresetStore {
public:
    static constexpr const char* fileName = "stream-presets.json";

    /// Loads from `directory` (the application's data folder; created when missing). A missing
    /// file or an empty list gives the built-in presets; a file that cannot be decoded gives
    /// them too and is set aside as "stream-presets.json.unreadable". Something in the file's
    /// place that cannot be read at all (a folder, a file without permission) gives them too,
    /// is logged and left as it is: `readProblem` says why.
    explicit StreamPresetStore(const std::filesystem::path& directory);

    const std::filesystem::path& url() const { return url_; }
    const std::vector<StreamPreset>& presets() const { return presets_; }
    /// Why the file in the presets' place could not be read; none when it was read, set aside
    /// or absent.
    const std::optional<std::string>& readProblem() const { return readProblem_; }

    /// Makes `presets` the list and writes the file atomically; a failure is logged and the new
    /// list is kept in memory. A file that could not be read is never replaced: while it is
    /// there the list is kept in memory only, and that is logged.
    void save(std::vector<StreamPreset> presets);

private:
    std::filesystem::path url_;
    std::vector<StreamPreset> presets_;
    std::optional<std::string> readProblem_;
};

}  // namespace velmorant
