#pragma once
// What Program shows, as the model mirrors it.
#include "program/ProgramSource.h"
#include "program/TransitionStyle.h"

namespace velmorant {

struct ProgramStatus {
    ProgramSource source = ProgramSource::live;
    TransitionStyle transition = TransitionStyle::cut();
    /// The full-screen Program window is open.
    bool outputWindowShowing = false;
    bool operator==(const ProgramStatus&) const = default;
};

}  // namespace velmorant
