#pragma once
// What a media file is: a movie, a still picture or sound only. Files are classified by their
// name's extension through one fixed table, which also gives the open dialog's filters.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorant {

enum class MediaKind { video, image, audio };

/// "video", "image", "audio".
std::string_view toString(MediaKind kind);
/// Absent for any other text.
std::optional<MediaKind> mediaKindFromString(std::string_view text);

/// The kind of a file by its name's extension, compared without regard to case; absent for an
/// extension the table does not hold and for a name without one. Never touches the file.
std::optional<MediaKind> kindFor(const std::filesystem::path& file);

/// One file type the open dialog for adding media accepts.
struct ImportableType {
    std::string name;
    /// Lower-case extensions without the dot.
    std::vector<std::string> extensions;
    /// "Movie (*.mov *.mp4 …)".
    std::string filter() const;
};

/// In this order: movie, video, MPEG-4 movie, QuickTime movie, image, PNG, JPEG, HEIC, HEIF,
/// TIFF, GIF, audio, WAV, AIFF, MP3, MPEG-4 audio.
const std::vector<ImportableType>& importableTypes();

}  // namespace velmorant
