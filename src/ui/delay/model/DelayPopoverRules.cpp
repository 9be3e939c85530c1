/*
 * Picks the holding row's help: an absent asset yields the first-frame text, and a kind other than
 * image is worded as a video.
 */
#include "ui/delay/model/DelayPopoverRules.h"

#include "media/MediaKind.h"

namespace velmorant {

std::string DelayPopoverRules::holdingHelp(const std::optional<MediaAsset>& asset) {
    if (!asset) return "No holding slide: viewers see the first frame while the delay builds.";
    return std::string("Holding ") + (asset->kind == MediaKind::image ? "slide" : "video") + ": " + asset->name +
           ". Viewers see it instead of a frozen first frame while the delay builds.";
}

}  // namespace velmorant
