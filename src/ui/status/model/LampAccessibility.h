#pragma once
// What assistive technology reads for a status lamp's chip: its label and the hint of its action.
#include <string>

#include "ui/status/model/StatusLamp.h"

namespace velmorant {

struct LampAccessibility {
    /// The spoken label: the accessibility text, else "<title>: <value>", else the value.
    static std::string label(const Lamp& lamp);
    /// The spoken hint of the lamp's action.
    static std::string hint(const Lamp& lamp);
};

}  // namespace velmorant
