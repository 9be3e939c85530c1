#pragma once
// Program sound (48 kHz interleaved stereo float) into AAC-LC packets for a live stream, with
// libavcodec's native "aac" encoder. Packets are stamped with the timeline time of the
// 1,024-frame chunk that produced them; the encoder's one-chunk delay is not corrected for.
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "base/Connection.h"
#include "base/FFmpeg.h"

namespace velmorant {

struct EncodedAudioPacket {
    /// One raw AAC access unit, without an ADTS header.
    std::vector<uint8_t> data;
    /// Presentation time on the stream's timeline, milliseconds.
    double ptsMs = 0;
};

class StreamAudioEncoder {
public:
    static constexpr double sampleRate = 48'000;
    static constexpr int framesPerPacket = 1024;

    /// Throws CaptureError::startFailed "AAC encoder unavailable (status)" when no encoder can be
    /// opened, and names a bit rate outside 1 … 4,294,967,295.
    explicit StreamAudioEncoder(int64_t bitrate);
    ~StreamAudioEncoder();
    StreamAudioEncoder(const StreamAudioEncoder&) = delete;
    StreamAudioEncoder& operator=(const StreamAudioEncoder&) = delete;

    /// Queues a block of interleaved stereo samples whose first frame sits at `atSample` on the
    /// Program sample timeline, and encodes every whole chunk. A block that does not continue the
    /// queued ones starts a new time line at `atSample`; a block of fewer than 2 samples is
    /// ignored. Called on one thread at a time (the stream's queue).
    void encode(std::span<const float> stereo, int64_t atSample);

    /// Each packet, on the thread that called `encode`.
    [[nodiscard]] Connection connectPacket(std::function<void(const EncodedAudioPacket&)> listener);

    int64_t bitrate() const { return bitrate_; }
    /// The MPEG-4 AudioSpecificConfig of the stream (11 90 for AAC-LC, 48 kHz, stereo).
    const std::vector<uint8_t>& audioSpecificConfig() const { return audioSpecificConfig_; }
    int packetsEncoded() const { return packetsEncoded_; }

    /// The AudioSpecificConfig inside an MPEG-4 elementary stream descriptor (its decoder
    /// specific info); a cookie without one, or shorter than 5 bytes, is returned unchanged.
    static std::vector<uint8_t> audioSpecificConfig(std::span<const uint8_t> fromMagicCookie);

private:
    void drain();
    /// One chunk of `inputScratch_` through the encoder; the packets it yields, if any.
    void encodeChunk(double ptsMs);

    int64_t bitrate_;
    ffmpeg::CodecContext codec_;
    ffmpeg::Frame frame_;
    ffmpeg::Packet packet_;
    int64_t framesSubmitted_ = 0;  // the encoder's own sample clock

    std::mutex fifoLock_;
    std::vector<float> fifo_;
    int64_t framesEncoded_ = 0;
    int64_t anchorSample_ = 0;

    std::mutex drainLock_;
    std::vector<float> inputScratch_;
    std::vector<uint8_t> audioSpecificConfig_;
    int packetsEncoded_ = 0;

    Signal<const EncodedAudioPacket&> packetSignal_;
};

}  // namespace velmorant
