#pragma once
// The Media page's sound picker choices: what Program can show while a sound file plays on it.
#include <vector>

#include <QString>

#include "media/MediaAsset.h"
#include "media/SoundBackground.h"

namespace velmorant {

struct MediaSettingsRules {
    struct Option {
        QString label;
        SoundBackground value;
        bool operator==(const Option&) const = default;
    };
    /// "Black", "The picture already on Program", then one option per still of `assets` that is
    /// not missing, in library order (a divider goes before the stills).
    static std::vector<Option> soundBackgroundOptions(const std::vector<MediaAsset>& assets);
};

}  // namespace velmorant
