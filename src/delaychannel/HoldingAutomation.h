#pragma once
// The holding slide while the delay builds: when a delay starts building (with capture, or again
// mid-show after a safety hold or with Program on air), the media library's Holding playlist
// goes on Program in place of the frozen first frame, and the delay is cued to take over once
// it is ready. A build that follows the operator's own hold or emergency within two seconds, or
// comes during the settling after Clear Emergency, is left to the operator. The automation
// never replaces Input, Vazaro or Media on Program.
//
// Owned by the delay channel, which reports every state of its current delay engine; what it
// reads and does elsewhere in the show goes through a `HoldingShow`. Main thread only.
#include <memory>
#include <optional>

#include "base/Json.h"
#include "delay/ProgramDelayState.h"

namespace velmorant {

class HoldingShow;

class HoldingAutomation {
public:
    explicit HoldingAutomation(std::shared_ptr<HoldingShow> show);
    ~HoldingAutomation();
    HoldingAutomation(const HoldingAutomation&) = delete;
    HoldingAutomation& operator=(const HoldingAutomation&) = delete;

    /// The delay engine reported `next` at `now`.
    void delayStateChanged(const ProgramDelayState& next, Date now);
    /// Forgets the last state and the end of the last operator hold, as for a new delay channel.
    void reset();

    /// Seconds after an operator hold or emergency ends during which a rebuild is left alone.
    static constexpr double operatorHoldGraceSeconds = 2;

private:
    void holdIfWanted(bool captureStart);

    std::shared_ptr<HoldingShow> show_;
    ProgramDelayState last_ = ProgramDelayState::off();
    std::optional<Date> operatorHoldEndedAt_;
};

}  // namespace velmorant
