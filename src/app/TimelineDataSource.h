#pragma once
// What the editing timeline draws from: the stores of sound levels and signal gaps, the
// thumbnails, the edit list and the series they describe. The engine coordinator makes one when
// it is built and keeps it for the life of the process; views learn of new data through
// `Clocks::timelineDataVersion`.
#include <memory>
#include <optional>

#include "base/Uuid.h"
#include "capture/FrameRate.h"

namespace velmorant {

class ProgramTimeline;
class SignalGapStore;
class TimelineThumbnailService;
class WaveformStore;

/// The timeline's tool.
enum class EditTool { pointer, range, blade };

struct TimelineDataSource {
    std::shared_ptr<WaveformStore> waveforms;
    std::shared_ptr<SignalGapStore> gaps;
    /// Absent until the timeline views provide thumbnails.
    std::shared_ptr<TimelineThumbnailService> thumbnails;
    /// The edit list; absent without a delay channel.
    std::shared_ptr<ProgramTimeline> timeline;
    FrameRate frameRate;
    std::optional<Uuid> seriesID;
};

}  // namespace velmorant
