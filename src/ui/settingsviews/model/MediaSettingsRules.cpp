/*
 * Lists the sound picker's choices, two fixed ones followed by the usable pictures of the library.
 */
#include "ui/settingsviews/model/MediaSettingsRules.h"

namespace velmorant {

std::vector<MediaSettingsRules::Option> MediaSettingsRules::soundBackgroundOptions(
    const std::vector<MediaAsset>& assets) {
    // These two stay at indexes 0 and 1 even when `assets` is empty.
    std::vector<Option> options{{QStringLiteral("Black"), SoundBackground::black()},
                                {QStringLiteral("The picture already on Program"), SoundBackground::lastPicture()}};
    for (const MediaAsset& asset : assets)
        if (asset.kind == MediaKind::image && !asset.missing)
            options.push_back({QString::fromStdString(asset.name), SoundBackground::picture(asset.id)});
    return options;
}

}  // namespace velmorant
