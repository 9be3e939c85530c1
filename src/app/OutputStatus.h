#pragma once
// The Program outputs' status as the model mirrors them: the hardware output and NDI.
#include <cstdint>
#include <string>
#include <utility>

#include "devices/outputs/HardwareOutputStatus.h"

namespace velmorant {

/// The state of a Program output: failed(text), off or running.
struct OutputState {
    enum class Kind { failed, off, running };
    Kind kind = Kind::off;
    std::string failure;

    static OutputState failed(std::string text) { return {Kind::failed, std::move(text)}; }
    static OutputState off() { return {}; }
    static OutputState running() { return {Kind::running, {}}; }
    bool operator==(const OutputState&) const = default;
};

/// The hardware Program output's status, as the output itself reports it.
using HardwareOutputStatus = HardwareProgramOutputStatus;

/// The NDI Program output.
struct NDIOutputStatus {
    OutputState state;
    std::string sourceName;
    /// Receivers connected now.
    int receivers = 0;
    int64_t framesSent = 0, framesSkipped = 0;
    bool operator==(const NDIOutputStatus&) const = default;
};

}  // namespace velmorant
