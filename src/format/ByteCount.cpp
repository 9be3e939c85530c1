#include "format/ByteCount.h"

#include <cmath>

#include <fmt/format.h>

namespace velmorant::UIFormat {

std::string byteCount(int64_t bytes) {
    static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB"};
    double v = bytes > 0 ? double(bytes) : 0;
    int u = 0;
    while (v >= 1000 && u < 4) {
        v /= 1000;
        ++u;
    }
    if (std::round(v) >= 1000 && u < 4) {
        v /= 1000;
        ++u;
    }
    // Rounded half away from zero here: printf alone would round halves to even.
    const double t = std::round(v * 10) / 10;
    if (t >= 10 || t == std::floor(t)) return fmt::format("{:.0f} {}", std::round(v), units[u]);
    return fmt::format("{:.1f} {}", t, units[u]);
}

}  // namespace velmorant::UIFormat
