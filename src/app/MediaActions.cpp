#include "app/MediaActions.h"

namespace velmorant::MediaActions {

std::optional<std::string> removalBlockReason(const std::set<Uuid>& assetIDs, const OnAirMedia& onAir,
                                              const std::map<Uuid, MediaAsset>& assets) {
    const MediaPlayerStatus& player = onAir.player;
    if (onAir.programSource == ProgramSource::media && player.assetID && assetIDs.count(*player.assetID)) {
        std::string name = player.assetName;
        if (name.empty()) {
            const auto known = assets.find(*player.assetID);
            name = known != assets.end() ? known->second.name : "This item";
        }
        return name + " is on Program. Take another source to Program first.";
    }
    if (onAir.previewCue && assetIDs.count(onAir.previewCue->assetID))
        return onAir.previewCue->name + " is cued in Preview. Clear Preview (Esc) first.";
    return std::nullopt;
}

std::string removalRefusalTitle(const std::set<Uuid>& blocked, const std::map<Uuid, MediaAsset>& assets) {
    if (blocked.size() != 1) return "Can't remove " + std::to_string(blocked.size()) + " items";
    const auto known = assets.find(*blocked.begin());
    return "Can't remove " + (known != assets.end() ? known->second.name : std::string("that item"));
}

RelinkQuestion relinkQuestion(size_t others, const std::string& folderName) {
    const bool one = others == 1;
    return {"Relink " + std::to_string(others) + " more missing item" + (one ? "" : "s") + "?",
            std::string(one ? "A file" : "Files") + " with the same name" + (one ? " is" : "s are") + " in \u201C" +
                folderName + "\u201D."};
}

std::string relinkShortTitle(int found, size_t asked) {
    return "Relinked " + std::to_string(found) + " of " + std::to_string(asked);
}

std::string relinkShortDetail(const std::string& folderName) {
    return "The others weren't found in \u201C" + folderName + "\u201D.";
}

}  // namespace velmorant::MediaActions
