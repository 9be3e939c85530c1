#pragma once
// What the delay channel publishes about itself: an immutable value, replaced whole on the main
// thread whenever one of its parts changes; and what it tells of its edit list and to the
// operator.
#include <cstdint>
#include <optional>
#include <string>

#include "delay/ProgramDelayStatus.h"

namespace velmorant {

struct DelayChannelSnapshot {
    /// The delay engine's status when the channel last changed; none before the first series.
    std::optional<ProgramDelayStatus> status;
    /// Decisions in the current series' edit list.
    int64_t editCount = 0;
    /// The play rate the steering set (1 is normal speed).
    double speed = 1;
    /// The delay is growing toward a longer set length by playing slower.
    bool growing = false;
    /// A lower minimum safety in force for a while (a return to live, a cancelled one).
    std::optional<double> safetyOverrideSeconds;
    /// The delay was stopped together with the last recording and is not started again alone.
    bool stoppedWithCapture = false;

    bool operator==(const DelayChannelSnapshot&) const = default;
};

/// The edit list's figures as the operator is shown them.
struct EditListFigures {
    /// Decisions in the list.
    int64_t editCount = 0;
    /// Frames the list leaves out of what airs.
    int64_t removedFrames = 0;
    bool canUndo = false;
    bool canRedo = false;

    bool operator==(const EditListFigures&) const = default;
};

/// Something about the delayed Program the operator must be told.
struct DelayChannelAlert {
    enum class Severity { info, warning };

    Severity severity = Severity::info;
    std::string title;
    std::string detail;

    bool operator==(const DelayChannelAlert&) const = default;
};

}  // namespace velmorant
