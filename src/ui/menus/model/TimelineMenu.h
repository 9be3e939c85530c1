#pragma once
// The Timeline menu: the edit tools, a blade at the playhead, zoom, the timeline window and the
// framing while the timeline follows the recording (Up Next or Latest). Pure: model values in,
// MenuSpec out.
#include <optional>
#include <vector>

#include "delay/DelayFigures.h"
#include "timeline/EditTool.h"
#include "ui/menus/model/MenuCommands.h"
#include "ui/menus/model/MenuSpec.h"

namespace velmorant {

struct TimelineMenuInputs {
    bool replayMode = false;
    bool delayOn = false;
    EditTool tool = EditTool::pointer;
    bool upNextAvailable = false;
    /// The stored framing preference.
    TimelineFraming framing = TimelineFraming::upNext;
    bool followsLive = true;
    double zoomSeconds = 60;
    /// Frames the Up Next framing spans now; none when Program or live is unknown.
    std::optional<int64_t> upNextFrames;
    /// Seconds per frame of the footage (1/30 for a rate that is not a positive number).
    double secondsPerFrame = 1.0 / 30;
};

namespace TimelineMenu {
/// The windows offered, in seconds: 10, 30, 60, 120, 300, 600, 900, 1800.
const std::vector<double>& windowLevels();
/// The level nearest to `seconds` in ratio; on a tie the earlier; none for a zoom that is not a
/// positive finite number.
std::optional<double> nearestLevel(const std::vector<double>& levels, double seconds);
bool upNextActive(const TimelineMenuInputs& in);
/// The checked window: none while Up Next is active or the zoom is not a positive number.
std::optional<double> windowMenuSelection(const TimelineMenuInputs& in);
/// The part of `in` a chosen window is measured against.
TimelineWindowBasis windowBasis(const TimelineMenuInputs& in);
/// A chosen window: while Up Next is active a zoom relative to what it shows, else the zoom
/// itself within 2…1800 s. A window that is not above 0 is ignored.
void setTimelineWindow(const TimelineWindowBasis& basis, double seconds, MenuCommands& commands);
inline void setTimelineWindow(const TimelineMenuInputs& in, double seconds, MenuCommands& commands) {
    setTimelineWindow(windowBasis(in), seconds, commands);
}
/// Posts why Up Next cannot be shown now, read from `commands` when called.
void refuseUpNext(MenuCommands& commands);
/// The window choices, shared by every timeline window picker.
std::vector<MenuItem> windowItems(std::optional<double> selected, const std::function<void(double)>& choose,
                                  const std::string& idPrefix);
MenuSpec derive(const TimelineMenuInputs& in, MenuCommands& commands);
}  // namespace TimelineMenu

}  // namespace velmorant
