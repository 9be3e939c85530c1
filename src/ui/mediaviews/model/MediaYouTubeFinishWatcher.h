#pragma once
// The Media pane's watch on the model's YouTube import job: it hears of each asset a download
// finishes with, so the pane can select and show it.
#include <functional>
#include <optional>

#include "base/Connection.h"
#include "base/Uuid.h"

namespace velmorant {

struct MediaState;

/// Calls `onFinished` once for each new asset id a YouTube download finishes with; the value
/// present when it is made, a change to none and the same id again call nothing.
class MediaYouTubeFinishWatcher {
public:
    MediaYouTubeFinishWatcher(MediaState& media, std::function<void(const Uuid&)> onFinished);

private:
    std::optional<Uuid> last_;
    std::function<void(const Uuid&)> onFinished_;
    Connection watch_;
};

}  // namespace velmorant
