/*
 * Turns one BusInputs record into a chip's flags and help text, then renders those flags as a
 * spoken value, a symbol and a countdown. The flags are settled before the help, because helpFor
 * takes the building and cued results as arguments. Build progress stays out of the model: the
 * caller passes a DelayBuild to fullHelp and fullValue, which append the remaining time to texts
 * that otherwise stay the same.
 */
#include "ui/delay/model/BusButtonModel.h"

#include <algorithm>
#include <cmath>

#include "format/UIFormat.h"
#include "program/ProgramSourceName.h"

namespace velmorant {

std::string BusButtonModel::titleOf(ProgramSource source) { return programSourceName(source); }

BusButtonModel BusButtonModel::of(const BusInputs& in, ProgramSource source) {
    BusButtonModel m;
    m.title = titleOf(source);
    m.onProgram = in.program == source;
    m.onAir = in.onAir;
    // A cue marks the Media chip as in Preview even while Media is also on Program. Without one, a
    // chip on Program is not in Preview, and the switcher's preview on the monitor clears the mark
    // too.
    if (source == ProgramSource::media && in.cueName)
        m.isPreview = true;
    else
        m.isPreview = !in.switcherPreviewOnMonitor && in.previewSource == source && !m.onProgram;
    m.isArmed = in.pending == source;
    // The other chips keep both flags false. A cue counts only while the delay is building and not
    // yet on Program, so isCued implies isBuilding.
    if (source == ProgramSource::editedDelay) {
        m.isBuilding = in.building;
        m.isCued = m.isBuilding && in.program != ProgramSource::editedDelay && in.delayCued;
    }
    m.isEnabled = !in.reason(source).has_value();
    m.help = helpFor(in, source, m.isBuilding, m.isCued);
    return m;
}

// The early returns rank the rules: a chip on Program never reaches the armed or click texts, and
// an unavailable source shows its reason even when it is armed.
std::string BusButtonModel::helpFor(const BusInputs& in, ProgramSource source, bool building, bool cued) {
    const std::string name = titleOf(source);
    const auto& reason = in.reason(source);
    const bool onProgram = in.program == source;
    const bool media = source == ProgramSource::media;
    if (onProgram && reason) return name + " is on Program but has stopped. " + *reason + " Or choose another source.";
    if (onProgram && media && in.cueName && !in.mediaPreviewIsOnProgram)
        return "Media is on Program. " + *in.cueName + " is in Preview; Take (T) puts it on Program in its place.";
    if (onProgram) return name + " is on Program.";
    // Must stay ahead of the plain reason below, which would hide that the cued media can still be
    // taken although the program player has nothing loaded.
    if (media && in.cueName && in.reason(ProgramSource::media))
        return "Media. " + *in.cueName +
               " is in Preview; Take (T) puts it on Program. This chip cuts the program player straight to Program, "
               "and it has nothing loaded.";
    if (reason) return name + ". " + *reason;
    if (in.pending == source) return name + " is armed. Press Return to take it, Esc to cancel.";
    switch (source) {
        case ProgramSource::live: return "Input: the camera or feed with no delay. Asks first while the delay is running.";
        case ProgramSource::replay: return "Vazaro: the replay deck, with no delay. Asks first while the delay is running.";
        case ProgramSource::media:
            if (!in.cueName) return "Media: the cued playlist or holding media.";
            return "Media: cuts the program player's playlist straight to Program. " + *in.cueName +
                   " is in Preview; Take (T) puts it on Program.";
        case ProgramSource::editedDelay:
            if (cued) return "Cancel Cue. Delay will not take Program when it is ready.";
            if (building) return "Cue Delay. Delay takes Program as soon as the delay is ready.";
            return "Delay: Program with the delay and your edits.";
    }
    return "";
}

std::string BusButtonModel::accessibilityValue(const std::optional<std::string>& remaining) const {
    std::vector<std::string> parts;
    if (onProgram) parts.push_back(onAir ? "On Program, on air" : "On Program");
    if (isPreview) parts.push_back("In preview");
    if (isArmed) parts.push_back("Armed");
    if (remaining) parts.push_back((isCued ? "Cued, starts in " : "Building, ready in ") + *remaining);
    // A disabled chip in Preview gets no "Unavailable", as with media that is cued while the
    // program player is empty.
    if (!isEnabled) {
        if (onProgram)
            parts.push_back("Stopped");
        else if (!isPreview)
            parts.push_back("Unavailable");
    }
    std::string value;
    for (const std::string& part : parts) value += (value.empty() ? "" : ", ") + part;
    return value;
}

// The first match wins. Cued is tested before building because a cued chip is also building. The
// on-Program and Preview symbols appear only when colour must not be the sole sign.
std::optional<std::string> BusButtonModel::symbol(bool differentiateWithoutColor) const {
    if (isArmed) return "exclamationmark.triangle.fill";
    if (onProgram && differentiateWithoutColor) return onAir ? "dot.radiowaves.left.and.right" : "checkmark";
    if (isCued) return "timer";
    if (isBuilding) return "hourglass";
    if (isPreview && differentiateWithoutColor) return "eye";
    return std::nullopt;
}

std::optional<double> BusButtonModel::remainingSeconds(const std::optional<DelayBuild>& build) const {
    if (!isBuilding || !build) return std::nullopt;
    const double left = build->target - build->built;
    // A build figure that is not a number says nothing about the time left.
    if (!std::isfinite(left)) return std::nullopt;
    // Rounding up keeps the countdown above 0 until the target is reached: target 30 with 12.4
    // built leaves 17.6 and gives 18, while 31 built gives 0.
    return std::ceil(std::max(0.0, left));
}

std::string BusButtonModel::fullHelp(const std::optional<DelayBuild>& build) const {
    if (const auto left = remainingSeconds(build)) return help + " Ready in " + UIFormat::delay(*left) + ".";
    return help;
}

std::string BusButtonModel::fullValue(const std::optional<DelayBuild>& build) const {
    std::optional<std::string> spoken;
    if (const auto left = remainingSeconds(build)) spoken = UIFormat::spokenDuration(*left);
    return accessibilityValue(spoken);
}

}  // namespace velmorant
