#pragma once
// Value types describing a video signal and a PCM audio stream.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/PixelBuffer.h"
#include "capture/FrameRate.h"

namespace velmorant {

enum class ScanMode { progressive, interlacedUpperFieldFirst, interlacedLowerFieldFirst, progressiveSegmentedFrame };
constexpr std::array<ScanMode, 4> allScanModes{ScanMode::progressive, ScanMode::interlacedUpperFieldFirst,
                                               ScanMode::interlacedLowerFieldFirst,
                                               ScanMode::progressiveSegmentedFrame};
std::string_view toString(ScanMode mode);
std::optional<ScanMode> scanModeFromString(std::string_view text);
bool isInterlaced(ScanMode mode);
/// "p", "i" or "PsF".
std::string_view marker(ScanMode mode);

enum class CapturePixelFormat { yuv422_8bit, yuv422_10bit, bgra8, argb8 };
constexpr std::array<CapturePixelFormat, 4> allCapturePixelFormats{
    CapturePixelFormat::yuv422_8bit, CapturePixelFormat::yuv422_10bit, CapturePixelFormat::bgra8,
    CapturePixelFormat::argb8};
std::string_view toString(CapturePixelFormat format);
std::optional<CapturePixelFormat> capturePixelFormatFromString(std::string_view text);
/// "YCbCr 4:2:2 8-bit", "YCbCr 4:2:2 10-bit", "BGRA 8-bit", "ARGB 8-bit".
std::string_view label(CapturePixelFormat format);
/// The four-character pixel format type of the buffers ('2vuy', 'v210', 'BGRA', 32).
uint32_t cvPixelFormatType(CapturePixelFormat format);
std::optional<CapturePixelFormat> capturePixelFormatFromCV(uint32_t cvPixelFormatType);
/// The pixel buffer layout that carries pictures of this format.
PixelFormat pixelBufferFormat(CapturePixelFormat format);

enum class VideoColorspace { rec601, rec709, rec2020 };
constexpr std::array<VideoColorspace, 3> allVideoColorspaces{VideoColorspace::rec601, VideoColorspace::rec709,
                                                             VideoColorspace::rec2020};
std::string_view toString(VideoColorspace colorspace);
std::optional<VideoColorspace> videoColorspaceFromString(std::string_view text);

struct CaptureFormat {
    int64_t width = 0;
    int64_t height = 0;
    FrameRate frameRate;
    ScanMode scanMode = ScanMode::progressive;
    CapturePixelFormat pixelFormat = CapturePixelFormat::yuv422_8bit;
    VideoColorspace colorspace = VideoColorspace::rec709;

    /// "1920 × 1080 i29.97 YCbCr 4:2:2 8-bit".
    std::string description() const;
    /// "1920x1080i29.97-yuv422_8bit" (no colour space).
    std::string id() const;
    /// "1080i59.94": field rate for interlaced formats.
    std::string standardName() const;

    /// The 21 formats offered when a source reports none of its own.
    static const std::vector<CaptureFormat>& commonFormats();

    bool operator==(const CaptureFormat&) const = default;
};

struct AudioFormat {
    int64_t sampleRate = 48000;
    int64_t channelCount = 2;
    int64_t bitDepth = 32;

    /// "2 ch · 48 kHz · 24-bit" (kHz truncated).
    std::string displayName() const;
    bool operator==(const AudioFormat&) const = default;
};

nlohmann::json toJson(const CaptureFormat& format);
CaptureFormat captureFormatFromJson(const nlohmann::json& json);
nlohmann::json toJson(const AudioFormat& format);
AudioFormat audioFormatFromJson(const nlohmann::json& json);

}  // namespace velmorant

template <>
struct std::hash<velmorant::CaptureFormat> {
    size_t operator()(const velmorant::CaptureFormat& f) const noexcept;
};
template <>
struct std::hash<velmorant::AudioFormat> {
    size_t operator()(const velmorant::AudioFormat& f) const noexcept;
};
