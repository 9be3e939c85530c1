#pragma once
// Which window of recorded frames the timeline shows: Up Next around Program, Latest at the
// newest frame, or the window the operator took over; and the mapping between frames and
// points. Pure functions of what the framing reads at the moment of the call; main thread.
#include <cstdint>
#include <optional>

#include "base/FrameRange.h"
#include "capture/FrameRate.h"
#include "ui/timeline/model/TimelineFraming.h"

namespace velmorant {

class Clocks;
class DelayEditsModel;
class FootageQueries;
class ProgramStatusQueries;
class ReplayActionsModel;
class TimelineInteraction;

/// What the framing reads of the model and of the interaction state.
struct TimelineFramingInputs {
    bool followsLive = true;
    double zoomSeconds = 60;
    int64_t rightEdge = 0;
    /// The open archive's frames; none without an archive.
    std::optional<FrameRange> archiveRange;
    bool upNextAvailable = false;
    bool delayBuilding = false;
    FrameRate frameRate{1001, 60000};
    /// Newest and oldest frames of the footage (the archive's, else the live buffer's).
    std::optional<int64_t> liveFrame, oldestFrame;
    std::optional<int64_t> programFrame;
    /// Frames readable now.
    std::optional<FrameRange> availableRange;
    bool customTracksLive = false;
    std::optional<int64_t> archiveRightEdge;

    /// Read from the timeline fields of `edits`, the open archive of `replay`, the clocks, the
    /// footage, Program's status (Up Next and the delay's build) and `interaction` (none: its
    /// initial values).
    static TimelineFramingInputs of(const DelayEditsModel& edits, const ReplayActionsModel& replay,
                                    const Clocks& clocks, const FootageQueries& footage,
                                    const ProgramStatusQueries& status, const TimelineInteraction* interaction);
    /// The same, for a caller that holds the whole model (each part is one of the model's).
    template <class Model>
    static TimelineFramingInputs of(const Model& model, const TimelineInteraction* interaction) {
        return of(model.delayEditsModel, model.replayModel, model.clocks, model, model, interaction);
    }
};

struct TimelineViewport {
    TimelineFramingMode mode = TimelineFramingMode::latest;
    /// Inclusive; its upper bound may lie past the newest frame.
    FrameRange window;

    static TimelineFramingMode modeOf(const TimelineFramingInputs& in, TimelineFraming preference);
    /// Program a lead-in from the left edge and everything not yet aired up to a little past
    /// live; none unless Up Next is available, no archive is open and Program and live are known.
    static std::optional<FrameRange> upNextRange(const TimelineFramingInputs& in);
    static TimelineViewport of(const TimelineFramingInputs& in, TimelineFraming preference);

    /// Frames per second of `rate`, 30 when it is not a positive number (a field of 0).
    static double framesPerSecond(const FrameRate& rate);
    /// Seconds per frame of `rate`, 1/30 when it is not a positive number.
    static double secondsPerFrame(const FrameRate& rate);

    bool operator==(const TimelineViewport&) const = default;
};

/// Frames to points and back, with a column of lane labels at the left.
struct TimelineGeom {
    double labelWidth = 28;
    int64_t leftFrame = 0;
    double pxPerFrame = 1;

    double x(int64_t frame) const;
    /// The frame under `x`, rounded half away from zero; `leftFrame` when the scale is not a
    /// positive number.
    int64_t frame(double x) const;
};

}  // namespace velmorant
