#pragma once
// Decodes batches of ADTS frames (one PES unit or one packed segment at a time) into 48 kHz
// interleaved stereo 32-bit float with libavcodec's AAC decoder: mono comes out as two equal
// channels, more than two channels are downmixed with libswresample, and other rates go through
// a StereoResampler. Owned by one reader and called from its queue only (no locking).
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/FFmpeg.h"
#include "base/StereoResampler.h"
#include "ingest/ts/ADTS.h"

struct SwrContext;

namespace velmorant {

class AACDecoder {
public:
    AACDecoder();
    ~AACDecoder();
    AACDecoder(const AACDecoder&) = delete;
    AACDecoder& operator=(const AACDecoder&) = delete;

    /// Interleaved left/right floats at 48 kHz for the frames that share the first frame's object
    /// type, sampling index and channel configuration (the others are dropped); empty when nothing
    /// could be decoded. A first frame of another configuration than the last sets the decoder up
    /// anew and logs "Network source sound: AAC …".
    /// A batch gives at most `maxBatchSeconds` of sound; its later frames are dropped, so a few
    /// megabytes of tiny frames from the network cannot decode into gigabytes of samples.
    std::vector<float> decode(std::span<const ADTS::Frame> frames);
    /// The longest sound of one batch: a whole segment of the longest target duration.
    static constexpr double maxBatchSeconds = 60;
    /// Forgets the decoder's running state and starts a fresh resampler; the configuration stays.
    void reset();

    /// The configuration the decoder was last set up for.
    const std::optional<ADTS::Header>& header() const { return header_; }
    /// Present while the stream's rate is not 48 kHz.
    const StereoResampler* resampler() const { return resampler_.get(); }

private:
    struct SwrDeleter {
        void operator()(SwrContext* s) const;
    };

    void configure(const ADTS::Header& header);
    void resetResampler();
    /// Appends one decoded frame to `out` as interleaved stereo at the configured rate.
    bool appendInterleaved(const AVFrame& frame, std::vector<float>& out);

    std::optional<ADTS::Header> header_;
    ffmpeg::CodecContext converter_;
    int rate_ = 0;
    std::unique_ptr<StereoResampler> resampler_;
    // Converts what is not mono or stereo planar float at the configured rate (downmixing).
    std::unique_ptr<SwrContext, SwrDeleter> downmix_;
    int downmixRate_ = 0, downmixChannels_ = 0, downmixFormat_ = -1;
    ffmpeg::Packet packet_;
    ffmpeg::Frame frame_;
};

}  // namespace velmorant
