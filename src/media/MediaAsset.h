#pragma once
// One media file of the library, referenced in place (never copied), and its stored JSON form.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "base/Uuid.h"
#include "media/MediaKind.h"

namespace velmorant {

/// A date kept in whole seconds (truncated toward the past when set), as the library file
/// stores it, so that a reloaded record equals the one in memory.
class WholeSecondDate {
public:
    WholeSecondDate() : date_(Json::truncatedToSeconds(std::chrono::system_clock::now())) {}
    WholeSecondDate(Date date) : date_(Json::truncatedToSeconds(date)) {}
    operator Date() const { return date_; }
    Date date() const { return date_; }
    friend auto operator<=>(const WholeSecondDate&, const WholeSecondDate&) = default;

private:
    Date date_;
};

struct MediaAsset {
    Uuid id = Uuid::random();
    std::string name;
    /// Absolute path of the file; stored as a "file://" URL.
    std::filesystem::path url;
    /// Opaque data to find the file again in later runs.
    std::optional<std::vector<uint8_t>> bookmark;
    MediaKind kind = MediaKind::video;
    /// Seconds of play; for a still, how long it stays up.
    double duration = 10.0;
    /// Movies: as displayed (after the track's transform); stills: as stored; 0 for sound.
    int64_t width = 0;
    int64_t height = 0;
    /// Nominal frames per second; 0 for stills and sound.
    double frameRate = 0;
    bool hasAudio = false;
    std::optional<std::filesystem::path> thumbnailURL;
    std::optional<Uuid> folderID;
    bool isFavorite = false;
    WholeSecondDate dateAdded;
    std::optional<WholeSecondDate> lastUsed;
    /// File size in bytes when it was probed.
    int64_t byteSize = 0;
    /// The file was not found at `url` at the last check.
    bool missing = false;

    bool operator==(const MediaAsset&) const = default;
};

/// Every field under its name; "bookmark", "thumbnailURL", "folderID" and "lastUsed" only when
/// present; "missing" always.
nlohmann::json toJson(const MediaAsset& asset);
/// Missing or null keys take their defaults (a new id, now for "dateAdded"); "name" and "url"
/// are required. A value of the wrong type, a malformed UUID, date or Base64 text, a URL that is
/// not a file URL or an unknown "kind" throws JsonDecodeError.
MediaAsset mediaAssetFromJson(const nlohmann::json& json);

}  // namespace velmorant

template <>
struct std::hash<velmorant::MediaAsset> {
    size_t operator()(const velmorant::MediaAsset& asset) const noexcept;
};
