#pragma once
// A YouTube download in progress, as the model mirrors it.
#include <optional>
#include <string>

#include "base/Uuid.h"

namespace velmorant {

/// A YouTube download in progress.
struct YouTubeImportJob {
    Uuid id;
    std::string url;
    double fraction = 0;
    std::string phase;
    std::optional<std::string> failure;
    bool isLiveStream = false;
    std::optional<Uuid> finishedAssetID;
    bool cuedInPreview = false;
    bool isAdding = false;
    bool asInput = false;
    std::optional<int> inputNumber;

    /// No failure and no finished asset.
    bool isRunning() const { return !failure && !finishedAssetID; }
    /// Running and not in its adding step.
    bool canCancel() const { return isRunning() && !isAdding; }
    bool operator==(const YouTubeImportJob&) const = default;
};

}  // namespace velmorant
