#pragma once
// What the timeline says to assistive technology and under the pointer: the spoken summary of
// the canvas, the wording of the In/Out selection (also the footer's line), the canvas's named
// actions, and the hover readout's line. Pure functions of plain inputs, with readers that copy
// the inputs from the parts of the model they read. Main thread for the readers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/FrameRange.h"
#include "base/Json.h"
#include "capture/FrameRate.h"
#include "delay/DelayFigures.h"
#include "ui/timeline/model/TimelineFraming.h"

namespace velmorant {

class Clocks;
class DelayEditsModel;
class FootageQueries;
class ProgramStatusQueries;
class ReplayActionsModel;
struct DeckSectionState;
struct RecordingState;
struct TimelineViewport;

namespace TimelineSelectionText {
struct Inputs {
    bool replayFocus = false;
    std::optional<int64_t> inPoint, outPoint;
    /// `editOut` is exclusive.
    std::optional<int64_t> editIn, editOut;
    FrameRate frameRate{1001, 60000};

    /// The sidebar's focus, the replay's and the edit's points, and the footage's rate.
    static Inputs of(const DeckSectionState& deck, const ReplayActionsModel& replay, const DelayEditsModel& edits,
                     const FootageQueries& footage);
};
struct Parts {
    std::optional<std::string> inText, outText;
    double seconds = 0;
    bool hasDuration = false;
    bool operator==(const Parts&) const = default;
};
/// The replay points in Vazaro focus (none without frames), the edit points otherwise (none
/// while neither is set).
std::optional<Parts> parts(const Inputs& in, bool hasFrames);
/// "In 01:00:05:12 · Out 01:00:09:00 · Duration 3.6 s"; an unset point shows "—".
std::optional<std::string> text(const Inputs& in, bool hasFrames);
/// "Selection In 01:00:05:12, Out not set".
std::optional<std::string> accessibility(const Inputs& in, bool hasFrames);
}  // namespace TimelineSelectionText

/// What the canvas's spoken summary is made of.
struct TimelineSummaryInputs {
    /// The open archive's name; none without an archive.
    std::optional<std::string> archiveName;
    TimelineFramingMode mode = TimelineFramingMode::latest;
    FrameRange window;
    FrameRate frameRate{1001, 60000};
    std::optional<int64_t> programFrame;
    bool captureActive = false;
    std::optional<int64_t> liveFrame;
    std::optional<DelayBuild> build;
    bool removeBypass = false;
    std::optional<int64_t> playheadFrame;
    std::optional<std::string> selection;
    /// The removed ranges, and those of them made by automatic edits within the window.
    std::vector<HalfOpenFrameRange> removed, automatic;
    /// The rolling buffer drops footage within the next minute.
    bool expiring = false;
    int64_t gapRuns = 0;
    int64_t markerCount = 0;

    /// The window `viewport` frames, spoken with `selection`; the removed ranges and gaps of the
    /// footage's timeline data (none: none); the rest from the footage, the replay's archive and
    /// markers, the clocks, the recording and Program's status.
    static TimelineSummaryInputs of(const TimelineViewport& viewport, const TimelineSelectionText::Inputs& selection,
                                    const FootageQueries& footage, const ReplayActionsModel& replay,
                                    const Clocks& clocks, const RecordingState& recording,
                                    const ProgramStatusQueries& status);
};

/// The clauses joined with ", ".
std::string timelineSummary(const TimelineSummaryInputs& in);

/// The canvas's named actions for assistive technology.
enum class TimelineAction { setIn, setOut, goTo, nextMarker, previousMarker, latestFraming, bladeAtPlayhead,
                            removeSelection };
struct TimelineActionItem {
    TimelineAction action;
    std::string name;
    bool operator==(const TimelineActionItem&) const = default;
};
/// In order; "Latest Framing" only away from Latest, the blade and removal only in Edit focus,
/// the removal only with an edit duration.
std::vector<TimelineActionItem> timelineActions(bool replayFocus, TimelineFramingMode mode, bool hasEditDuration);

/// The hover readout's text for `frame` recorded at `date`: "HH:mm:ss.S", two spaces, the
/// timecode, then " · aired" or " · not aired yet" while Program is known and no archive is open
/// (no "not aired yet" while Program shows the live input past the delay).
std::string timelineHoverLine(int64_t frame, Date date, const FrameRate& fr, bool archiveOpen,
                              std::optional<int64_t> programFrame, bool removeBypass);
/// The readout for `frame` of the footage, the replay's archive, Program's frame and Program's
/// status; none without a series start.
std::optional<std::string> timelineHoverLine(const FootageQueries& footage, const ReplayActionsModel& replay,
                                             const Clocks& clocks, const ProgramStatusQueries& status,
                                             std::optional<int64_t> frame);

}  // namespace velmorant
