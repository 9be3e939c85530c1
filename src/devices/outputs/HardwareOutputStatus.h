#pragma once
// What the hardware Program output shows the operator.
#include <cstdint>
#include <string>

namespace velmorant {

struct HardwareProgramOutputStatus {
    enum class State { off, running, failed };
    State state = State::off;
    /// Why, when failed.
    std::string failure;
    std::string deviceName;
    std::string modeName;
    int64_t framesScheduled = 0, framesLate = 0, framesDropped = 0, driftCorrections = 0;
    int64_t buffered = 0;
    /// "Locked", "Not locked", or empty.
    std::string reference;
    bool operator==(const HardwareProgramOutputStatus&) const = default;
};

}  // namespace velmorant
