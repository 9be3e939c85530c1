/*
 * Composes the sentences and menu entries for switching from values passed in; nothing here keeps
 * state or acts on the model. Source names pass through StageTexts::word, and shortcuts through
 * shortcutText, so the texts share one wording. The replay menu also decides which entry is
 * checked and whether a choice changes anything.
 */
#include "ui/switching/model/StageTexts.h"

#include <algorithm>
#include <cmath>

#include "program/ProgramSourceName.h"
#include "format/UIFormat.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant {

namespace StageTexts {

std::string word(ProgramSource source) { return programSourceName(source); }

namespace {
std::string numbered(const SwitcherInputState& input) { return std::to_string(input.number) + " " + input.name; }

}  // namespace

// The order of the cases matters: waiting for capture wins over a running build, and cueing wins
// over putting Delay back. The last sentence serves whatever remains, including a missing build.
std::string backHelp(const BackHelpInputs& in) {
    const std::string keys = " (" + shortcutText("Ctrl+L") + ").";
    const std::string title = in.backCuesDelay ? "Cue Delay" : "Back to " + word(in.normalSource);
    std::string remaining;
    if (in.build) {
        const double left = in.build->target - in.build->built;
        // Rounds up, so a wait of 0.2 s does not read as zero: target 30 and built 12.4 leave
        // 17.6, shown as 18. An overfull build or a figure that is not finite counts as 0. The
        // text stays empty without a build, and both sentences that use it check for one.
        remaining = UIFormat::delay(std::isfinite(left) ? std::ceil(std::max(0.0, left)) : 0);
    }
    if (in.backWaitsForCapture)
        return title + keys + " Delay starts with recording (" + shortcutText("Ctrl+Shift+R") + ").";
    if (in.backCuesDelay && in.build)
        return "Cue Delay" + keys + " Delay takes Program when it is ready (in " + remaining + "); " +
               word(in.programSource) + " stays on Program until then.";
    if (in.build && in.normalSource == ProgramSource::editedDelay && in.programSource != ProgramSource::editedDelay)
        return title + keys + " Puts Delay back on Program. Viewers see the held frame until the delay is ready (in " +
               remaining + ").";
    return title + keys + " Puts " + word(in.normalSource) + " back on Program.";
}

// A recorded input is named even when the switcher is not clocked or cannot switch; those
// conditions apply only to the live input. Input 2 called Wide reads "2 Wide".
std::optional<std::string> switcherLiveName(const std::optional<SwitcherInputState>& recorded, bool isClocked,
                                            bool canSwitch, const std::optional<SwitcherInputState>& live) {
    if (recorded) return numbered(*recorded);
    if (!isClocked || !canSwitch || !live) return std::nullopt;
    return numbered(*live);
}

}  // namespace StageTexts

namespace ArmedTakeTexts {

namespace {
// Rounds to the nearest second, so 7.4 becomes 7 and 7.5 becomes 8; infinity and NaN become 0.
double rounded(double seconds) { return std::isfinite(seconds) ? std::round(seconds) : 0; }
}  // namespace

std::string headline(ProgramSource source) { return "Take " + StageTexts::word(source) + " Now?"; }
std::string takeTitle(ProgramSource source) { return "Take " + StageTexts::word(source); }
std::string takeHelp(ProgramSource source) { return takeTitle(source) + " (Return)"; }

// Only the opening words depend on being on air; the delay and the keys read the same either way.
std::string detail(bool programIsOnAir, double viewerDelaySeconds) {
    return std::string(programIsOnAir ? "Viewers see it immediately" : "Program switches immediately") + ", with no " +
           UIFormat::delay(rounded(viewerDelaySeconds)) + " delay and none of your edits. Return takes, Esc cancels.";
}

// The set delay goes to spokenDuration as it is, without the rounding that detail applies.
std::string accessibilityLabel(ProgramSource source, double setDelaySeconds) {
    return "Armed take: " + StageTexts::word(source) + " to Program. Bypasses the " +
           UIFormat::spokenDuration(setDelaySeconds) + " delay. Return confirms, Escape cancels.";
}

}  // namespace ArmedTakeTexts

namespace ReplayAngleMenu {

// An empty inUse checks the Program entry and no input, because an empty optional equals no id. If
// Program is left out as well, nothing is checked.
std::vector<ReplayAngleItem> items(bool includesProgram, const std::vector<SwitcherInputState>& choices,
                                   const std::optional<Uuid>& inUse) {
    std::vector<ReplayAngleItem> out;
    if (includesProgram)
        out.push_back({"Program (" + shortcutText("Meta+0") + ")", std::nullopt, !inUse.has_value(), true});
    for (const auto& input : choices) {
        const std::string number = std::to_string(input.number);
        out.push_back({number + " " + input.name + " (" + shortcutText("Meta+" + number) + ")", input.id,
                       inUse == input.id, false});
    }
    return out;
}

// The outer optional says whether to act, the inner one what to choose, so callers must test the
// outer first. From input A to the show recording gives a present outer value with an empty inner
// one; choosing the show recording again gives an empty outer value.
std::optional<std::optional<Uuid>> choose(const std::optional<Uuid>& inUse, const std::optional<Uuid>& item) {
    if (inUse == item) return std::nullopt;
    // In place: a choice of the show recording is a present value that holds none.
    return std::optional<std::optional<Uuid>>(std::in_place, item);
}

std::string help() {
    return "Camera angle: replay the same moment from another input recorded for replay (" + shortcutText("Meta+1") +
           "–" + shortcutText("Meta+8") + ").";
}

}  // namespace ReplayAngleMenu

}  // namespace velmorant
