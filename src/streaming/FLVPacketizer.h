#pragma once
// The FLV tag bodies that RTMP audio and video messages carry (the tag data without the FLV tag
// header): H.264 access units and raw AAC frames, and the two sequence headers that announce
// their decoder configurations. Every byte the system puts into an RTMP media message comes
// from here. Nothing is parsed or checked: the input is appended unchanged.
#include <cstdint>
#include <span>
#include <vector>

namespace velmorant::FLVPacketizer {

/// 0x17 (key frame) or 0x27, 0x01 (NAL units), the low 24 bits of `compositionTimeMs`
/// big-endian, then the access unit (4-byte length-prefixed NAL units).
std::vector<uint8_t> avcNALUs(std::span<const uint8_t> accessUnit, bool keyframe, int32_t compositionTimeMs);
/// 0xAF (AAC, 44 kHz field, 16-bit, stereo: fixed for AAC), 0x01 (raw), then the frame.
std::vector<uint8_t> aacRaw(std::span<const uint8_t> frame);

/// 0x17 0x00 0x00 0x00 0x00, then the AVC decoder configuration record.
std::vector<uint8_t> avcSequenceHeader(std::span<const uint8_t> avcC);
/// 0xAF 0x00, then the AudioSpecificConfig.
std::vector<uint8_t> aacSequenceHeader(std::span<const uint8_t> audioSpecificConfig);

}  // namespace velmorant::FLVPacketizer
