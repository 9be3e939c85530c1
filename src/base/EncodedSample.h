#pragma once
// One compressed picture or block of sound with its timing, as the encoders produce and the
// movie writers and rings keep it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/MediaTime.h"

namespace velmorant {

/// What a decoder or muxer needs to know about a stream of samples; shared by every sample of it.
struct CodecDescription {
    enum class Kind { video, audio };
    Kind kind = Kind::video;
    uint32_t fourcc = 0;          // e.g. 'apcn', 'hvc1', 'avc1', 'lpcm'
    std::string codecName;        // FFmpeg codec name, e.g. "prores", "hevc", "h264", "pcm_s32le"
    int32_t width = 0, height = 0;
    int32_t sampleRate = 0, channelCount = 0, bitsPerSample = 0;
    std::vector<uint8_t> extradata;  // parameter sets where the codec has them
    // Video: scan and colour tags as FFmpeg numbers them (AVFieldOrder, AVColorPrimaries,
    // AVColorTransferCharacteristic, AVColorSpace), for a muxer's stream parameters.
    // 0 (field order) and 2 (colours) mean unknown.
    int32_t fieldOrder = 0;
    int32_t colorPrimaries = 2, colorTransfer = 2, colorMatrix = 2;

    bool operator==(const CodecDescription&) const = default;
};

struct EncodedSample {
    std::shared_ptr<const std::vector<uint8_t>> data;
    MediaTime pts;
    MediaTime dts;
    MediaTime duration;
    bool keyFrame = true;
    std::shared_ptr<const CodecDescription> description;

    size_t size() const { return data ? data->size() : 0; }
    /// The same bytes with new timing (no copy of the data).
    EncodedSample retimed(MediaTime newPts, MediaTime newDuration) const {
        EncodedSample s = *this;
        s.pts = newPts;
        s.dts = newPts;
        s.duration = newDuration;
        return s;
    }
};

constexpr uint32_t fourCC(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

}  // namespace velmorant
