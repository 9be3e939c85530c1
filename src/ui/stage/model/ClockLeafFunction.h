#pragma once
// A text of the model that changes with the clock: the clock positions it depends on and the
// function that words it from the clocks (holding whatever else of the model it reads). Its owner
// hands it down to the leaf view that shows it, which evaluates it itself whenever one of those
// positions changes.
#include <functional>
#include <string>

#include "app/Clocks.h"

namespace velmorant {

/// A text of the model that changes with the clock positions in `fields`.
struct ClockLeafFunction {
    ClocksSnapshot::FieldSet fields;
    std::function<std::string(const Clocks&)> text;
};

}  // namespace velmorant
