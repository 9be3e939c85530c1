#include "app/MediaInputActions.h"

#include <algorithm>

namespace velmorant {

namespace {
/// 0 for a value that is negative or not a number.
double zeroUnlessPositive(double value) { return value >= 0 ? value : 0; }
}  // namespace

std::optional<Uuid> mediaInputSourceID(const std::vector<SwitcherInputState>& inputs, const Uuid& inputID) {
    const auto input = std::find_if(inputs.begin(), inputs.end(),
                                    [&](const SwitcherInputState& candidate) { return candidate.id == inputID; });
    if (input == inputs.end()) return std::nullopt;
    return mediaSourceID(input->deviceID);
}

std::optional<MediaInputOptions> mediaInputOptions(const std::optional<Uuid>& source,
                                                   const MediaInputOptionsMap& stored) {
    if (!source) return std::nullopt;
    return storedMediaInputOptions(stored, *source);
}

bool mediaInputLoops(const std::optional<Uuid>& source, const MediaInputOptionsMap& stored,
                     const std::vector<MediaPlaylist>& playlists) {
    if (!source) return false;
    const auto playlist = std::find_if(playlists.begin(), playlists.end(),
                                       [&](const MediaPlaylist& candidate) { return candidate.id == *source; });
    return mediaInputLoops(storedMediaInputOptions(stored, *source),
                           playlist == playlists.end() ? std::nullopt : std::optional(playlist->loopAll));
}

std::optional<MediaInputOptionsMap> mediaInputOptionsChanged(const std::optional<Uuid>& source,
                                                             MediaInputOptionsMap stored,
                                                             const std::function<void(MediaInputOptions&)>& change) {
    if (!source) return std::nullopt;
    MediaInputOptions options = storedMediaInputOptions(stored, *source);
    change(options);
    stored[source->toString()] = options;
    return stored;
}

double mediaStepTarget(double position, double seconds, double duration) {
    // A target that is not a number (an infinite step against an infinite position) counts as 0.
    return std::min(zeroUnlessPositive(duration), zeroUnlessPositive(position + seconds));
}

bool switcherMediaIsOnPreviewMonitor(bool switcherPreviewOnMonitor, const std::optional<SwitcherMediaCue>& cue,
                                     const std::optional<Uuid>& previewID) {
    return switcherPreviewOnMonitor && cue && previewID == cue->inputID && !cue->isImage;
}

}  // namespace velmorant
