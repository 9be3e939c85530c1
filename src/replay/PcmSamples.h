#pragma once
// The one place that says how wide an integer PCM sample is: 16, 24 (packed, 3 bytes) and
// 32 bits are understood; any other depth is refused rather than guessed, so no reader walks
// past a packet's bytes.
#include <cstdint>
#include <optional>

namespace velmorant {

/// Bytes per sample of a PCM bit depth, or absent when the depth is not supported.
inline std::optional<int64_t> pcmSampleBytes(int64_t bitDepth) {
    switch (bitDepth) {
        case 16: return 2;
        case 24: return 3;
        case 32: return 4;
        default: return std::nullopt;
    }
}

}  // namespace velmorant
