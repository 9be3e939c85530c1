#pragma once
// Brings captured pictures into the planar layout an encoder takes, writing straight into the
// encoder's input frame (no intermediate picture). '2vuy', BGRA and ARGB go through libswscale;
// v210 has no libswscale input, so it goes through the planar unpacker in base/V210.
#include <cstdint>
#include <vector>

#include "base/FFmpeg.h"
#include "base/PixelBuffer.h"
#include "capture/CaptureFormat.h"

namespace velmorant {

class EncoderInputConverter {
public:
    /// Destinations: AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUV420P, AV_PIX_FMT_NV12. For an
    /// interlaced `scanMode` with a 4:2:0 destination, chroma is halved within each field so the
    /// two fields' colours are not mixed. RGB sources are converted with the matrix of
    /// `colorspace` into video range.
    EncoderInputConverter(CapturePixelFormat source, int width, int height, AVPixelFormat destination,
                     VideoColorspace colorspace, ScanMode scanMode);
    EncoderInputConverter(const EncoderInputConverter&) = delete;
    EncoderInputConverter& operator=(const EncoderInputConverter&) = delete;

    static bool supports(AVPixelFormat destination);
    /// False when the converter could not be set up (unsupported destination, no scaler).
    bool isValid() const { return valid_; }

    /// Converts `picture` into `frame`, which must already hold writable buffers of the
    /// destination format and size. 0, or AVERROR(EINVAL) when the picture has another layout
    /// or size than the converter was made for.
    int convert(const PixelBuffer& picture, AVFrame& frame);

private:
    void convertV210(const PixelBuffer& picture, AVFrame& frame);

    CapturePixelFormat source_;
    int width_, height_;
    AVPixelFormat destination_;
    bool fieldWise_ = false;
    bool valid_ = false;
    ffmpeg::Sws sws_;
    // For 4:2:0 from v210: one unpacked luma row and the chroma of the two rows that are averaged.
    std::vector<uint16_t> luma_, cbA_, crA_, cbB_, crB_;
};

}  // namespace velmorant
