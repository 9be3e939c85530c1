/*
 * Does rational time arithmetic in 128-bit integers, so that products of a 64-bit value and a
 * 32-bit timescale cannot overflow. Results are brought back to 64 bits by one rounding division,
 * which saturates at the limits. Addition and subtraction share one path that settles invalid,
 * indefinite and infinite operands before any number is touched.
 */
#include "base/MediaTime.h"

#include <cmath>
#include <limits>
#include <numeric>

#include <fmt/format.h>

namespace velmorant {

int64_t divideRoundingHalfAway(__int128 a, __int128 b) {
    __int128 q = a / b, r = a % b;
    if (r < 0) r = -r;
    // C++ division truncates toward zero, so a remainder of half or more moves one step outward:
    // -7/2 gives -3, remainder 1, then -4. The sign comes from `a` because the quotient may be 0,
    // as in -1/2.
    if (r * 2 >= b) q += (a < 0 ? -1 : 1);
    if (q > std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (q < std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return int64_t(q);
}

MediaTime MediaTime::fromSeconds(double seconds, int32_t timescale) {
    if (!std::isfinite(seconds) || timescale <= 0) return invalid();
    double v = std::round(seconds * double(timescale));  // std::round: half away from zero
    // Just below 2^63 (about 9.22e18), so the cast to int64_t that follows stays in range.
    if (std::fabs(v) >= 9.2e18) return seconds > 0 ? infinity() : negInfinity();
    return make(int64_t(v), timescale);
}

double MediaTime::seconds() const {
    if (!isValid() || isIndefinite()) return std::numeric_limits<double>::quiet_NaN();
    if (isPositiveInfinity()) return std::numeric_limits<double>::infinity();
    if (isNegativeInfinity()) return -std::numeric_limits<double>::infinity();
    return double(value) / double(timescale);
}

// Infinite, indefinite and invalid times come back unchanged, provided that the new timescale is
// positive.
MediaTime MediaTime::convertScale(int32_t newTimescale) const {
    if (!isNumeric() || newTimescale <= 0) {
        MediaTime out = *this;
        if (newTimescale <= 0) return invalid();
        return out;
    }
    if (newTimescale == timescale) return *this;
    __int128 scaled = __int128(value) * newTimescale;
    MediaTime out = make(divideRoundingHalfAway(scaled, timescale), newTimescale);
    // 1/3 at timescale 600 is exactly 200 and gets no mark; 1/7 gives 85.7, becomes 86 and is
    // marked as rounded.
    if (scaled % timescale != 0) out.flags |= hasBeenRounded;
    out.epoch = epoch;
    return out;
}

std::string MediaTime::debugText() const {
    if (!isValid()) return "invalid";
    if (isPositiveInfinity()) return "+inf";
    if (isNegativeInfinity()) return "-inf";
    if (isIndefinite()) return "indefinite";
    return fmt::format("{}/{}", value, timescale);
}

namespace {

// Adds or subtracts two numeric times at a common timescale: the least common multiple when
// it fits in 32 bits, else the larger timescale with rounding.
MediaTime combine(const MediaTime& a, const MediaTime& b, int sign) {
    // 1/24 + 1/30 meet at 120 as 5 + 4, giving 9/120 without rounding. Two 32-bit timescales
    // always have a least common multiple that fits in 64 bits.
    int64_t lcm = std::lcm(int64_t(a.timescale), int64_t(b.timescale));
    int32_t scale = lcm <= std::numeric_limits<int32_t>::max() ? int32_t(lcm) : std::max(a.timescale, b.timescale);
    __int128 av = __int128(a.value) * scale, bv = __int128(b.value) * scale;
    bool rounded = (av % a.timescale != 0) || (bv % b.timescale != 0);
    // Each operand is rounded on its own before the sum, which is kept in 128 bits so that
    // overflow shows in the checks below and becomes an infinity.
    __int128 sum = divideRoundingHalfAway(av, a.timescale) + __int128(sign) * divideRoundingHalfAway(bv, b.timescale);
    if (sum > std::numeric_limits<int64_t>::max()) return MediaTime::infinity();
    if (sum < std::numeric_limits<int64_t>::min()) return MediaTime::negInfinity();
    MediaTime out = MediaTime::make(int64_t(sum), scale);
    if (rounded || (a.flags & MediaTime::hasBeenRounded) || (b.flags & MediaTime::hasBeenRounded))
        out.flags |= MediaTime::hasBeenRounded;
    return out;
}

// -1, 0 or +1 for -inf, indefinite-or-number, +inf.
int infinitySign(const MediaTime& t) {
    if (t.isPositiveInfinity()) return 1;
    if (t.isNegativeInfinity()) return -1;
    return 0;
}

// Invalid wins over indefinite, and indefinite over the infinities, so the order of these tests
// decides the result.
MediaTime addSigned(const MediaTime& a, const MediaTime& b, int sign) {
    if (!a.isValid() || !b.isValid()) return MediaTime::invalid();
    if (a.isIndefinite() || b.isIndefinite()) return MediaTime::indefiniteTime();
    // The sign flips the second infinity for subtraction: +inf - +inf gives 1 and -1, which
    // conflict and yield indefinite, while +inf - -inf stays +inf.
    int ia = infinitySign(a), ib = infinitySign(b) * sign;
    if (ia != 0 || ib != 0) {
        if (ia != 0 && ib != 0 && ia != ib) return MediaTime::indefiniteTime();
        return (ia != 0 ? ia : ib) > 0 ? MediaTime::infinity() : MediaTime::negInfinity();
    }
    return combine(a, b, sign);
}

}  // namespace

MediaTime operator+(const MediaTime& a, const MediaTime& b) { return addSigned(a, b, 1); }
MediaTime operator-(const MediaTime& a, const MediaTime& b) { return addSigned(a, b, -1); }

// Ranks the kinds first, with indefinite above +inf. Two times of the same non-numeric kind are
// equal, so invalid equals invalid. The epoch and the rounding mark play no part.
std::strong_ordering compare(const MediaTime& a, const MediaTime& b) {
    auto rank = [](const MediaTime& t) {
        if (!t.isValid()) return 0;
        if (t.isNegativeInfinity()) return 1;
        if (t.isPositiveInfinity()) return 4;
        if (t.isIndefinite()) return 5;
        return 2;
    };
    int ra = rank(a), rb = rank(b);
    if (ra != rb || ra != 2) return ra <=> rb;
    // Cross-multiplying avoids division: 1/2 and 300/600 both give 600 and are equal. Timescales
    // are positive here, so the order is kept.
    __int128 l = __int128(a.value) * b.timescale, r = __int128(b.value) * a.timescale;
    return l < r ? std::strong_ordering::less : l > r ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace velmorant
