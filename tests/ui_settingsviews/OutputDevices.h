#pragma once
// Playout devices and modes of the Outputs page's rule and widget tests.
#include <cstdint>
#include <string>
#include <utility>

#include "capture/FrameRate.h"
#include "devices/outputs/HardwareOutputDevice.h"
#include "devices/outputs/HardwareOutputMode.h"

namespace velmorant::test {

inline HardwareOutputDevice card(std::string id, std::string name, bool sdi = true, bool hdmi = true,
                                 int64_t channels = 16) {
    return {std::move(id), std::move(name), sdi, hdmi, channels};
}

inline HardwareOutputMode mode(uint32_t id, std::string name) {
    return {id, std::move(name), 1920, 1080, FrameRate{1001, 60000}, false, true};
}

}  // namespace velmorant::test
