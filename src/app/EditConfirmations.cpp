/*
 * Decides whether putting removed frames back needs a question, and words it. putBack first
 * consults asksFirst, then measures the part of the range still ahead of Program and subtracts the
 * frames already cut before it, since Program skips those.
 */
#include "app/EditConfirmations.h"

#include <algorithm>

#include "app/ReplayRules.h"
#include "delay/ProgramTimeline.h"
#include "format/UIFormat.h"

namespace velmorant::EditConfirmations {

double framesPerSecond(const FrameRate& rate) {
    if (!rate.isValid()) return 1;
    return std::max(rate.fps(), 1.0);
}

double removedAheadOfProgramSeconds(const Inputs& inputs, int64_t before) {
    if (!inputs.timeline || !inputs.programFrame) return 0;
    const int64_t first = ReplayRules::offsetFrame(*inputs.programFrame, 1);
    if (first >= before) return 0;
    return double(inputs.timeline->removedFrames(FrameRange{first, before - 1})) / framesPerSecond(inputs.rate);
}

// `upper` is exclusive: with Program at 99 and `upper` at 100 the last frame is already showing,
// so nothing is asked.
bool asksFirst(const Inputs& inputs, int64_t upper) {
    return inputs.programShowsDelay && inputs.programOnAir && inputs.programFrame &&
           ReplayRules::offsetFrame(*inputs.programFrame, 1) < upper;
}

std::optional<UndoConfirmation> putBack(const Inputs& inputs, HalfOpenFrameRange range, UndoConfirmation::Kind kind,
                                        const std::optional<std::string>& reason) {
    // Passing this test also guarantees that programFrame holds a value for the dereference below.
    if (!asksFirst(inputs, range.upperBound)) return std::nullopt;
    const int64_t program = *inputs.programFrame;
    const int64_t start = std::max(range.lowerBound, program + 1);
    const double fps = framesPerSecond(inputs.rate);
    const double seconds = double(range.upperBound - start) / fps;
    // At 50 fps, Program at 1000 and range 1200 to 1300 give 2 seconds of material, 4 seconds
    // away; 100 frames removed in between make it 2.
    const double airsIn =
        std::max(0.0, double(start - program) / fps - removedAheadOfProgramSeconds(inputs, start));
    const std::string what = reason ? "Viewers will see what was removed (" + *reason + ")."
                                    : std::string("Viewers will see what was removed.");
    UndoConfirmation question;
    question.title = "Put " + UIFormat::duration(seconds) + " back on air?";
    question.message = airsIn < 1 ? "It airs now. " + what : "It airs in about " + UIFormat::duration(airsIn) + ". " + what;
    question.kind = std::move(kind);
    return question;
}

}  // namespace velmorant::EditConfirmations
