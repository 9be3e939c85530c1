/*
 * Maps each safety level to its title, symbol and ink role, then builds the accessible name from
 * the chosen title.
 */
#include "ui/kit/model/SafetyBadge.h"

namespace velmorant {

SafetyBadge::ViewState SafetyBadge::derive(SafetyLevel level) {
    ViewState state;
    switch (level) {
        case SafetyLevel::safe: state = {"Safe", "checkmark.shield.fill", Theme::Role::program, {}}; break;
        case SafetyLevel::warning: state = {"Delay Low", "exclamationmark.shield.fill", Theme::Role::caution, {}}; break;
        case SafetyLevel::critical: state = {"Do Not Go Live", "xmark.shield.fill", Theme::Role::onAir, {}}; break;
        case SafetyLevel::off: state = {"Off", "shield.slash", std::nullopt, {}}; break;
    }
    // Must follow the switch, which replaces the whole state and leaves this name empty.
    state.accessibleName = "Safety: " + state.title;
    return state;
}

}  // namespace velmorant
