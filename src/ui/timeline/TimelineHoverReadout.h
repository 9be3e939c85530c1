#pragma once
// The footer's one line for the frame under the pointer: when it was recorded, its timecode and
// whether it has aired. Hidden, taking no room, while the pointer is elsewhere. Reads the hover
// frame of the shared interaction; redrawn only when its text changes. The line itself joins
// the footage, Program and the delay's bypass, so the parent hands it in; the readout listens to
// what it is made of. Main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>

#include "base/Connection.h"

namespace velmorant {

class Clocks;
class ReplayActionsModel;
class TimelineInteraction;
struct ProgramState;
struct RecordingState;

class TimelineHoverReadout final : public QLabel {
public:
    /// The line for a hovered frame; none hides the readout.
    using Line = std::function<std::optional<std::string>(std::optional<int64_t> frame)>;

    TimelineHoverReadout(Clocks& clocks, RecordingState& recording, ReplayActionsModel& replay,
                         ProgramState& program, TimelineInteraction& interaction, Line line,
                         QWidget* parent = nullptr);

    /// Reads the model again; the text changes only when the line does.
    void refresh();

private:
    /// Primary under increased contrast, else secondary, in the appearance the readout is in.
    void applyInk();
    TimelineInteraction& interaction_;
    Line line_;
    std::string shown_;
    bool increased_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
