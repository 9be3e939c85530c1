#pragma once
// What the overlay slots publish: the slots on air. Immutable once published.
#include <set>
#include <string>

namespace velmorant {

struct OverlaySnapshot {
    /// Numbers of the slots that are on (their target opacity is above 0).
    std::set<int> onAir;

    bool operator==(const OverlaySnapshot&) const = default;
};

/// Something the operator is told about a slot.
struct OverlayAlert {
    std::string title;
    std::string detail;

    bool operator==(const OverlayAlert&) const = default;
};

}  // namespace velmorant
