#include "app/DisplayBucket.h"

#include <cmath>
#include <limits>

namespace velmorant::DisplayBucket {

int64_t bytes(int64_t n) {
    if (n <= 0) return 0;
    constexpr int lastUnit = 4;
    double v = double(n);
    int unit = 0;
    if (n >= 1000) {
        v /= 1000;
        unit = 1;
        while (v >= 1000 && unit < lastUnit) {
            v /= 1000;
            ++unit;
        }
    }
    // 999.6 kB shows as 1.0 MB.
    if (unit < lastUnit && std::round(v) >= 1000) {
        v /= 1000;
        ++unit;
    }
    // At most about 9.2e6 TB, so these products stay far inside 64 bits.
    int64_t tenths = int64_t(std::round(v * 10));
    if (tenths >= 100) tenths = int64_t(std::round(v)) * 10;
    return int64_t(unit) * 1'000'000 + tenths;
}

std::optional<int64_t> minutes(std::optional<double> seconds) {
    if (!seconds) return std::nullopt;
    constexpr int64_t largest = std::numeric_limits<int64_t>::max();
    const double s = *seconds;
    if (!std::isfinite(s)) return largest;
    if (s <= 0) return 0;
    const double whole = std::floor(s / 60);
    // 2^63 is the first double past INT64_MAX; converting it or anything above is undefined.
    if (whole >= 9223372036854775808.0) return largest;
    return int64_t(whole);
}

}  // namespace velmorant::DisplayBucket
