#pragma once
// Still pictures for thumbnails: their stored size and orientation, and decoding straight to a
// bounded, upright BGRA picture. JPEG through libjpeg-turbo (scaled in the DCT, so a large
// picture is never decoded whole), HEIC/HEIF through libheif, PNG, TIFF, GIF, BMP and WebP
// through FFmpeg's image decoders. Pictures are also written here as JPEG.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/PixelBuffer.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace velmorant::StillImage {

/// A still with a side above this many pixels is refused unless a scaled decode brings both
/// sides to `maxScaledSide` or less.
constexpr int64_t maxDecodedSide = 16384;
constexpr int64_t maxScaledSide = 4096;

struct Info {
    /// As stored, before the orientation is applied.
    int64_t width = 0;
    int64_t height = 0;
    /// TIFF orientation 1…8 (1 when the file says nothing).
    int orientation = 1;
};

/// The headers of a still; absent when the file cannot be opened as a picture.
std::optional<Info> readInfo(const std::filesystem::path& file);

/// The picture, upright, with its longer side at most `maxPixelSize` (at least 1), never
/// enlarged; null when it cannot be decoded (missing, unreadable, cut short, too large).
PixelBufferRef decode(const std::filesystem::path& file, int maxPixelSize);

/// The size within `maxSide` on the longer side (never enlarged, at least 1 × 1).
std::pair<int, int> fitSize(int64_t width, int64_t height, int maxSide);

/// Pixels of `format` scaled into a new BGRA picture of `outWidth` × `outHeight`; null on failure.
PixelBufferRef scaleToBGRA(const uint8_t* const data[4], const int linesize[4], AVPixelFormat format, int width,
                           int height, int outWidth, int outHeight);

/// The picture turned upright for a TIFF orientation (2…8 mirror and/or rotate; 1 is as is).
PixelBufferRef orient(PixelBufferRef bgra, int orientation);

/// A BGRA picture as JPEG bytes at `quality` (0…100); absent on failure.
std::optional<std::vector<uint8_t>> encodeJpeg(const PixelBuffer& bgra, int quality);

}  // namespace velmorant::StillImage
