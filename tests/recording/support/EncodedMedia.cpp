#include "recording/support/EncodedMedia.h"

#include <cstring>
#include <functional>
#include <fstream>
#include <stdexcept>

#include "base/FFmpeg.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace velmorant::test {

ProResFrames::ProResFrames(FrameRate rate, int width, int height) : rate_(rate), width_(width), height_(height) {
    ffmpeg::quietLogging();
    const AVCodec* codec = avcodec_find_encoder_by_name("prores");
    if (!codec) throw std::runtime_error("FFmpeg has no prores encoder");
    encoder_ = avcodec_alloc_context3(codec);
    encoder_->width = width;
    encoder_->height = height;
    encoder_->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    encoder_->time_base = AVRational{rate.duration, rate.timescale};
    if (avcodec_open2(encoder_, codec, nullptr) < 0) throw std::runtime_error("cannot open the prores encoder");
    auto d = std::make_shared<CodecDescription>();
    d->kind = CodecDescription::Kind::video;
    d->fourcc = fourCC("apcn");
    d->codecName = "prores";
    d->width = width;
    d->height = height;
    format_ = d;
}

ProResFrames::~ProResFrames() { avcodec_free_context(&encoder_); }

EncodedSample ProResFrames::frame(int64_t frameIndex) {
    auto picture = ffmpeg::makeFrame();
    picture->format = encoder_->pix_fmt;
    picture->width = width_;
    picture->height = height_;
    if (av_frame_get_buffer(picture.get(), 0) < 0) throw std::runtime_error("frame buffer");
    uint16_t luma = uint16_t((16 + 8 * (frameIndex % 25)) << 2);
    for (int plane = 0; plane < 3; ++plane) {
        int w = plane == 0 ? width_ : width_ / 2;
        for (int row = 0; row < height_; ++row) {
            auto* line = reinterpret_cast<uint16_t*>(picture->data[plane] + row * picture->linesize[plane]);
            for (int x = 0; x < w; ++x) line[x] = plane == 0 ? luma : uint16_t(512);
        }
    }
    picture->pts = frameIndex;
    auto packet = ffmpeg::makePacket();
    if (avcodec_send_frame(encoder_, picture.get()) < 0 || avcodec_receive_packet(encoder_, packet.get()) < 0)
        throw std::runtime_error("prores encoding failed");
    EncodedSample sample;
    sample.data = std::make_shared<const std::vector<uint8_t>>(packet->data, packet->data + packet->size);
    sample.pts = rate_.time(frameIndex);
    sample.dts = sample.pts;
    sample.duration = rate_.frameDurationTime();
    sample.keyFrame = true;
    sample.description = format_;
    return sample;
}

TimedAudioPacket pcmPacket(const AudioFormat& format, int64_t frameCount, MediaTime timelineTime) {
    size_t bytes = size_t(frameCount * format.channelCount * (format.bitDepth / 8));
    auto data = std::make_shared<std::vector<uint8_t>>(bytes);
    for (size_t i = 0; i < bytes; ++i) (*data)[i] = uint8_t(i * 7);
    TimedAudioPacket packet;
    packet.packet.data = data;
    packet.packet.frameCount = frameCount;
    packet.packet.format = format;
    packet.timelineTime = timelineTime;
    return packet;
}

ToneFeed::ToneFeed(FrameRate rate, AudioFormat format) : rate_(rate), format_(format), tone_(format) {}

TimedAudioPacket ToneFeed::packet(int64_t frame) {
    const int64_t scaled = int64_t(rate_.duration) * format_.sampleRate + remainder_;
    const int64_t count = scaled / rate_.timescale;
    remainder_ = scaled % rate_.timescale;
    TimedAudioPacket p;
    p.packet.data = std::make_shared<const std::vector<uint8_t>>(tone_.generate(count));
    p.packet.frameCount = count;
    p.packet.format = format_;
    p.packet.streamTime = rate_.time(frame);
    p.timelineTime = rate_.time(frame);
    return p;
}

int64_t ToneFeed::samplesBefore(int64_t frame) const {
    return int64_t(__int128(frame) * rate_.duration * format_.sampleRate / rate_.timescale);
}

