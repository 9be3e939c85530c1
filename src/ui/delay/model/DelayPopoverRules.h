#pragma once
// The delay popover's texts that depend on plain values only.
#include <optional>
#include <string>

#include "media/MediaAsset.h"

namespace velmorant {

struct DelayPopoverRules {
    /// The holding row's help for the first asset of the Holding playlist.
    static std::string holdingHelp(const std::optional<MediaAsset>& asset);
};

}  // namespace velmorant
