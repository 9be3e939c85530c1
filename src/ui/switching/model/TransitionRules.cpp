/*
 * Supplies the words and choices of the transition controls and works out, from one snapshot of
 * inputs, what each control shows and allows. `derive` is a pure function: it builds the title and
 * length text once and reuses them in the Auto button's texts, the length label and the T-bar
 * help, so these agree. The two menus are filled from the lists here, in list order, and hold no
 * state of their own.
 */
#include "ui/switching/model/TransitionRules.h"

#include <cmath>
#include <string>

#include "format/NumberText.h"

namespace velmorant {

namespace TransitionRules {

// Built at the first call and kept for the program's life, so the returned reference stays valid.
// The values are exact in binary, which `derive` relies on when it compares with ==.
const std::vector<double>& durations() {
    static const std::vector<double> values{0.25, 0.5, 1, 1.5, 2, 3};
    return values;
}

const std::vector<SwitcherTransitionKind>& kinds() {
    static const std::vector<SwitcherTransitionKind> values{SwitcherTransitionKind::fade, SwitcherTransitionKind::dip,
                                                            SwitcherTransitionKind::wipe, SwitcherTransitionKind::slide,
                                                            SwitcherTransitionKind::zoom};
    return values;
}

// 2 gives "2 s" through the integer branch; 0.25 differs from its rounded value and goes to
// `general`. The bound below 1e15 keeps the cast to long long in range, and infinities and NaN
// never reach it.
std::string label(double seconds) {
    // std::round rounds halves away from zero; a value too large for an integer keeps "%g".
    if (std::isfinite(seconds) && seconds == std::round(seconds) && std::fabs(seconds) < 1e15)
        return std::to_string(static_cast<long long>(std::round(seconds))) + " s";
    return UIFormat::general(seconds) + " s";
}

std::string title(SwitcherTransitionKind kind) {
    // There is no default case, so a compiler can warn when a new kind lacks a title. A value
    // outside the enumerators falls through to "Fade" below.
    switch (kind) {
        case SwitcherTransitionKind::fade: return "Fade";
        case SwitcherTransitionKind::dip: return "Dip";
        case SwitcherTransitionKind::wipe: return "Wipe";
        case SwitcherTransitionKind::slide: return "Slide";
        case SwitcherTransitionKind::zoom: return "Zoom";
    }
    return "Fade";
}

std::string description(SwitcherTransitionKind kind) {
    switch (kind) {
        case SwitcherTransitionKind::fade: return "Fade: Preview dissolves into Live.";
        case SwitcherTransitionKind::dip: return "Dip: Live fades to black, then Preview fades up. The sound dips too.";
        case SwitcherTransitionKind::wipe: return "Wipe: Preview wipes across Live from left to right.";
        case SwitcherTransitionKind::slide: return "Slide: Preview pushes Live off to the left.";
        case SwitcherTransitionKind::zoom: return "Zoom: Preview grows from the centre over Live.";
    }
    return {};
}

}  // namespace TransitionRules

TransitionControlsState TransitionControlsState::derive(const TransitionControlsInputs& in) {
    TransitionControlsState out;
    const std::string kindTitle = TransitionRules::title(in.kind);
    const std::string length = TransitionRules::label(in.fadeSeconds);

    // Neither Cut nor Auto can start while a transition runs, whoever drives it, the T-bar
    // included.
    out.cutEnabled = in.canTake && !in.isTransitioning;
    out.cutHelp = in.delayEnabled
                      ? "Cut (C or T): what is in Preview goes Live at once and reaches viewers after the delay."
                      : "Cut (C or T): what is in Preview goes to Program at once.";

    out.autoTitle = kindTitle;
    out.autoHelp = kindTitle + " (F): " + TransitionRules::description(in.kind) + " Over " + length + ".";
    // For a fade of 0.5 seconds this reads "Auto transition, Fade, 0.5 s".
    out.autoAccessibleName = "Auto transition, " + kindTitle + ", " + length;
    out.autoEnabled = (in.switcherCanSwitch || in.mediaCueTakesThroughSwitcher) && !in.isTransitioning;

    out.lengthShown = in.showsLength;
    out.lengthLabel = length;
    for (const auto kind : TransitionRules::kinds())
        out.kindItems.push_back({TransitionRules::title(kind), kind == in.kind});
    // A length that is not in the list, such as 0.75, leaves all items unchecked, while
    // `lengthLabel` still shows it.
    for (const double seconds : TransitionRules::durations())
        out.lengthItems.push_back({TransitionRules::label(seconds), seconds == in.fadeSeconds});

    // A compact layout hides the T-bar even when it is asked for.
    out.tbarShown = in.showsTBar && !in.compact;
    // An Auto transition locks the T-bar; the T-bar's own manual transition does not.
    out.tbarEnabled = in.switcherCanSwitch && (!in.isTransitioning || in.holdingTBar);
    out.tbarHelp = "T-bar: drag to run the " + kindTitle +
                   " by hand. Let go past halfway to finish it; before halfway it goes back to Live.";
    return out;
}

}  // namespace velmorant
