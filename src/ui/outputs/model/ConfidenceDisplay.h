#pragma once
// A display a confidence window can open on, as the monitors' menus list it.
#include <string>

namespace velmorant {

struct ConfidenceDisplay {
    std::string id;
    std::string name;
    /// The primary display (listed first).
    bool isMain = false;
    /// The Program output window is on it.
    bool hasOutputWindow = false;
    bool operator==(const ConfidenceDisplay&) const = default;
};

}  // namespace velmorant
