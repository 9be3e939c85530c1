#pragma once
// The switcher as the switcher service last told it: whether one runs, and the state the
// running one last published.
#include "program/SwitcherState.h"

namespace velmorant {

struct SwitcherSnapshot {
    bool running = false;
    /// The running switcher's last published state; what the last one published once none runs.
    SwitcherState state;

    bool operator==(const SwitcherSnapshot&) const = default;
};

}  // namespace velmorant
