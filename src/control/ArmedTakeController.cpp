/*
 * Follows the model's pending source and keeps one timed wait for it. Both the model's notices and
 * the controller's own cancelling go through `pendingChanged`, which drops the old wait, records
 * the new source and, if there is one, speaks it and schedules `expire`. The generation number
 * ties each wait to the arming that started it.
 */
#include "control/ArmedTakeController.h"

#include <algorithm>
#include <cmath>

#include "control/DeckSpeech.h"
#include "format/UIFormat.h"
#include "program/ProgramSourceName.h"

namespace velmorant {

namespace {
ArmedTakeController* currentController = nullptr;
constexpr const char* cancelledLine = "Take cancelled.";
}  // namespace

ArmedTakeController::ArmedTakeController(Host& host, MainScheduler& scheduler, DeckSpeech& speech,
                                         std::function<double()> now)
    : host_(host), scheduler_(scheduler), speech_(speech), now_(std::move(now)) {
    // A source already pending at this moment is spoken and gets a full wait, as if it had just
    // been armed.
    currentController = this;
    pendingChanged(host_.pendingProgramSource());
}

ArmedTakeController::~ArmedTakeController() {
    // An older controller that ends after a newer one was made must not unregister the newer one.
    if (currentController == this) currentController = nullptr;
}

ArmedTakeController* ArmedTakeController::current() { return currentController; }

void ArmedTakeController::pendingChanged(std::optional<ProgramSource> source) {
    // A repeated notice neither speaks again nor extends the wait. It also makes the calls that
    // follow a clear harmless when the model has already told of it.
    if (source == armed_) return;
    ++generation_;
    wait_.reset();
    armed_ = source;
    armedAt_.reset();
    if (!source) return;
    armedAt_ = now_();
    speech_.say(announcement(*source, host_.viewerDelaySeconds()), false);
    const unsigned generation = generation_;
    const ProgramSource armed = *source;
    wait_ = scheduler_.after(autoCancelSeconds, [this, generation, armed] { expire(generation, armed); });
}

void ArmedTakeController::expire(unsigned generation, ProgramSource source) {
    if (generation != generation_) return;
    // The parameters are copies, so they stay valid even if dropping the wait destroys the
    // callback that is running.
    wait_.reset();
    if (host_.pendingProgramSource() != source) return;
    speech_.say(cancelledLine, false);
    host_.clearPendingProgramSource();
    // The model's change notice normally brings this; a host that does not tell still ends idle.
    pendingChanged(host_.pendingProgramSource());
}

void ArmedTakeController::cancel() {
    speech_.say(cancelledLine, false);
    if (host_.pendingProgramSource()) host_.clearPendingProgramSource();
    pendingChanged(host_.pendingProgramSource());
}

double ArmedTakeController::secondsLeft() const {
    if (!armedAt_) return 0;
    // Armed at 100 and asked at 103.5, this gives 4.5; a late timer gives 0, not a negative time.
    return std::clamp(autoCancelSeconds - (now_() - *armedAt_), 0.0, autoCancelSeconds);
}

std::string ArmedTakeController::announcement(ProgramSource source, double viewerDelaySeconds) {
    const double rounded = std::isfinite(viewerDelaySeconds) ? std::round(viewerDelaySeconds) : 0;
    return programSourceName(source) + " take armed. Bypasses the " + UIFormat::spokenDuration(rounded) +
           " delay. Return confirms, Escape cancels. Cancels in " +
           std::to_string(static_cast<int>(autoCancelSeconds)) + " seconds.";
}

std::string ArmedTakeController::countdownText(double secondsLeft) {
    // Rounding up shows 7.2 s as 8 and reaches 0 only when no time is left.
    const double left = std::isfinite(secondsLeft) ? std::max(0.0, std::ceil(secondsLeft)) : 0;
    return "Cancels in " + UIFormat::clock(static_cast<int64_t>(left));
}

}  // namespace velmorant
