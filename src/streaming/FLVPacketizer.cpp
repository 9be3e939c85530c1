/*
 * Each builder hands a fixed prefix and its input to one helper, which copies both into a new
 * vector; the second prefix byte tells a decoder configuration (0x00) from media data (0x01).
 */
#include "streaming/FLVPacketizer.h"

namespace velmorant::FLVPacketizer {
namespace {

std::vector<uint8_t> prefixed(std::initializer_list<uint8_t> prefix, std::span<const uint8_t> rest) {
    std::vector<uint8_t> out;
    out.reserve(prefix.size() + rest.size());
    out.insert(out.end(), prefix);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

}  // namespace

std::vector<uint8_t> avcNALUs(std::span<const uint8_t> accessUnit, bool keyframe, int32_t compositionTimeMs) {
    // Shifting an unsigned copy gives the low 24 bits of a negative offset too: -1 becomes FF FF
    // FF, 33 becomes 00 00 21.
    const auto cts = uint32_t(compositionTimeMs);
    return prefixed({uint8_t(keyframe ? 0x17 : 0x27), 0x01, uint8_t(cts >> 16), uint8_t(cts >> 8), uint8_t(cts)},
                    accessUnit);
}

std::vector<uint8_t> aacRaw(std::span<const uint8_t> frame) { return prefixed({0xAF, 0x01}, frame); }

std::vector<uint8_t> avcSequenceHeader(std::span<const uint8_t> avcC) {
    return prefixed({0x17, 0x00, 0x00, 0x00, 0x00}, avcC);
}

std::vector<uint8_t> aacSequenceHeader(std::span<const uint8_t> audioSpecificConfig) {
    return prefixed({0xAF, 0x00}, audioSpecificConfig);
}

}  // namespace velmorant::FLVPacketizer
