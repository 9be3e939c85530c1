/*
 * Scales decimally and lets the format round: 123'600'000 bytes become "124".
 */
#include "recording/WriteSpeedTitle.h"

#include <fmt/format.h>

namespace velmorant {

std::string writeSpeedTitle(double bytesPerSecond) {
    return fmt::format("Write speed: {:.0f} MB/s", bytesPerSecond / 1'000'000.0);
}

}  // namespace velmorant
