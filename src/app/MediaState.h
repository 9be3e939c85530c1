#pragma once
// The media mirrors of the model: the Program media player, the media preview and its cue, and
// a YouTube download. The players are read from the media service's snapshot at the status
// tick; the engine coordinator writes the rest. Main thread only.
#include <optional>

#include "app/ModelProperty.h"
#include "app/YouTubeImportJob.h"
#include "base/PublishThrottle.h"
#include "media/MediaCue.h"
#include "media/MediaPlayerStatus.h"
#include "media/MediaStatus.h"

namespace velmorant {

struct ClocksSnapshot;
struct MediaSnapshot;

struct MediaState {
    /// The Program media player and the playlist it plays.
    ModelProperty<MediaStatus> media;
    /// The media preview player.
    ModelProperty<MediaPlayerStatus> mediaPreview;
    /// The media item cued in the media preview; none while the preview is empty.
    ModelProperty<std::optional<MediaCue>> mediaPreviewCue;
    /// A YouTube download in progress.
    ModelProperty<std::optional<YouTubeImportJob>> youTubeImport;

    /// Mirrors the Program media player and the preview player as the media service read them at
    /// `now`; their positions go into `clocks` instead, so a change of position alone writes
    /// nothing. The Program player's throttle is stamped at each change of it written.
    void take(const MediaSnapshot& players, double now, ClocksSnapshot& clocks);

private:
    PublishThrottle programThrottle_{0.5};
};

}  // namespace velmorant
