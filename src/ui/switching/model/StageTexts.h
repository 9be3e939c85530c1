#pragma once
// The texts of the stage's switching pieces, free of widgets: the armed take bar's lines, the
// replay angle menu, the Back control's help and the name on the live inset.
#include <optional>
#include <string>
#include <vector>

#include "base/Uuid.h"
#include "delay/DelayFigures.h"
#include "program/ProgramSource.h"
#include "program/SwitcherState.h"

namespace velmorant {

namespace ArmedTakeTexts {
std::string headline(ProgramSource source);
std::string takeTitle(ProgramSource source);
std::string takeHelp(ProgramSource source);
/// What the take does to viewers, with the viewer delay rounded to whole seconds.
std::string detail(bool programIsOnAir, double viewerDelaySeconds);
/// The bar for assistive tools; it names the set delay, not the current viewer delay.
std::string accessibilityLabel(ProgramSource source, double setDelaySeconds);
}  // namespace ArmedTakeTexts

struct ReplayAngleItem {
    std::string title;
    /// None: the show recording.
    std::optional<Uuid> choice;
    bool checked = false;
    /// A divider stands after this item.
    bool dividerAfter = false;
    bool operator==(const ReplayAngleItem&) const = default;
};

namespace ReplayAngleMenu {
std::vector<ReplayAngleItem> items(bool includesProgram, const std::vector<SwitcherInputState>& choices,
                                   const std::optional<Uuid>& inUse);
/// The choice to hand the model; none when the item is the angle in use already.
std::optional<std::optional<Uuid>> choose(const std::optional<Uuid>& inUse, const std::optional<Uuid>& item);
std::string help();
}  // namespace ReplayAngleMenu

struct BackHelpInputs {
    bool backWaitsForCapture = false;
    bool backCuesDelay = false;
    ProgramSource normalSource = ProgramSource::editedDelay;
    ProgramSource programSource = ProgramSource::editedDelay;
    std::optional<DelayBuild> build;
};

namespace StageTexts {
/// The word of a Program source in the operator's sentences.
std::string word(ProgramSource source);
/// The help of the take column's Back control.
std::string backHelp(const BackHelpInputs& in);
/// The name on the live inset: the recorded input's, else the live input's while the switcher
/// runs on its own clock and can switch; none otherwise.
std::optional<std::string> switcherLiveName(const std::optional<SwitcherInputState>& recorded, bool isClocked,
                                            bool canSwitch, const std::optional<SwitcherInputState>& live);
}  // namespace StageTexts

}  // namespace velmorant
