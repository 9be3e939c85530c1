#pragma once
// Brings a picture of any size and layout to another size and layout: scaled to fit whole,
// centred. libswscale does the scaling; v210, which it cannot read or write, goes through
// planar 10-bit 4:2:2. Conversions between RGB and YCbCr use the BT.601 matrix unless BT.709
// is asked for; YCbCr is video range either way. One thread at a time.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "base/FFmpeg.h"
#include "base/PixelBuffer.h"

namespace velmorant {

/// Moves one picture into another buffer, scaling and converting as it must.
class PixelTransferSession {
public:
    virtual ~PixelTransferSession() = default;
    /// `source` into `destination`; false when it cannot (the destination may be partly written).
    virtual bool transfer(const PixelBuffer& source, PixelBuffer& destination) = 0;
};

class LetterboxTransfer final : public PixelTransferSession {
public:
    static constexpr size_t poolSize = 4;

    enum class Matrix { bt601, bt709 };

    /// A transfer into buffers the caller gives (`transfer(source, destination)`).
    explicit LetterboxTransfer(Matrix matrix = Matrix::bt601) : matrix_(matrix) {}
    /// Also keeps a pool of at least 4 reused `format` pictures of `width` × `height` for
    /// `transfer(source)`.
    LetterboxTransfer(PixelFormat format, int width, int height, Matrix matrix = Matrix::bt601);
    ~LetterboxTransfer() override;
    LetterboxTransfer(const LetterboxTransfer&) = delete;
    LetterboxTransfer& operator=(const LetterboxTransfer&) = delete;

    /// False when the pooled output layout cannot be made.
    bool isValid() const { return valid_; }
    /// `source` letterboxed into a pooled picture with black bands; null when its layout
    /// cannot be read.
    PixelBufferRef transfer(const PixelBuffer& source);
    /// `source` scaled to fit `destination` and centred. Outside the picture a v210
    /// destination comes out black; other layouts keep what they held (fill them black first
    /// when the aspect ratios differ).
    bool transfer(const PixelBuffer& source, PixelBuffer& destination) override;

private:
    SwsContext* scaler(int sw, int sh, AVPixelFormat sf, int dw, int dh, AVPixelFormat df);

    PixelFormat format_ = PixelFormat::bgra;
    int width_ = 0, height_ = 0;
    Matrix matrix_ = Matrix::bt601;
    bool valid_ = false;
    std::shared_ptr<PixelBufferPool> pool_;
    std::map<std::tuple<int, int, int, int, int, int>, ffmpeg::Sws> scalers_;
    PixelBufferRef unpacked_;  // v210 source as planar 10-bit
    PixelBufferRef planar_;    // v210 destination before packing
};

/// The libswscale layout of a buffer format; AV_PIX_FMT_NONE for v210.
AVPixelFormat avPixelFormat(PixelFormat format);

/// Fills every row of the buffer, padding included, with black in its own layout: a 16-byte
/// pattern per row for the packed layouts (ARGB FF 00 00 00, BGRA 00 00 00 FF, '2vuy'
/// 80 10 80 10, v210 the words 0x20010200 0x04080040 twice), video-range black per plane for
/// the planar ones, zeros for a layout it does not know.
void fillBlack(PixelBuffer& buffer);
/// The row fill itself: `rows` rows of `bytesPerRow` bytes from `base`, each filled with the
/// 16-byte pattern of `format` (zeros when it has none) repeated from the row's start; a row
/// whose length is not a multiple of 16 ends with a shortened copy and nothing past it is written.
void fillBlackRows(uint8_t* base, size_t bytesPerRow, int rows, PixelFormat format);

}  // namespace velmorant
