#pragma once
// The rules of the transition controls, free of widgets: the length texts, the transition kinds'
// words, and what each control shows and allows for a given model state.
#include <optional>
#include <string>
#include <vector>

#include "program/SwitcherTransitionKind.h"

namespace velmorant {

namespace TransitionRules {

/// The lengths offered in the menu, in seconds, in order.
const std::vector<double>& durations();
/// Every kind, in menu order.
const std::vector<SwitcherTransitionKind>& kinds();
/// A length as text: a whole number as "1 s", anything else in the "%g s" form ("0.25 s").
std::string label(double seconds);
std::string title(SwitcherTransitionKind kind);
std::string description(SwitcherTransitionKind kind);

/// The new value when choosing `chosen` changes something; none when it is already set.
template <typename T>
std::optional<T> choice(const T& current, const T& chosen) {
    if (current == chosen) return std::nullopt;
    return chosen;
}

}  // namespace TransitionRules

struct TransitionControlsInputs {
    bool delayEnabled = false;
    bool canTake = false;
    bool isTransitioning = false;
    bool switcherCanSwitch = false;
    bool mediaCueTakesThroughSwitcher = false;
    SwitcherTransitionKind kind = SwitcherTransitionKind::fade;
    double fadeSeconds = 0.5;
    bool compact = false;
    bool showsTBar = true;
    bool showsLength = true;
    /// The T-bar drives a manual transition the switcher accepted.
    bool holdingTBar = false;

    bool operator==(const TransitionControlsInputs&) const = default;
};

struct TransitionControlsState {
    struct MenuItem {
        std::string title;
        bool checked = false;
        bool operator==(const MenuItem&) const = default;
    };

    bool cutEnabled = false;
    std::string cutHelp;
    std::string autoTitle;
    std::string autoHelp;
    std::string autoAccessibleName;
    bool autoEnabled = false;
    bool lengthShown = false;
    std::string lengthLabel;
    std::vector<MenuItem> kindItems;
    std::vector<MenuItem> lengthItems;
    bool tbarShown = false;
    bool tbarEnabled = false;
    std::string tbarHelp;

    bool operator==(const TransitionControlsState&) const = default;

    static TransitionControlsState derive(const TransitionControlsInputs& in);
};

}  // namespace velmorant
