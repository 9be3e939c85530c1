#pragma once
// One video format a card can capture, described by the driver's facts, and the formats this
// program offers.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/aja/AjaBackend.h"

namespace velmorant {

/// The formats ever offered, in the order of every mode list.
constexpr std::array<uint32_t, 21> kOfferedFormats{24, 25, 23, 8, 9, 10, 11, 12, 2, 3, 1,
                                                   29, 30, 28, 6, 7, 4, 5, 17, 32, 33};

struct AJAFrameRate {
    int frameDuration;
    int timeScale;
};
/// The frame duration of a frame-rate value 1-10; none for any other.
std::optional<AJAFrameRate> ajaFrameRate(uint32_t rateValue);
/// The same, with 1001/30000 for a value outside the table.
AJAFrameRate ajaFrameRateOrDefault(uint32_t rateValue);

class AJAVideoMode {
public:
    /// None when `format` is not a defined video format, its frame rate is not in the table or
    /// the driver describes no picture for it.
    static std::optional<AJAVideoMode> modeForFormat(const aja::AjaBackend& backend, uint32_t format);
    static std::vector<AJAVideoMode> allOfferedModes(const aja::AjaBackend& backend);

    uint32_t formatID = 0;
    std::string name;  // frame-rate form: "1080i29.97"
    int width = 0;
    int height = 0;
    int frameDuration = 1001;
    int timeScale = 30000;
    int scanMode = 0;  // 0 progressive, 1 interlaced, 2 segmented frame
};

}  // namespace velmorant
