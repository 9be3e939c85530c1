#pragma once
// The media mirrors of the model: the Program media player, the media preview and its cue, and
// a YouTube download. The engine coordinator writes them; main thread only.
#include <optional>

#include "app/ModelProperty.h"
#include "app/YouTubeImportJob.h"
#include "media/MediaCue.h"
#include "media/MediaPlayerStatus.h"
#include "media/MediaStatus.h"

namespace velmorant {

struct MediaState {
    /// The Program media player and the playlist it plays.
    ModelProperty<MediaStatus> media;
    /// The media preview player.
    ModelProperty<MediaPlayerStatus> mediaPreview;
    /// The media item cued in the media preview; none while the preview is empty.
    ModelProperty<std::optional<MediaCue>> mediaPreviewCue;
    /// A YouTube download in progress.
    ModelProperty<std::optional<YouTubeImportJob>> youTubeImport;
};

}  // namespace velmorant
