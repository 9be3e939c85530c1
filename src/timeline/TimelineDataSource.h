#pragma once
// What the editing timeline draws from for the recording series held now: its sound peaks, its
// signal gaps, its thumbnail decoder and its edit list. The engine coordinator makes one when it
// is built, shares it with the model and refills it for every new series; the views read it on
// the main thread and learn of new thumbnails through `Clocks::timelineDataVersion`. The stores
// it holds guard themselves.
#include <memory>
#include <optional>
#include <vector>

#include "base/FrameRange.h"
#include "base/Uuid.h"
#include "capture/FrameRate.h"

namespace velmorant {

class ProgramTimeline;
class SignalGapStore;
class TimelineThumbnailService;
class WaveformStore;

class TimelineDataSource {
public:
    /// Four hours of sound peaks.
    static constexpr double waveformCapacitySeconds = 14400;

    /// Empty stores at `frameRate`; no thumbnails, edit list or series yet.
    explicit TimelineDataSource(FrameRate frameRate);
    ~TimelineDataSource();
    TimelineDataSource(const TimelineDataSource&) = delete;
    TimelineDataSource& operator=(const TimelineDataSource&) = delete;

    const std::shared_ptr<WaveformStore> waveforms;
    const std::shared_ptr<SignalGapStore> gaps;
    /// The current series' decoder; absent until the first series.
    std::shared_ptr<TimelineThumbnailService> thumbnails;
    /// The current series' edit list; absent until the first series.
    std::shared_ptr<ProgramTimeline> timeline;
    FrameRate frameRate;
    std::optional<Uuid> seriesID;

    /// The edit list's removed ranges; empty without an edit list.
    std::vector<HalfOpenFrameRange> removed() const;
    /// The edit list's cut points; empty without an edit list.
    std::vector<int64_t> cuts() const;

    /// Takes a new series: its decoder (the previous one is cleared and let go), rate, identity
    /// and edit list; the sound peaks and gaps start again empty at the new rate.
    void refill(std::shared_ptr<TimelineThumbnailService> seriesThumbnails, FrameRate seriesRate, Uuid series,
                std::shared_ptr<ProgramTimeline> seriesTimeline);
};

/// The data the timeline shows for the footage on screen: the live data source without an open
/// archive (`archiveSeries` none), the same one for an archive of the series it holds, and
/// nothing for any other.
std::shared_ptr<TimelineDataSource> footageTimelineData(const std::shared_ptr<TimelineDataSource>& live,
                                                        const std::optional<Uuid>& archiveSeries);

}  // namespace velmorant
