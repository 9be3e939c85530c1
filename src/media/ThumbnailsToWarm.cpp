/*
 * Collects the paths recorded for the leading assets without looking at the disk, so a listed file
 * may not exist yet.
 */
#include "media/ThumbnailsToWarm.h"

#include <algorithm>

#include "media/MediaAsset.h"

namespace velmorant {

std::vector<std::filesystem::path> thumbnailsToWarm(const std::vector<MediaAsset>& assets) {
    std::vector<std::filesystem::path> files;
    const size_t count = std::min(assets.size(), thumbnailWarmAssets);
    for (size_t i = 0; i < count; ++i)
        if (assets[i].thumbnailURL) files.push_back(*assets[i].thumbnailURL);
    return files;
}

}  // namespace velmorant
