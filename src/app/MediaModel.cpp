#include "app/MediaModel.h"

#include <algorithm>

#include "program/MediaInputSource.h"
#include "settings/AppSettings.h"

namespace velmorant {

MediaModel::MediaModel(const AppSettings& settings, std::function<void()> refreshSwitcherFromSettings)
    : settings_(settings), refreshSwitcherFromSettings_(std::move(refreshSwitcherFromSettings)) {
    documentChanged_ = mediaDocument.connect([this](const MediaDocument&) {
        assetsByIDCache_.reset();
        const auto& inputs = settings_.switcherInputs();
        const bool playsMedia = std::any_of(inputs.begin(), inputs.end(), [](const SwitcherInputSetting& input) {
            return isMediaInput(input.deviceID);
        });
        if (playsMedia && refreshSwitcherFromSettings_) refreshSwitcherFromSettings_();
    });
}

const std::map<Uuid, MediaAsset>& MediaModel::assetsByID() {
    if (!assetsByIDCache_) {
        assetsByIDCache_.emplace();
        for (const auto& asset : mediaDocument().assets) assetsByIDCache_->emplace(asset.id, asset);
    }
    return *assetsByIDCache_;
}

}  // namespace velmorant
