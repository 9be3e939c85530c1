/*
 * Walks the first directory of a TIFF structure for the orientation entry, reading numbers in the
 * byte order the header declares and checking bounds before each group of reads.
 */
#include "media/ExifOrientation.h"

namespace velmorant {

std::optional<ExifOrientationValue> exifOrientation(std::span<const uint8_t> tiff) {
    if (tiff.size() < 8) return std::nullopt;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return std::nullopt;
    auto u16 = [&](size_t at) -> uint32_t {
        return little ? uint32_t(tiff[at]) | uint32_t(tiff[at + 1]) << 8 : uint32_t(tiff[at]) << 8 | tiff[at + 1];
    };
    auto u32 = [&](size_t at) -> uint64_t {
        return little ? uint64_t(u16(at)) | uint64_t(u16(at + 2)) << 16 : uint64_t(u16(at)) << 16 | u16(at + 2);
    };
    if (u16(2) != 42) return std::nullopt;
    const uint64_t directory = u32(4);
    // The sum is 64-bit, so an offset near 2^32 cannot wrap round and pass.
    if (directory + 2 > tiff.size()) return std::nullopt;
    const uint64_t entries = u16(size_t(directory));
    // Covers the whole entry table at once, so the loop reads without further checks: a directory
    // at 8 with 2 entries needs 34 bytes.
    if (directory + 2 + entries * 12 > tiff.size()) return std::nullopt;
    for (uint64_t i = 0; i < entries; ++i) {
        const size_t entry = size_t(directory + 2 + i * 12);
        if (u16(entry) != 0x0112) continue;
        // SHORT (type 3), count 1: the value sits in the entry's first two value bytes.
        const uint32_t type = u16(entry + 2);
        const uint64_t count = u32(entry + 4);
        // An unusable entry counts as orientation 1, not as a malformed structure.
        if (type != 3 || count < 1) return 1;
        const int value = int(u16(entry + 8));
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

}  // namespace velmorant
