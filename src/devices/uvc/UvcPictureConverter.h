#pragma once
// Turns a camera picture into a 4:2:2 8-bit '2vuy' picture from a bounded pool: UYVY is copied,
// YUYV swizzled, Motion-JPEG decoded with libavcodec and converted from full to video range by
// libswscale, and the planar layouts converted by libswscale. A picture that cannot be read
// (a corrupt or truncated JPEG, a layout without a conversion) is dropped and counted.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/FFmpeg.h"
#include "base/PixelBuffer.h"
#include "base/SwsConverter.h"
#include "devices/uvc/UvcBackend.h"

namespace velmorant {

class UvcPictureConverter {
public:
    /// Pictures kept for reuse, and the most that may be out at once (the next is dropped).
    static constexpr size_t poolSize = 8;
    static constexpr size_t allocationThreshold = 16;

    UvcPictureConverter();
    ~UvcPictureConverter();
    UvcPictureConverter(const UvcPictureConverter&) = delete;
    UvcPictureConverter& operator=(const UvcPictureConverter&) = delete;

    /// The picture as '2vuy' at the size it really has; null when it was dropped.
    PixelBufferRef convert(const UvcSample& sample);
    /// Pictures dropped since construction or the last reset.
    uint64_t droppedFrames() const { return dropped_; }
    void resetCount() { dropped_ = 0; }

    /// Swaps the bytes of every YUYV pair into UYVY order: Y0 U Y1 V → U Y0 V Y1.
    static void swizzleYuyvRow(const uint8_t* src, uint8_t* dst, int width);

private:
    PixelBufferRef acquire(int width, int height);
    PixelBufferRef convertPacked(const UvcSample& sample);
    PixelBufferRef convertJPEG(const UvcSample& sample);
    PixelBufferRef convertPlanar(const UvcSample& sample);
    PixelBufferRef drop();

    std::shared_ptr<PixelBufferPool> pool_;
    ffmpeg::CodecContext decoder_;
    ffmpeg::Packet packet_;
    ffmpeg::Frame frame_;
    std::vector<uint8_t> padded_;
    SwsConverter sws_;
    uint64_t dropped_ = 0;
};

}  // namespace velmorant
