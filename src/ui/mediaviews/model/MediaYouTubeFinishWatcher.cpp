/*
 * Compares the finished id in each new job value with the last one seen, and reports only a change
 * to another id.
 */
#include "ui/mediaviews/model/MediaYouTubeFinishWatcher.h"

#include <utility>

#include "app/MediaState.h"
#include "app/YouTubeImportJob.h"

namespace velmorant {

MediaYouTubeFinishWatcher::MediaYouTubeFinishWatcher(MediaState& media, std::function<void(const Uuid&)> onFinished)
    : onFinished_(std::move(onFinished)) {
    const auto& job = media.youTubeImport();
    last_ = job ? job->finishedAssetID : std::nullopt;
    watch_ = media.youTubeImport.connect([this](const std::optional<YouTubeImportJob>& job) {
        const std::optional<Uuid> finished = job ? job->finishedAssetID : std::nullopt;
        const bool fresh = finished && finished != last_;
        // Stored before the callback runs, so a job change made from inside it compares with the
        // new id.
        last_ = finished;
        if (fresh && onFinished_) onFinished_(*finished);
    });
}

}  // namespace velmorant
