#pragma once
// The questions asked before undo, redo or a restoration puts removed material back into the
// delayed Program while Program is on air: how much comes back and how soon it airs.
#include <cstdint>
#include <optional>
#include <string>

#include "app/InterfaceRecords.h"
#include "base/FrameRange.h"
#include "capture/FrameRate.h"

namespace velmorant {
class ProgramTimeline;
}

namespace velmorant::EditConfirmations {

/// What decides whether a put-back asks first.
struct Inputs {
    /// Program shows the edited delay.
    bool programShowsDelay = false;
    /// Something carries Program to viewers.
    bool programOnAir = false;
    std::optional<int64_t> programFrame;
    FrameRate rate;
    /// The engines' edit list; none: nothing counts as removed.
    const ProgramTimeline* timeline = nullptr;
};

/// Frames per second to count with: the rate's, at least 1; 1 for a rate with a field that is
/// not positive.
double framesPerSecond(const FrameRate& rate);
/// Seconds already removed between the frame after Program and the frame before `before`.
double removedAheadOfProgramSeconds(const Inputs& inputs, int64_t before);
/// Putting back frames that end at `upper` needs a question: Program shows the delay on air and
/// has not reached the last of them.
bool asksFirst(const Inputs& inputs, int64_t upper);
/// The question for putting `range` back (only its part ahead of Program counts), or none when
/// none is needed. With `reason` the message names what was removed.
std::optional<UndoConfirmation> putBack(const Inputs& inputs, HalfOpenFrameRange range, UndoConfirmation::Kind kind,
                                        const std::optional<std::string>& reason = std::nullopt);

inline constexpr const char* restoreReason = "Restored";

}  // namespace velmorant::EditConfirmations
