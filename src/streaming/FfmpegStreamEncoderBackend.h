#pragma once
// Stream H.264 sessions on libavcodec: h264_vaapi where a VAAPI device works and hardware is
// asked for, else libx264 (preset superfast, tune zerolatency with frame threads, High
// profile, no B-frames, average bit rate capped at 110 % over one second, BT.709 video range).
// x264's Annex B output becomes 4-byte length-prefixed NAL units; its parameter sets become the
// avcC record. Output is produced inside `submit`, on the caller's thread; with x264's frame
// threads a picture's output comes out of the calls for up to `threads` − 1 later pictures.
#include <memory>
#include <span>
#include <vector>

#include "streaming/StreamEncoderBackend.h"

namespace velmorant {

class FfmpegStreamEncoderBackend final : public EncoderBackend {
public:
    struct Options {
        /// x264 frame threads: each codes its own picture a few rows behind the one before.
        /// Sliced threads wait for their slowest slice on every picture, so on a machine whose
        /// cores other work shares, one slice thread kept waiting held up the whole stream.
        int threads = 4;
        /// Try the VAAPI encoder when hardware is asked for.
        bool tryHardware = true;
    };
    static constexpr const char* x264Preset = "superfast";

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
