#pragma once
// A switcher input that has a running recording of its own (a camera angle for replay).
#include <cstdint>
#include <string>

#include "base/Uuid.h"

namespace velmorant {

struct RecordedInput {
    Uuid inputID;
    int64_t number = 0;
    /// The input's name when its recording started.
    std::string name;

    bool operator==(const RecordedInput&) const = default;
};

}  // namespace velmorant
