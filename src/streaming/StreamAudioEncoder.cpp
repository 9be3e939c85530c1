#include "streaming/StreamAudioEncoder.h"

#include <fmt/format.h>

#include "capture/CaptureError.h"
#include "diagnostics/AppLog.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace velmorant {

namespace {
constexpr size_t chunkFloats = 2 * StreamAudioEncoder::framesPerPacket;
constexpr int64_t maximumAudioBitrate = 4'294'967'295;
}  // namespace

StreamAudioEncoder::StreamAudioEncoder(int64_t bitrate) : bitrate_(bitrate), inputScratch_(chunkFloats) {
    if (bitrate <= 0 || bitrate > maximumAudioBitrate)
        throw CaptureError::startFailed(fmt::format("audio bit rate {} is not usable", bitrate));
    ffmpeg::quietLogging();
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    int status = AVERROR_ENCODER_NOT_FOUND;
    if (aac) {
        codec_.reset(avcodec_alloc_context3(aac));
        AVCodecContext* c = codec_.get();
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        c->sample_rate = int(sampleRate);
        av_channel_layout_default(&c->ch_layout, 2);
        c->bit_rate = bitrate;
        c->profile = FF_PROFILE_AAC_LOW;
        c->time_base = AVRational{1, int(sampleRate)};
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        status = avcodec_open2(c, aac, nullptr);
    }
    frame_ = ffmpeg::makeFrame();
    packet_ = ffmpeg::makePacket();
    if (status >= 0 && frame_ && packet_) {
        frame_->format = AV_SAMPLE_FMT_FLTP;
        frame_->sample_rate = int(sampleRate);
        frame_->nb_samples = framesPerPacket;
        av_channel_layout_default(&frame_->ch_layout, 2);
        status = av_frame_get_buffer(frame_.get(), 0);
    }
    if (status < 0 || !frame_ || !packet_)
        throw CaptureError::startFailed(fmt::format("AAC encoder unavailable ({})", status));

    // The encoder's global header is the AudioSpecificConfig itself, followed by a sync
    // extension that only says "no SBR"; peers expect the two bytes of the AAC-LC core.
    const AVCodecContext* c = codec_.get();
    if (c->extradata && c->extradata_size >= 2) {
        const uint8_t* asc = c->extradata;
        const bool plainLowComplexity = (asc[0] >> 3) == 2 && ((asc[0] & 0x07) << 1 | asc[1] >> 7) != 0x0F;
        const size_t size = plainLowComplexity ? 2 : size_t(c->extradata_size);
        audioSpecificConfig_.assign(asc, asc + size);
    }
    if (audioSpecificConfig_.empty()) audioSpecificConfig_ = {0x11, 0x90};

    AppLog::shared().info(LogCategory::audio, [&] {
        return fmt::format("Stream audio encoder: AAC-LC 48 kHz stereo {} kbps", bitrate / 1000);
    });
}

StreamAudioEncoder::~StreamAudioEncoder() { packetSignal_.disconnectAll(); }

Connection StreamAudioEncoder::connectPacket(std::function<void(const EncodedAudioPacket&)> listener) {
    return packetSignal_.connect(std::move(listener));
}

std::vector<uint8_t> StreamAudioEncoder::audioSpecificConfig(std::span<const uint8_t> cookie) {
    const std::vector<uint8_t> whole(cookie.begin(), cookie.end());
    if (cookie.size() < 5) return whole;
    size_t i = 0;
    while (i < cookie.size()) {
        const uint8_t tag = cookie[i];
        size_t j = i + 1;
        size_t length = 0;
        for (int n = 0; n < 4 && j < cookie.size(); ++n) {
            const uint8_t b = cookie[j++];
            length = (length << 7) | (b & 0x7F);
            if (!(b & 0x80)) break;
        }
        switch (tag) {
            case 3: i = j + 3; break;
            case 4: i = j + 13; break;
            case 5: {
                if (j >= cookie.size()) return whole;
                const size_t end = std::min(cookie.size(), j + length);
                return std::vector<uint8_t>(cookie.begin() + ptrdiff_t(j), cookie.begin() + ptrdiff_t(end));
            }
            default: i = j + length; break;
        }
    }
    return whole;
}

void StreamAudioEncoder::encode(std::span<const float> stereo, int64_t atSample) {
    if (stereo.size() < 2) return;
    {
        std::lock_guard lock(fifoLock_);
        const int64_t expected = anchorSample_ + framesEncoded_ + int64_t(fifo_.size() / 2);
        if (atSample != expected) {
            fifo_.clear();
            anchorSample_ = atSample;
            framesEncoded_ = 0;
        }
        fifo_.insert(fifo_.end(), stereo.begin(), stereo.end());
    }
    drain();
}

void StreamAudioEncoder::drain() {
    std::unique_lock drainLock(drainLock_, std::try_to_lock);
    if (!drainLock.owns_lock()) return;  // the holder encodes what was just queued
    std::unique_lock fifoLock(fifoLock_);
    while (fifo_.size() >= chunkFloats) {
        std::copy(fifo_.begin(), fifo_.begin() + ptrdiff_t(chunkFloats), inputScratch_.begin());
        fifo_.erase(fifo_.begin(), fifo_.begin() + ptrdiff_t(chunkFloats));
        const double ptsMs = double(anchorSample_ + framesEncoded_) / sampleRate * 1000.0;
        framesEncoded_ += framesPerPacket;
        fifoLock.unlock();
        encodeChunk(ptsMs);
        fifoLock.lock();
    }
}

void StreamAudioEncoder::encodeChunk(double ptsMs) {
    if (av_frame_make_writable(frame_.get()) < 0) return;
    auto* left = reinterpret_cast<float*>(frame_->data[0]);
    auto* right = reinterpret_cast<float*>(frame_->data[1]);
    for (int i = 0; i < framesPerPacket; ++i) {
        left[i] = inputScratch_[2 * size_t(i)];
        right[i] = inputScratch_[2 * size_t(i) + 1];
    }
    frame_->pts = framesSubmitted_;
    framesSubmitted_ += framesPerPacket;
    if (avcodec_send_frame(codec_.get(), frame_.get()) < 0) return;
    // The first chunk only primes the encoder; after that each chunk yields one packet.
    while (avcodec_receive_packet(codec_.get(), packet_.get()) == 0) {
        if (packet_->size > 0) {
            EncodedAudioPacket out{std::vector<uint8_t>(packet_->data, packet_->data + packet_->size), ptsMs};
            ++packetsEncoded_;
            packetSignal_.emit(out);
        }
        av_packet_unref(packet_.get());
    }
}

}  // namespace velmorant
