/*
 * Brings the holding media onto Program when the delay begins to wait for frames.
 * delayStateChanged compares each state it is given with the one before, so changes have to be
 * reported in order, and holdIfWanted then asks the HoldingShow whether and what to play. Nothing
 * here takes Holding off Program again; at most the delay is cued to follow it.
 */
#include "delaychannel/HoldingAutomation.h"

#include <string>

#include "delaychannel/HoldingShow.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

HoldingAutomation::HoldingAutomation(std::shared_ptr<HoldingShow> show) : show_(std::move(show)) {}

HoldingAutomation::~HoldingAutomation() = default;

// With the last state back at off, the next wait for frames counts as a capture start.
void HoldingAutomation::reset() {
    last_ = ProgramDelayState::off();
    operatorHoldEndedAt_.reset();
}

void HoldingAutomation::delayStateChanged(const ProgramDelayState& next, Date now) {
    const ProgramDelayState old = last_;
    // Stored before the early return below, so states that lead to no action still count as the
    // previous one.
    last_ = next;
    // An operator hold or emergency ends when the delay leaves it.
    const bool operatorHold = old == ProgramDelayState::hold(HoldReason::operatorPause) ||
                              old == ProgramDelayState::hold(HoldReason::emergency);
    // A repeated report of the same hold does not restart the grace time, but going from the
    // operator's pause to an emergency does.
    if (operatorHold && next != old) operatorHoldEndedAt_ = now;
    const bool recent = operatorHoldEndedAt_ &&
                        now < *operatorHoldEndedAt_ + std::chrono::duration_cast<Date::duration>(
                                                          std::chrono::duration<double>(operatorHoldGraceSeconds));
    // Coming from off is a start; coming from on air or a safety hold means the delay ran short. A
    // wait that follows an operator hold directly, or repeats, does nothing.
    if (next != ProgramDelayState::hold(HoldReason::waitingForFrames)) return;
    if (old == ProgramDelayState::off()) {
        holdIfWanted(true);
    } else if (old == ProgramDelayState::hold(HoldReason::safety) || old == ProgramDelayState::onAir()) {
        if (!recent && !show_->settlingBuild()) holdIfWanted(false);
    }
}

void HoldingAutomation::holdIfWanted(bool captureStart) {
    HoldingShow& show = *show_;
    if (!show.holdingEnabled()) return;
    const bool cues = show.cuesDelay();
    const char* cued = cues ? "; Delay cued for when it is ready" : "";

    // Tested ahead of programOnDelay, so the cue is made without depending on it and the playing
    // media is not started again.
    if (captureStart && show.holdingOnAir()) {
        if (cues) show.cueDelay();
        AppLog::shared().notice(LogCategory::ui, [&] {
            return std::string("Holding: already on Program as the delay builds") + cued;
        });
        return;
    }
    // A Program that shows something other than the delay is left as it is.
    if (!show.programOnDelay()) return;
    const std::optional<HoldingShow::Playlist> playlist = show.holdingPlaylist();
    if (!playlist) return;
    if (playlist->empty) {
        // Nothing is missing: nothing was chosen, and the first frame stands in.
        show.noSlideChosen();
        AppLog::shared().notice(LogCategory::ui, [] {
            return std::string("Holding: no holding slide chosen; Delay stays on Program");
        });
        return;
    }
    if (!playlist->firstPlayable) {
        show.slideMissing(playlist->slideName);
        AppLog::shared().warning(LogCategory::ui, [] {
            return std::string("Holding: nothing playable in Holding; Delay stays on Program");
        });
        return;
    }
    // The cue follows only a successful start, so a refused one leaves no delay cued.
    if (!show.playOnProgram(*playlist->firstPlayable)) return;
    if (cues) show.cueDelay();
    AppLog::shared().notice(LogCategory::ui, [&] { return std::string("Holding: delay building, Holding on Program") + cued; });
}

}  // namespace velmorant
