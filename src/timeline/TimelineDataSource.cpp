#include "timeline/TimelineDataSource.h"

#include "delay/ProgramTimeline.h"
#include "media/WaveformStore.h"
#include "recording/SignalGapStore.h"
#include "timeline/TimelineThumbnailService.h"

namespace velmorant {

TimelineDataSource::TimelineDataSource(FrameRate frameRate)
    : waveforms(std::make_shared<WaveformStore>(frameRate, waveformCapacitySeconds)),
      gaps(std::make_shared<SignalGapStore>()),
      frameRate(frameRate) {}

TimelineDataSource::~TimelineDataSource() = default;

std::vector<HalfOpenFrameRange> TimelineDataSource::removed() const {
    return timeline ? timeline->removedRanges() : std::vector<HalfOpenFrameRange>{};
}

std::vector<int64_t> TimelineDataSource::cuts() const {
    return timeline ? timeline->cutPoints() : std::vector<int64_t>{};
}

void TimelineDataSource::refill(std::shared_ptr<TimelineThumbnailService> seriesThumbnails, FrameRate seriesRate,
                                Uuid series, std::shared_ptr<ProgramTimeline> seriesTimeline) {
    if (thumbnails) thumbnails->clear();
    thumbnails = std::move(seriesThumbnails);
    frameRate = seriesRate;
    seriesID = series;
    timeline = std::move(seriesTimeline);
    waveforms->reset(seriesRate);
    gaps->reset();
}

std::shared_ptr<TimelineDataSource> footageTimelineData(const std::shared_ptr<TimelineDataSource>& live,
                                                        const std::optional<Uuid>& archiveSeries) {
    if (!archiveSeries) return live;
    if (!live || live->seriesID != archiveSeries) return nullptr;
    return live;
}

}  // namespace velmorant
