#pragma once
// What the clip library and the thumbnail maker need to know of a movie in the clip folder.
#include <filesystem>
#include <optional>

#include "base/MediaTime.h"

namespace velmorant {

struct ClipMovieInfo {
    int width = 0, height = 0;
    /// The video track's nominal rate (average rate, else the stream's base rate); 0 when unknown.
    double nominalFrameRate = 0;
    /// The movie's length: from its header, or counted from its packets when the header has
    /// none (fragmented or cut-short files); zero when unknown.
    MediaTime duration = MediaTime::zero();

    /// Opens the movie; absent when it cannot be read or has no video track.
    static std::optional<ClipMovieInfo> probe(const std::filesystem::path& movie);
};

}  // namespace velmorant
