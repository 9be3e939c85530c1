#pragma once
// The help of the button that opens the Recording settings when the recording drive lacks room
// for the delay, shared by the delay popover's disk note and the settings' delay drive rows.
#include <string>

namespace velmorant {

struct DelayDiskEstimateNoteRules {
    /// While recording runs the drive cannot change, so the help says to free up space instead.
    static std::string buttonHelp(bool captureActive);
};

}  // namespace velmorant
