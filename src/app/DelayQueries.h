#pragma once
// What the delay controls ask of the model before they change the Program Delay: what a new
// length would do now, and whether a raise would freeze Program for viewers. The answers join
// the delay's mirrors, the clocks, the outputs and the settings, so they are the model's to
// give; a control that reads them takes this instead of the whole model. Main thread only.
#include <optional>
#include <string>

namespace velmorant {

class DelayQueries {
public:
    /// One sentence on what setting the delay to `to` seconds would do now.
    virtual std::string delayChangePreview(double to) const = 0;
    /// How long viewers would see a frozen frame for a raise to `to`; none when none.
    virtual std::optional<double> delayRaiseFreezeSeconds(double to) const = 0;
    /// The question asked before a raise that freezes Program for `freeze` seconds.
    virtual std::string delayRaiseConfirmationTitle(double freeze) const = 0;
    virtual std::string delayRaiseConfirmationMessage(double freeze, double to) const = 0;

protected:
    ~DelayQueries() = default;
};

}  // namespace velmorant
