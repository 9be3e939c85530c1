/*
 * Converts transition kinds to words and back; the parser searches by calling toString, so both
 * directions share one table.
 */
#include "program/SwitcherTransitionKind.h"

namespace velmorant {

std::string_view toString(SwitcherTransitionKind kind) {
    switch (kind) {
        case SwitcherTransitionKind::fade: return "fade";
        case SwitcherTransitionKind::dip: return "dip";
        case SwitcherTransitionKind::wipe: return "wipe";
        case SwitcherTransitionKind::slide: return "slide";
        case SwitcherTransitionKind::zoom: return "zoom";
    }
    return "fade";
}

std::optional<SwitcherTransitionKind> switcherTransitionKindFromString(std::string_view text) {
    // A kind missing from this list would still have its word but could not be parsed back from
    // it.
    for (auto kind : {SwitcherTransitionKind::fade, SwitcherTransitionKind::dip, SwitcherTransitionKind::wipe,
                      SwitcherTransitionKind::slide, SwitcherTransitionKind::zoom})
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

}  // namespace velmorant
