#include "app/HoldingMedia.h"

namespace velmorant::HoldingMedia {

std::optional<std::string> mediaThenDescription(const ThenInputs& in) {
    const MediaStatus& media = in.media;
    const MediaPlayerStatus& player = media.player;
    if (in.programSource != ProgramSource::media || !player.assetID || player.ended) return std::nullopt;
    if (in.delayBuilding && in.delayCued) return "Then: Delay, when it is ready";
    if (media.itemLoops) return "Then: plays again";
    if (media.autoAdvances) {
        if (media.itemCount <= 1) return "Then: plays again";
        if (!player.itemIndex || *player.itemIndex + 1 < media.itemCount) return "Then: next item";
        return "Then: back to item 1";
    }
    if (media.hasNextItem) return "Then: holds until Next";
    if (media.endAction == PlaylistEndAction::backToDelay)
        return std::string("Then: back to ") + (in.normalSource == ProgramSource::editedDelay ? "Delay" : "Input");
    return "Then: hold last frame";
}

std::string missingTitle(const std::string& firstAssetName) {
    return "Holding slide unavailable: " + firstAssetName + " is missing.";
}

}  // namespace velmorant::HoldingMedia
