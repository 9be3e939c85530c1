#pragma once
// Pictures for the ProRes encoder tests and their measures: sources made here or by ffmpeg's
// generators, libavcodec's ProRes decoder and encoder as the peer, and PSNR.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/PixelBuffer.h"
#include "capture/RecordingCodec.h"

namespace velmorant::test {

/// A 4:2:2 picture in 10-bit planes.
struct Planes {
    int width = 0, height = 0;
    std::vector<uint16_t> y, cb, cr;
};

Planes planesOf(const PixelBuffer& picture);
/// The planes as a '2vuy' (values / 4) or v210 picture.
PixelBufferRef pictureOf(const Planes& planes, PixelFormat format);

/// `frames` pictures of an ffmpeg lavfi source (e.g. "testsrc2", "mandelbrot") as raw
/// '2vuy' or v210; empty when ffmpeg is missing or fails.
std::vector<PixelBufferRef> ffmpegSource(const std::string& source, PixelFormat format, int width, int height,
                                         int frames);

/// Every frame decoded by libavcodec's ProRes decoder; absent when any frame fails or decodes
/// to another size.
std::optional<std::vector<Planes>> decodeProRes(const std::vector<std::vector<uint8_t>>& frames, int width,
                                                int height);

/// The pictures through libavcodec's ProRes encoder ("prores") at the codec's profile.
std::vector<std::vector<uint8_t>> libavcodecProRes(const std::vector<Planes>& pictures, RecordingCodec codec);

/// The quantiser index of each slice of a progressive frame of ours, in picture order;
/// `end` (when given) is where the slices' bytes end, the frame's size when it is whole.
std::vector<int> sliceQuantisers(const std::vector<uint8_t>& frame, size_t* end = nullptr);

/// PSNR of all three planes together against peak 1023; 100 when equal.
double psnr(const Planes& a, const Planes& b);
/// PSNR of the luma of rows `firstRow` up to `endRow` (exclusive) alone.
double lumaPsnr(const Planes& a, const Planes& b, int firstRow, int endRow);

}  // namespace velmorant::test
