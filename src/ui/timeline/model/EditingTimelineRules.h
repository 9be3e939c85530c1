#pragma once
// Which of the editing timeline's audio lanes carry no sound, from the model's recording and
// meters: none while an archive shows, nothing is captured or no timeline data is at hand.
#include <array>

namespace velmorant {

class Meters;
class ReplayActionsModel;
struct RecordingState;

struct EditingTimelineRules {
    struct SilentInputs {
        bool isArchive = false;
        bool captureActive = false;
        bool hasTimelineData = false;
        int signalChannels = 0, channels = 0;
        static SilentInputs of(const ReplayActionsModel& replay, const RecordingState& recording,
                               bool hasTimelineData, const Meters& meters);
    };
    /// A1 and A2: whether each carries no sound.
    static std::array<bool, 2> silentLanes(const SilentInputs& in);
};

}  // namespace velmorant
