#pragma once
// The Program bus chips' rules, pure: from the model's values copied at one moment (`BusInputs`)
// to what each chip shows (`BusButtonModel`): its title, whether its source is on Program and on
// air, in Preview, armed, cued or still building, and a help text that says what a click does now.
#include <array>
#include <optional>
#include <string>

#include "delay/DelayFigures.h"
#include "program/ProgramSource.h"

namespace velmorant {

/// The model's values the chips read, copied at one moment.
struct BusInputs {
    ProgramSource program = ProgramSource::editedDelay;
    bool onAir = false;
    bool switcherPreviewOnMonitor = false;
    ProgramSource previewSource = ProgramSource::editedDelay;
    /// The name of the media cued in Preview, when there is a cue.
    std::optional<std::string> cueName;
    bool mediaPreviewIsOnProgram = false;
    std::optional<ProgramSource> pending;
    bool building = false;
    bool delayCued = false;
    bool delayEnabled = false;
    /// `programSourceUnavailableReason` of each source, in `ProgramSource` order.
    std::array<std::optional<std::string>, 4> reasons;
    bool operator==(const BusInputs&) const = default;

    const std::optional<std::string>& reason(ProgramSource source) const { return reasons[size_t(source)]; }
};

struct BusButtonModel {
    std::string title;
    bool onProgram = false;
    bool onAir = false;
    bool isPreview = false;
    bool isArmed = false;
    bool isCued = false;
    bool isBuilding = false;
    bool isEnabled = true;
    std::string help;
    bool operator==(const BusButtonModel&) const = default;

    static BusButtonModel of(const BusInputs& inputs, ProgramSource source);
    /// The help rules, first that applies.
    static std::string helpFor(const BusInputs& inputs, ProgramSource source, bool building, bool cued);
    /// "Delay", "Input", "Vazaro", "Media".
    static std::string titleOf(ProgramSource source);

    /// The parts of the spoken value joined with ", "; `remaining` is the spoken remaining time.
    std::string accessibilityValue(const std::optional<std::string>& remaining) const;
    /// The symbol the chip shows, if any.
    std::optional<std::string> symbol(bool differentiateWithoutColor) const;
    /// Remaining build seconds (target less built, never below 0, rounded up); none when the chip
    /// is not building or there is no build.
    std::optional<double> remainingSeconds(const std::optional<DelayBuild>& build) const;
    /// The help text with the remaining-time suffix, and the value with the spoken remaining time.
    std::string fullHelp(const std::optional<DelayBuild>& build) const;
    std::string fullValue(const std::optional<DelayBuild>& build) const;
};

}  // namespace velmorant
