#pragma once
// What the edit history panel shows: the removed total, the newest decisions newest first with
// their texts and Restore ranges, and the count of edits.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/FrameRange.h"
#include "base/Uuid.h"
#include "capture/FrameRate.h"
#include "delay/EditDecision.h"

namespace velmorant {

class Clocks;
class ProgramTimeline;
struct ProgramState;
struct RecordingState;

struct EditHistoryRules {
    static constexpr int maxRows = 6;

    /// What the list reads. `removedIn` answers the program timeline's removed frames in a
    /// closed range; empty without a timeline.
    struct Inputs {
        int64_t removedFrames = 0;
        FrameRate frameRate{1001, 60000};
        std::vector<EditDecision> edits;
        std::optional<int64_t> programFrame;
        std::function<int64_t(FrameRange)> removedIn;

        /// From the delay's status, the recording's rate, Program's frame and the edit list
        /// (none: no edits).
        static Inputs of(const ProgramState& program, const RecordingState& recording, const Clocks& clocks,
                         const ProgramTimeline* timeline);
    };
    struct Row {
        Uuid id;
        std::string time, action, reason;
        /// The whole row for assistive technology: action, time and the reason when there is one.
        std::string accessibleName;
        /// What Restore puts back (the model narrows it to what has not aired); none: no button.
        std::optional<HalfOpenFrameRange> restore;
        std::string restoreAccessibleName;
        bool operator==(const Row&) const = default;
    };
    struct ViewState {
        /// "4.0 s removed".
        std::string removedText;
        std::vector<Row> rows;
        bool operator==(const ViewState&) const = default;
    };

    static ViewState derive(const Inputs& in);
    /// "Blade"; otherwise "Remove", "Restore" or "Replace", a blank and the range's duration.
    static std::string actionText(const EditDecision& edit, const FrameRate& rate);
    /// The reason as shown: a blade's default reason is left out, a ripple delete reads "Removed".
    static std::string displayReason(const EditDecision& edit);
    /// Removed frames in seconds at `rate`, dividing by 1 below one frame per second.
    static double removedSeconds(int64_t removedFrames, const FrameRate& rate);
    /// Whether a removal still has frames after Program that the edit list keeps removed.
    static bool showsRestore(const EditDecision& edit, std::optional<int64_t> programFrame,
                             const std::function<int64_t(FrameRange)>& removedIn);

    /// "0 edits", "1 edit", "2 edits".
    static std::string countText(int64_t count);
};

}  // namespace velmorant
