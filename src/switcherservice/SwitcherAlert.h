#pragma once
// What the switcher service has to tell the operator: a saved input it could not add.
#include <string>

namespace velmorant {

struct SwitcherAlert {
    std::string title;
    std::string detail;

    bool operator==(const SwitcherAlert&) const = default;
};

}  // namespace velmorant
