#pragma once
// Stream H.264 sessions on libavcodec: h264_vaapi where a VAAPI device works and hardware is
// asked for, else libx264 (preset veryfast, tune zerolatency, High profile, no B-frames,
// average bit rate capped at 110 % over one second, BT.709 video range). x264's Annex B output
// becomes 4-byte length-prefixed NAL units; its parameter sets become the avcC record.
// Output is produced inside `submit`, on the caller's thread.
#include <memory>
#include <span>
#include <vector>

#include "streaming/StreamEncoderBackend.h"

namespace velmorant {

class FfmpegStreamEncoderBackend final : public EncoderBackend {
public:
    struct Options {
        /// Encoder threads (x264 slices): each picture is encoded by this many threads at once,
        /// so that a 1080p59.94 stream keeps its rate when the machine is busy.
        int threads = 4;
        /// Try the VAAPI encoder when hardware is asked for.
        bool tryHardware = true;
    };
    static constexpr const char* x264Preset = "veryfast";

    FfmpegStreamEncoderBackend() = default;
    explicit FfmpegStreamEncoderBackend(Options options) : options_(options) {}
    static std::shared_ptr<FfmpegStreamEncoderBackend> shared();

    std::unique_ptr<EncoderSession> makeSession(const StreamVideoSettings& settings, bool hardware,
                                                int32_t& status) override;

private:
    Options options_;
};

/// The AVC decoder configuration record (ISO/IEC 14496-15) of one SPS and one PPS of an 8-bit
/// 4:2:0 stream, with 4-byte NAL lengths; empty when the SPS is too short.
std::vector<uint8_t> avcDecoderConfiguration(std::span<const uint8_t> sps, std::span<const uint8_t> pps);

}  // namespace velmorant
