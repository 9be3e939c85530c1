#pragma once
// Which thumbnails a launch decodes ahead of the views: the first assets of the document only, so
// a large library does not keep the decoders busy while the operator starts the show.
#include <cstddef>
#include <filesystem>
#include <vector>

namespace velmorant {

struct MediaAsset;

/// The launch warms the thumbnails of this many assets at most, at this size.
inline constexpr size_t thumbnailWarmAssets = 48;
inline constexpr int thumbnailWarmPixels = 320;

/// The thumbnail files of the first `thumbnailWarmAssets` assets in document order; assets
/// without one are skipped and make no room for later ones.
std::vector<std::filesystem::path> thumbnailsToWarm(const std::vector<MediaAsset>& assets);

}  // namespace velmorant
