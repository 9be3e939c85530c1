#pragma once
// A saved clip: a frame range of one recording series copied into a movie of its own in the
// clip folder, described by the JSON sidecar "<base>.ombrelclip.json" beside the movie.
//
// Files of one clip, all named after the movie's base name (never after `name`):
//   <folder>/<base>.mov                   the movie
//   <folder>/<base>.ombrelclip.json       the sidecar: this record as JSON
//   <folder>/.thumbnails/<base>.jpg       a JPEG picture, at most 480 × 270
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "base/Uuid.h"
#include "capture/CaptureFormat.h"
#include "capture/FrameRate.h"

namespace velmorant {

struct ReplayClip {
    Uuid id;
    std::string name;  // display name as the operator typed it (the file name may differ)
    std::filesystem::path url;  // the movie
    std::optional<std::filesystem::path> thumbnailURL;
    FrameRate frameRate;
    CaptureFormat format;
    int64_t inFrame = 0;   // first frame copied, on the series timeline, inclusive
    int64_t outFrame = 0;  // last frame copied, inclusive
    Date startDate;        // wall-clock time of the first copied frame
    Date createdAt;
    std::string sourceName;
    std::string inputName;
    std::optional<std::string> markerLabel;
    int64_t byteSize = 0;
    std::string notes;

    bool operator==(const ReplayClip&) const = default;
};

namespace ClipFiles {
/// The sidecar's extension, after the movie's base name and a dot.
inline constexpr const char* sidecarExtension = "ombrelclip.json";
/// The folder of thumbnails inside the clip folder.
inline constexpr const char* thumbnailFolder = ".thumbnails";
/// The movie's path without its extension, with ".ombrelclip.json".
std::filesystem::path sidecarURL(const std::filesystem::path& movie);
/// <movie's folder>/.thumbnails/<movie's base name>.jpg
std::filesystem::path thumbnailURL(const std::filesystem::path& movie);
}  // namespace ClipFiles

/// The sidecar object: keys sorted at every level; "thumbnailURL" and "markerLabel" left out
/// when absent; dates as RFC 3339 UTC whole seconds ("2025-03-01T18:30:05Z"); URLs as file URLs.
nlohmann::json toJson(const ReplayClip& clip);
/// Strict: every key but "thumbnailURL" and "markerLabel" must be there with the right type,
/// dates without fractions, URLs as absolute file URLs; unknown keys are ignored. Throws
/// JsonDecodeError otherwise.
ReplayClip replayClipFromJson(const nlohmann::json& json);

}  // namespace velmorant
