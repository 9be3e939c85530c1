#include "ingest/ts/AACDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

extern "C" {
#include <libswresample/swresample.h>
}

#include "diagnostics/AppLog.h"

namespace velmorant {

void AACDecoder::SwrDeleter::operator()(SwrContext* s) const { swr_free(&s); }

AACDecoder::AACDecoder() : packet_(ffmpeg::makePacket()), frame_(ffmpeg::makeFrame()) {}

AACDecoder::~AACDecoder() = default;

namespace {
bool sameConfiguration(const ADTS::Header& a, const ADTS::Header& b) {
    return a.objectType == b.objectType && a.sampleRateIndex == b.sampleRateIndex && a.channels == b.channels;
}
}  // namespace

namespace {
// libavcodec's AAC decoder for a header, given the 2-byte AudioSpecificConfig built from it.
ffmpeg::CodecContext openConverter(const ADTS::Header& h, int rate) {
    ffmpeg::quietLogging();
    const AVCodec* codec = avcodec_find_decoder_by_name("aac");
    if (!codec) return nullptr;
    ffmpeg::CodecContext context(avcodec_alloc_context3(codec));
    if (!context) return nullptr;
    context->extradata = static_cast<uint8_t*>(av_mallocz(2 + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context->extradata) return nullptr;
    context->extradata[0] = uint8_t((h.objectType << 3) | (h.sampleRateIndex >> 1));
    context->extradata[1] = uint8_t(((h.sampleRateIndex & 1) << 7) | ((h.channels & 0x0F) << 3));
    context->extradata_size = 2;
    context->sample_rate = rate;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    return context;
}
}  // namespace

void AACDecoder::configure(const ADTS::Header& h) {
    header_ = h;
    converter_.reset();
    downmix_.reset();
    resampler_.reset();
    const int rate = ADTS::Header::sampleRate(h.sampleRateIndex);
    converter_ = openConverter(h, rate);
    if (!converter_) return;
    rate_ = rate;
    resetResampler();
    AppLog::shared().notice(LogCategory::capture, [&] {
        const std::string type = h.objectType == 2 ? std::string("LC") : fmt::format("type {}", h.objectType);
        return fmt::format("Network source sound: AAC {} {} Hz, {} ch", type, rate, h.channels);
    });
}

void AACDecoder::resetResampler() {
    resampler_.reset();
    if (rate_ != 48000) resampler_ = std::make_unique<StereoResampler>(double(rate_) / StereoResampler::outputRate);
}

void AACDecoder::reset() {
    if (!converter_) return;
    // libavcodec's flush keeps some history (the previous window shape), so the decoder starts
    // over from the same configuration instead: the next batch decodes as the first one did.
    if (auto fresh = openConverter(*header_, rate_)) {
        converter_ = std::move(fresh);
    } else {
        avcodec_flush_buffers(converter_.get());
    }
    downmix_.reset();
    resetResampler();
}

std::vector<float> AACDecoder::decode(std::span<const ADTS::Frame> frames) {
    std::vector<float> out;
    if (frames.empty()) return out;
    const ADTS::Header& first = frames.front().header;
    if (!header_ || !sameConfiguration(*header_, first)) configure(first);
    if (!converter_ || !packet_ || !frame_) return out;

    // The kept payloads, each followed by the zero padding libavcodec reads ahead into, in one
    // buffer that every frame's packet refers to.
    // 1,024 samples per frame at the stream's rate.
    const auto most = size_t(std::ceil(maxBatchSeconds * rate_ / 1024));
    size_t kept = 0, bytes = 0;
    for (const auto& f : frames) {
        if (!sameConfiguration(f.header, first)) continue;
        if (kept == most) break;
        ++kept;
        bytes += f.payload.size() + AV_INPUT_BUFFER_PADDING_SIZE;
    }
    AVBufferRef* batch = av_buffer_allocz(bytes);
    if (!batch) return out;
    out.reserve(kept * 1024 * 2);
    size_t at = 0;
    bool failed = false;
    size_t fed = 0;
    for (const auto& f : frames) {
        if (failed || fed == kept) break;
        if (!sameConfiguration(f.header, first)) continue;
        ++fed;
        uint8_t* data = batch->data + at;
        if (!f.payload.empty()) std::memcpy(data, f.payload.data(), f.payload.size());
        at += f.payload.size() + AV_INPUT_BUFFER_PADDING_SIZE;
        packet_->buf = av_buffer_ref(batch);
        if (!packet_->buf) {
            failed = true;
            break;
        }
        packet_->data = data;
        packet_->size = int(f.payload.size());
        const int sent = avcodec_send_packet(converter_.get(), packet_.get());
        av_packet_unref(packet_.get());
        if (sent < 0) {
            failed = true;
            break;
        }
        while (true) {
            const int rc = avcodec_receive_frame(converter_.get(), frame_.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
            const bool ok = rc == 0 && appendInterleaved(*frame_, out);
            av_frame_unref(frame_.get());
            if (!ok) {
                failed = true;
                break;
            }
        }
    }
    av_buffer_unref(&batch);
    if (failed) return {};
    if (resampler_ && !out.empty()) return resampler_->process(out);
    return out;
}

bool AACDecoder::appendInterleaved(const AVFrame& frame, std::vector<float>& out) {
    const int channels = frame.ch_layout.nb_channels;
    const auto count = size_t(std::max(frame.nb_samples, 0));
    if (channels < 1 || count == 0) return true;
    if (channels <= 2 && frame.format == AV_SAMPLE_FMT_FLTP && frame.sample_rate == rate_) {
        const auto* left = reinterpret_cast<const float*>(frame.extended_data[0]);
        const auto* right = reinterpret_cast<const float*>(frame.extended_data[channels == 2 ? 1 : 0]);
        const size_t at = out.size();
        out.resize(at + 2 * count);
        float* o = out.data() + at;
        for (size_t i = 0; i < count; ++i) {
            o[2 * i] = left[i];
            o[2 * i + 1] = right[i];
        }
        return true;
    }
    // More channels (or an unexpected layout or rate): libswresample makes stereo at the rate.
    if (!downmix_ || downmixRate_ != frame.sample_rate || downmixChannels_ != channels ||
        downmixFormat_ != frame.format) {
        downmix_.reset();
        SwrContext* swr = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO, input{};
        if (av_channel_layout_copy(&input, &frame.ch_layout) < 0) return false;
        const int rc = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, rate_, &input,
                                           AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&input);
        if (rc < 0) return false;
        downmix_.reset(swr);
        if (swr_init(swr) < 0) {
            downmix_.reset();
            return false;
        }
        downmixRate_ = frame.sample_rate;
        downmixChannels_ = channels;
        downmixFormat_ = frame.format;
    }
    const int capacity = swr_get_out_samples(downmix_.get(), int(count));
    if (capacity < 0) return false;
    const size_t at = out.size();
    out.resize(at + 2 * size_t(capacity));
    auto* o = reinterpret_cast<uint8_t*>(out.data() + at);
    const int made = swr_convert(downmix_.get(), &o, capacity, const_cast<const uint8_t**>(frame.extended_data),
                                 int(count));
    if (made < 0) return false;
    out.resize(at + 2 * size_t(made));
    return true;
}

}  // namespace velmorant
