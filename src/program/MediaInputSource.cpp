/*
 * Tells media inputs from other devices by the prefix of their persistent id, and looks up a
 * source's options by the text of its id.
 */
#include "program/MediaInputSource.h"

namespace velmorant {

bool isMediaInput(const CaptureDeviceID& id) { return id.persistentID.starts_with(mediaInputPrefix); }

bool inputOneNeedsSwitcher(bool inputsStartInPreview, bool hasOtherInputs, const std::optional<CaptureDeviceID>& inputOne) {
    return inputsStartInPreview || hasOtherInputs || (inputOne && isMediaInput(*inputOne));
}

std::optional<Uuid> mediaSourceID(const CaptureDeviceID& id) {
    if (!isMediaInput(id)) return std::nullopt;
    // The check above guarantees the prefix, so substr starts within the text; a bare "media:"
    // hands parse an empty view.
    return Uuid::parse(std::string_view(id.persistentID).substr(mediaInputPrefix.size()));
}

MediaInputOptions storedMediaInputOptions(const MediaInputOptionsMap& stored, const Uuid& sourceID) {
    const auto found = stored.find(sourceID.toString());
    return found == stored.end() ? MediaInputOptions{} : found->second;
}

}  // namespace velmorant
