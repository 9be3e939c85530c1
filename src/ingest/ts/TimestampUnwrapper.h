#pragma once
// Makes 33-bit 90 kHz timestamps continuous across the 2^33 wrap. A jump of more than 2^32
// ticks (about 13.3 hours) either way is taken as a wrap. One per stream, kept by its owner.
#include <cstdint>
#include <optional>

namespace velmorant {

struct TimestampUnwrapper {
    static constexpr int64_t wrap = int64_t(1) << 33;

    /// The previous result; absent at first.
    std::optional<int64_t> last;
    /// The multiple of 2^33 added to every raw timestamp.
    int64_t offset = 0;

    /// The continuous timestamp of raw timestamp `value`.
    int64_t unwrap(int64_t value);
};

}  // namespace velmorant
