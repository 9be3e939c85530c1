#pragma once
// Brings a picture of any size and layout to one fixed size and layout: scaled to fit whole,
// centred, the rest black. libswscale does the scaling; v210, which it cannot read or write, goes
// through planar 10-bit 4:2:2. Output pictures come from a pool of at least 4 reused buffers.
// Conversions between RGB and YCbCr use the BT.601 matrix unless BT.709 is asked for; YCbCr is
// video range either way. One thread at a time.
#include <map>
#include <memory>
#include <tuple>

#include "base/FFmpeg.h"
#include "base/PixelBuffer.h"

namespace velmorant {

class LetterboxTransfer {
public:
    static constexpr size_t poolSize = 4;

    enum class Matrix { bt601, bt709 };

    LetterboxTransfer(PixelFormat format, int width, int height, Matrix matrix = Matrix::bt601);
    ~LetterboxTransfer();
    LetterboxTransfer(const LetterboxTransfer&) = delete;
    LetterboxTransfer& operator=(const LetterboxTransfer&) = delete;

    /// False when the output layout cannot be made.
    bool isValid() const { return valid_; }
    /// `source` letterboxed into a pooled picture; null when its layout cannot be read.
    PixelBufferRef transfer(const PixelBuffer& source);

private:
    SwsContext* scaler(int sw, int sh, AVPixelFormat sf, int dw, int dh, AVPixelFormat df);

    PixelFormat format_;
    int width_, height_;
    Matrix matrix_;
    bool valid_ = false;
    std::shared_ptr<PixelBufferPool> pool_;
    std::map<std::tuple<int, int, int, int, int, int>, ffmpeg::Sws> scalers_;
    PixelBufferRef unpacked_;  // v210 source as planar 10-bit
    PixelBufferRef planar_;    // v210 destination before packing
};

/// The libswscale layout of a buffer format; AV_PIX_FMT_NONE for v210.
AVPixelFormat avPixelFormat(PixelFormat format);
/// Fills a picture with opaque black in its own layout.
void fillBlack(PixelBuffer& buffer);

}  // namespace velmorant
