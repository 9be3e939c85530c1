#pragma once
// The transition styles offered wherever one is chosen. Kept apart from TransitionStyle.h, which
// nearly every file includes through the model.
#include <array>

#include "program/TransitionStyle.h"

namespace velmorant {

/// In order: cut, fade 0.5 s, dissolve 0.5 s and 1.0 s.
constexpr std::array<TransitionStyle, 4> transitionPresets() {
    return {TransitionStyle::cut(), TransitionStyle::fade(0.5), TransitionStyle::dissolve(0.5),
            TransitionStyle::dissolve(1.0)};
}

}  // namespace velmorant
