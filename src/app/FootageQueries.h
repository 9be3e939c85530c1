#pragma once
// What the replay, the clips and the timeline read of the footage they work on: the open
// archive when there is one, else the live recording. The model answers them; a view that needs
// only these takes this instead of the model. Main thread.
#include <cstdint>
#include <memory>
#include <optional>

#include "base/Json.h"
#include "recording/EngineStatus.h"

namespace velmorant {

class TimelineDataSource;

class FootageQueries {
public:
    /// The open archive's status, else the recording's. Seeks and clip rolls count a damaged
    /// archive rate as 1 fps, and date its frames now.
    virtual EngineStatus footage() const = 0;
    virtual std::optional<int64_t> footageLiveFrame() const = 0;
    virtual std::optional<int64_t> footageOldestFrame() const = 0;
    /// With an archive, the date of its newest frame (now when its rate is damaged).
    virtual std::optional<Date> footageLiveDate() const = 0;
    /// The replay's current frame, else the footage's newest frame.
    virtual std::optional<int64_t> replayHead() const = 0;
    /// The footage holds frames of a known series.
    virtual bool hasRecording() const = 0;
    /// What the timeline shows for the footage on screen: the live recording's timeline data,
    /// unless an archive of another series is open.
    virtual std::shared_ptr<TimelineDataSource> footageTimelineData() const = 0;

protected:
    ~FootageQueries() = default;
};

}  // namespace velmorant
