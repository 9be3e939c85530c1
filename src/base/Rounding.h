#pragma once
// Rounding rules shared by every conversion of times and rates into whole numbers.
#include <cmath>
#include <cstdint>

namespace velmorant {

/// Rounds half away from zero (std::round's rule), clamped to ±limit; 0 for non-finite input.
inline int64_t roundHalfAwayClamped(double x, int64_t limit) {
    if (!std::isfinite(x)) return 0;
    double r = std::round(x);
    if (r > double(limit)) return limit;
    if (r < -double(limit)) return -limit;
    return int64_t(r);
}

}  // namespace velmorant
