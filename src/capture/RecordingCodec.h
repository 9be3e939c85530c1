#pragma once
// The six recording codecs with their labels and data-rate estimates.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "capture/CaptureFormat.h"

namespace velmorant {

enum class RecordingCodec { proRes422HQ, proRes422, proRes422LT, proRes422Proxy, hevcIntra, h264Intra };

namespace RecordingCodecs {
constexpr std::array<RecordingCodec, 6> allCases{RecordingCodec::proRes422HQ,   RecordingCodec::proRes422,
                                                 RecordingCodec::proRes422LT,   RecordingCodec::proRes422Proxy,
                                                 RecordingCodec::hevcIntra,     RecordingCodec::h264Intra};
/// Pixels per second of the reference rate the ProRes figures are given at (1080p59.94).
constexpr double referencePixelsPerSecond = 124'291'584.0;
}  // namespace RecordingCodecs

std::string_view toString(RecordingCodec codec);
std::optional<RecordingCodec> recordingCodecFromString(std::string_view text);
/// "ProRes 422 HQ", …, "HEVC (all-intra)", "H.264 (all-intra)".
std::string_view label(RecordingCodec codec);
/// 'apch', 'apcn', 'apcs', 'apco', 'hvc1', 'avc1'.
uint32_t codecFourCC(RecordingCodec codec);
bool isProRes(RecordingCodec codec);
/// Average bit rate of the all-intra codecs; 0 for ProRes.
int64_t targetBitrate(RecordingCodec codec, const CaptureFormat& format);
int64_t estimatedBytesPerSecond(RecordingCodec codec, const CaptureFormat& format);

}  // namespace velmorant