namespace {

std::map<int64_t, int> decodeEach(const std::filesystem::path& movie, const std::function<int(const AVFrame&)>& read) {
    std::map<int64_t, int> out;
    auto ctx = ffmpeg::openInput(movie.string());
    if (!ctx) return out;
    int stream = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return out;
    // As the replay readers do: the sound of a fragment cut off by a crash lies after its
    // pictures and would end the reading with an error before pictures that are whole.
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        if (int(i) != stream) ctx->streams[i]->discard = AVDISCARD_ALL;
    const AVCodec* codec = avcodec_find_decoder(ctx->streams[stream]->codecpar->codec_id);
    if (!codec) return out;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    if (!decoder) return out;
    if (avcodec_parameters_to_context(decoder, ctx->streams[stream]->codecpar) < 0 ||
        avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        return out;
    }
    auto pkt = ffmpeg::makePacket();
    auto frame = ffmpeg::makeFrame();
    auto take = [&] {
        while (avcodec_receive_frame(decoder, frame.get()) >= 0) {
            out[frame->best_effort_timestamp] = read(*frame);
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(ctx.get(), pkt.get()) >= 0) {
        if (pkt->stream_index == stream && !(pkt->flags & AV_PKT_FLAG_CORRUPT)) {
            if (avcodec_send_packet(decoder, pkt.get()) >= 0) take();
        }
        av_packet_unref(pkt.get());
    }
    avcodec_send_packet(decoder, nullptr);
    take();
    avcodec_free_context(&decoder);
    return out;
}

/// 8-bit luma at (x, y) of a planar decoded picture.
int lumaAt(const AVFrame& frame, int x, int y) {
    const int bits = av_pix_fmt_desc_get(AVPixelFormat(frame.format))->comp[0].depth;
    const uint8_t* row = frame.data[0] + ptrdiff_t(y) * frame.linesize[0];
    return bits > 8 ? reinterpret_cast<const uint16_t*>(row)[x] >> (bits - 8) : row[x];
}

}  // namespace

std::map<int64_t, int> decodedPictures(const std::filesystem::path& movie) {
    return decodeEach(movie, [](const AVFrame& frame) { return lumaAt(frame, 0, 0); });
}

std::map<int64_t, int> decodedFrameNumbersMod25(const std::filesystem::path& movie) {
    auto pictures = decodedPictures(movie);
    for (auto& [pts, luma] : pictures) luma = (luma - 16 + 4) / 8;  // painted as 16 + 8 × (f mod 25)
    return pictures;
}

std::map<int64_t, int> decodedPictureCodes(const std::filesystem::path& movie) {
    return decodeEach(movie, [](const AVFrame& frame) {
        if (frame.width < codeBits * codeBlock || frame.height < codeBlock) return -1;
        int code = 0;
        for (int bit = 0; bit < codeBits; ++bit)
            if (lumaAt(frame, bit * codeBlock + codeBlock / 2, codeBlock / 2) > 128) code |= 1 << bit;
        return code;
    });
}

void paintPictureCode(PixelBuffer& picture, int64_t frame) {
    // '2vuy': Cb Y0 Cr Y1. Neutral chroma, and the code's bits as black or white blocks.
    for (int y = 0; y < picture.height(); ++y) {
        uint8_t* row = picture.data() + picture.stride() * size_t(y);
        for (int x = 0; x < picture.width(); ++x) {
            const int bit = x / codeBlock;
            uint8_t luma = 128;
            if (y < codeBlock && bit < codeBits) luma = (frame >> bit) & 1 ? 235 : 16;
            row[2 * x] = 128;
            row[2 * x + 1] = luma;
        }
    }
}

std::vector<DemuxedStream> demux(const std::filesystem::path& movie) {
    auto ctx = ffmpeg::openInput(movie.string());
    if (!ctx) return {};
    std::vector<DemuxedStream> streams(ctx->nb_streams);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* s = ctx->streams[i];
        auto& d = streams[i];
        d.isVideo = s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        d.codecName = avcodec_get_name(s->codecpar->codec_id);
        char tag[AV_FOURCC_MAX_STRING_SIZE] = {0};
        d.codecTag = av_fourcc_make_string(tag, s->codecpar->codec_tag);
        d.timeBaseNum = s->time_base.num;
        d.timeBaseDen = s->time_base.den;
        d.sampleRate = s->codecpar->sample_rate;
        d.channels = s->codecpar->ch_layout.nb_channels;
    }
    auto pkt = ffmpeg::makePacket();
    while (av_read_frame(ctx.get(), pkt.get()) >= 0) {
        if (pkt->stream_index >= 0 && size_t(pkt->stream_index) < streams.size()) {
            streams[size_t(pkt->stream_index)].pts.push_back(pkt->pts);
            streams[size_t(pkt->stream_index)].byteSizes.push_back(pkt->size);
            streams[size_t(pkt->stream_index)].corrupt.push_back(pkt->flags & AV_PKT_FLAG_CORRUPT);
            streams[size_t(pkt->stream_index)].data.emplace_back(pkt->data, pkt->data + pkt->size);
        }
        av_packet_unref(pkt.get());
    }
    return streams;
}

std::vector<uint64_t> topLevelBoxOffsets(const std::filesystem::path& movie, const char (&type)[5]) {
    std::ifstream in(movie, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint64_t> offsets;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        auto byte = [&](size_t i) { return uint64_t(uint8_t(bytes[at + i])); };
        uint64_t size = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (size_t i = 8; i < 16; ++i) size = size << 8 | byte(i);
        }
        if (std::memcmp(&bytes[at + 4], type, 4) == 0) offsets.push_back(at);
        if (size < 8) break;
        at += size;
    }
    return offsets;
}

int countTopLevelBoxes(const std::filesystem::path& movie, const char (&type)[5]) {
    return int(topLevelBoxOffsets(movie, type).size());
}

}  // namespace velmorant::test
