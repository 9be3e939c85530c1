#pragma once
// A rational media time: value / timescale seconds, with validity and infinity flags.
// Arithmetic is exact where the result fits; conversions round half away from zero.
#include <compare>
#include <cstdint>
#include <string>

namespace velmorant {

struct MediaTime {
    enum Flags : uint32_t {
        valid = 1u << 0,
        hasBeenRounded = 1u << 1,
        positiveInfinity = 1u << 2,
        negativeInfinity = 1u << 3,
        indefinite = 1u << 4,
    };

    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;

    static constexpr MediaTime make(int64_t value, int32_t timescale) {
        return timescale > 0 ? MediaTime{value, timescale, valid, 0} : MediaTime{};
    }
    static constexpr MediaTime zero() { return make(0, 1); }
    static constexpr MediaTime invalid() { return MediaTime{}; }
    static constexpr MediaTime infinity() { return MediaTime{0, 1, valid | positiveInfinity, 0}; }
    static constexpr MediaTime negInfinity() { return MediaTime{0, 1, valid | negativeInfinity, 0}; }
    static constexpr MediaTime indefiniteTime() { return MediaTime{0, 1, valid | indefinite, 0}; }
    /// Seconds at `timescale`, rounded half away from zero; invalid for non-finite input.
    static MediaTime fromSeconds(double seconds, int32_t timescale);

    bool isValid() const { return (flags & valid) != 0 && timescale > 0; }
    bool isPositiveInfinity() const { return isValid() && (flags & positiveInfinity); }
    bool isNegativeInfinity() const { return isValid() && (flags & negativeInfinity); }
    bool isIndefinite() const { return isValid() && (flags & indefinite); }
    /// Valid and neither infinite nor indefinite.
    bool isNumeric() const {
        return isValid() && !(flags & (positiveInfinity | negativeInfinity | indefinite));
    }

    /// Seconds as a double; NaN when not valid or indefinite, ±inf for the infinities.
    double seconds() const;
    /// The same time at `newTimescale`, rounded half away from zero.
    MediaTime convertScale(int32_t newTimescale) const;
    std::string debugText() const;

    friend MediaTime operator+(const MediaTime& a, const MediaTime& b);
    friend MediaTime operator-(const MediaTime& a, const MediaTime& b);
    /// Numeric comparison across timescales; invalid < -inf < numbers < +inf.
    friend std::strong_ordering compare(const MediaTime& a, const MediaTime& b);
    friend bool operator==(const MediaTime& a, const MediaTime& b) { return compare(a, b) == 0; }
    friend auto operator<=>(const MediaTime& a, const MediaTime& b) { return compare(a, b); }
};

/// Integer division of a by b rounded half away from zero (b > 0).
int64_t divideRoundingHalfAway(__int128 a, __int128 b);

}  // namespace velmorant
