#pragma once
// What the delay controls ask of the model before they change the Program Delay: what a new
// length would do now, whether a raise would freeze Program for viewers, the delay switch's
// questions, the disk a delay takes, the span the edit marks hold and where an edit lands. The
// answers join the delay's mirrors, the clocks, the outputs and the settings, so they are the
// model's to give; a control that reads them takes this instead of the whole model. Main thread
// only.
#include <cstdint>
#include <optional>
#include <string>

#include "app/DelaySwitchRules.h"

namespace velmorant {

struct DelayDiskEstimate;

class DelayQueries {
public:
    /// One sentence on what setting the delay to `to` seconds would do now.
    virtual std::string delayChangePreview(double to) const = 0;
    /// How long viewers would see a frozen frame for a raise to `to`; none when none.
    virtual std::optional<double> delayRaiseFreezeSeconds(double to) const = 0;
    /// The question asked before a raise that freezes Program for `freeze` seconds.
    virtual std::string delayRaiseConfirmationTitle(double freeze) const = 0;
    virtual std::string delayRaiseConfirmationMessage(double freeze, double to) const = 0;
    /// The disk the recording buffer takes for a delay of `seconds`, and whether it fits.
    virtual DelayDiskEstimate delayDiskEstimate(double seconds) const = 0;
    /// The main stream carries the delayed Program: the delay cannot be turned off.
    virtual bool delaySwitchLockedByStream() const = 0;
    /// The delay popover shows the Program Delay (else the replay delay).
    virtual bool delayPopoverIsProgramMode(bool forcesProgram) const = 0;
    /// Turning the delay on would send viewers back in time.
    virtual bool delayOnRewindsViewers() const = 0;
    virtual std::string delayOnMessage() const = 0;
    virtual bool delayOffNeedsConfirmation() const = 0;
    virtual std::string delayOffMessage() const = 0;
    /// The model's values as the delay switch's rules read them, now.
    virtual DelaySwitchRules::Inputs delaySwitchInputs() const = 0;
    /// Seconds of recording that switching off keeping the whole show would delete, while
    /// recording with it on; none below one second.
    virtual std::optional<double> keepWholeShowOffDeletesSeconds() const = 0;
    /// Out − In while In comes before Out.
    virtual std::optional<int64_t> editDurationFrames() const = 0;
    /// The frame edit In and Out mark: the review's frame while reviewing, else Program's.
    virtual std::optional<int64_t> editCursor() const = 0;
    /// Where a cut or edge dropped at `frame` lands: a marker within 3 frames, else the quietest
    /// nearby frame when snapping to pauses is on.
    virtual int64_t snapped(int64_t frame) const = 0;

protected:
    ~DelayQueries() = default;
};

}  // namespace velmorant
