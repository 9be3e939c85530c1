// The transport-stream demultiplexer, the H.264 stream decoder and the AAC decoder, each beside
// FFmpeg doing the same work on the same bytes: libavformat's mpegts demuxer reading from memory,
// libavcodec's h264 decoder with sws_scale to BGRA at the same thread count, and libavcodec's aac
// decoder alone. The streams are made once per run by the ffmpeg command line from the test
// inputs' picture and tone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>

extern "C" {
#include <libavutil/opt.h>
}

#include "base/FFmpeg.h"
#include "ingest/ts/AACDecoder.h"
#include "ingest/ts/ADTS.h"
#include "ingest/ts/H264StreamDecoder.h"
#include "ingest/ts/MPEGTransportStream.h"
#include "support/MediaFixtures.h"

namespace velmorant {
namespace {

using Kind = MPEGTransportStream::Kind;

// Two seconds of 1080p at 29.97 with B-frames, at 6 Mbit/s over a grainy picture, and stereo
// sound: what a live HLS segment of a camera carries.
const std::vector<uint8_t>* segment1080() {
    static const std::optional<std::vector<uint8_t>> bytes = []() -> std::optional<std::vector<uint8_t>> {
        try {
            return test::makeVideo({.width = 1920, .height = 1080, .rate = FrameRate(1001, 30000), .frames = 60,
                                    .gop = 60, .bFrames = true, .audioRate = 48000, .noisyKbps = 6000});
        } catch (...) {
            return std::nullopt;
        }
    }();
    return bytes ? &*bytes : nullptr;
}

const std::vector<ADTS::Frame>* stereoFrames(int rate) {
    static std::map<int, std::optional<std::vector<ADTS::Frame>>> cache;
    auto it = cache.find(rate);
    if (it == cache.end()) {
        std::optional<std::vector<ADTS::Frame>> frames;
        try {
            frames = ADTS::frames(test::makeAudio({.rate = rate, .channels = 2, .seconds = 4}), 0);
        } catch (...) {
        }
        it = cache.emplace(rate, std::move(frames)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// ---- Demultiplexing ----

void BM_MPEGTransportStream_Demux(benchmark::State& state) {
    const auto* ts = segment1080();
    if (!ts) return state.SkipWithError("ffmpeg could not make the stream");
    size_t units = 0;
    for (auto _ : state) {
        MPEGTransportStream demuxer;
        auto packets = demuxer.demux(*ts, true);
        units += packets.size();
        benchmark::DoNotOptimize(packets.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ts->size()));
    state.counters["units"] = benchmark::Counter(double(units), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MPEGTransportStream_Demux)->Unit(benchmark::kMillisecond);

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
    static int read(void* opaque, uint8_t* buffer, int size) {
        auto* r = static_cast<MemoryReader*>(opaque);
        const size_t n = std::min(size_t(size), r->bytes->size() - r->at);
        if (n == 0) return AVERROR_EOF;
        std::memcpy(buffer, r->bytes->data() + r->at, n);
        r->at += n;
        return int(n);
    }
};

// The peer: libavformat's mpegts demuxer over the same bytes in memory, every packet read.
void BM_MPEGTransportStream_Demux_FFmpeg(benchmark::State& state) {
    const auto* ts = segment1080();
    if (!ts) return state.SkipWithError("ffmpeg could not make the stream");
    ffmpeg::quietLogging();
    const AVInputFormat* mpegts = av_find_input_format("mpegts");
    size_t units = 0;
    for (auto _ : state) {
        MemoryReader reader{ts};
        constexpr int bufferSize = 64 * 1024;
        auto* buffer = static_cast<uint8_t*>(av_malloc(bufferSize));
        AVIOContext* io = avio_alloc_context(buffer, bufferSize, 0, &reader, &MemoryReader::read, nullptr, nullptr);
        AVFormatContext* format = avformat_alloc_context();
        format->pb = io;
        if (avformat_open_input(&format, nullptr, mpegts, nullptr) < 0) {
            state.SkipWithError("libavformat could not open the stream");
            break;
        }
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            ++units;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        avformat_close_input(&format);
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(ts->size()));
    state.counters["units"] = benchmark::Counter(double(units), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MPEGTransportStream_Demux_FFmpeg)->Unit(benchmark::kMillisecond);

// ---- H.264 decoding to BGRA ----

const std::vector<test::Unit>* pictureUnits() {
    static const std::optional<std::vector<test::Unit>> units = []() -> std::optional<std::vector<test::Unit>> {
        const auto* ts = segment1080();
        if (!ts) return std::nullopt;
        return test::unitsOf(*ts, Kind::h264());
    }();
    return units && !units->empty() ? &*units : nullptr;
}

void reportPictures(benchmark::State& state, size_t pictures) {
    state.counters["fps"] = benchmark::Counter(double(pictures), benchmark::Counter::kIsRate);
    // Seconds per picture (shown in ms), against the 33 ms frame period.
    state.counters["s_per_picture"] =
        benchmark::Counter(double(pictures), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One access unit per iteration, in stream order, the stream repeating; the argument is the
// thread count (0: one per core).
void BM_H264StreamDecoder_1080p30(benchmark::State& state) {
    const auto* units = pictureUnits();
    if (!units) return state.SkipWithError("ffmpeg could not make the stream");
    H264StreamDecoder decoder(int(state.range(0)));
    size_t pictures = 0, next = 0;
    for (auto _ : state) {
        const auto& unit = (*units)[next];
        next = (next + 1) % units->size();
        decoder.decode(unit.data, unit.pts, std::nullopt, [&](const PixelBufferRef& p, int64_t) {
            benchmark::DoNotOptimize(p->data(0));
            ++pictures;
        });
    }
    reportPictures(state, pictures);
}
BENCHMARK(BM_H264StreamDecoder_1080p30)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The peer: libavcodec's h264 decoder (slice threads) fed the same access units as they came out
// of the stream, then sws_scale_frame to BGRA with the same flags and threads.
void BM_H264StreamDecoder_1080p30_FFmpeg(benchmark::State& state) {
    const auto* units = pictureUnits();
    if (!units) return state.SkipWithError("ffmpeg could not make the stream");
    ffmpeg::quietLogging();
    const int threads = int(state.range(0));
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    ffmpeg::CodecContext context(avcodec_alloc_context3(codec));
    context->thread_type = FF_THREAD_SLICE;
    context->thread_count = threads;
    context->pkt_timebase = AVRational{1, 90000};
    avcodec_open2(context.get(), codec, nullptr);
    std::vector<ffmpeg::Packet> packets;
    for (const auto& u : *units) {
        auto p = ffmpeg::makePacket();
        av_new_packet(p.get(), int(u.data.size()));
        std::memcpy(p->data, u.data.data(), u.data.size());
        p->pts = u.pts;
        packets.push_back(std::move(p));
    }
    auto frame = ffmpeg::makeFrame();
    auto bgra = ffmpeg::makeFrame();
    ffmpeg::Sws sws;
    auto packet = ffmpeg::makePacket();
    size_t pictures = 0, next = 0;
    for (auto _ : state) {
        av_packet_ref(packet.get(), packets[next].get());
        next = (next + 1) % packets.size();
        avcodec_send_packet(context.get(), packet.get());
        av_packet_unref(packet.get());
        while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
            if (!sws) {
                sws.reset(sws_alloc_context());
                av_opt_set_int(sws.get(), "srcw", frame->width, 0);
                av_opt_set_int(sws.get(), "srch", frame->height, 0);
                av_opt_set_int(sws.get(), "src_format", frame->format, 0);
                av_opt_set_int(sws.get(), "dstw", frame->width, 0);
                av_opt_set_int(sws.get(), "dsth", frame->height, 0);
                av_opt_set_int(sws.get(), "dst_format", AV_PIX_FMT_BGRA, 0);
                av_opt_set_int(sws.get(), "sws_flags", SWS_BILINEAR, 0);
                av_opt_set_int(sws.get(), "threads", threads, 0);
                if (sws_init_context(sws.get(), nullptr, nullptr) < 0) return state.SkipWithError("no converter");
                const int* matrix = sws_getCoefficients(SWS_CS_ITU709);
                sws_setColorspaceDetails(sws.get(), matrix, 0, matrix, 1, 0, 1 << 16, 1 << 16);
                bgra->format = AV_PIX_FMT_BGRA;
                bgra->width = frame->width;
                bgra->height = frame->height;
                av_frame_get_buffer(bgra.get(), 64);
            }
            sws_scale_frame(sws.get(), bgra.get(), frame.get());
            benchmark::DoNotOptimize(bgra->data[0]);
            av_frame_unref(frame.get());
            ++pictures;
        }
    }
    reportPictures(state, pictures);
}
BENCHMARK(BM_H264StreamDecoder_1080p30_FFmpeg)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// ---- AAC decoding ----

constexpr size_t framesPerUnit = 7;  // about what one transport-stream audio unit carries

void reportSound(benchmark::State& state, size_t frames, int rate) {
    state.SetItemsProcessed(int64_t(frames));
    // Seconds of sound decoded per second: the multiple of real time.
    state.counters["x_realtime"] = benchmark::Counter(double(frames) * 1024 / rate, benchmark::Counter::kIsRate);
}

// A batch of frames per iteration; the argument is the stream's rate (44,100 also resamples).
void BM_AACDecoder_Stereo(benchmark::State& state) {
    const int rate = int(state.range(0));
    const auto* frames = stereoFrames(rate);
    if (!frames || frames->size() < framesPerUnit) return state.SkipWithError("ffmpeg could not make the sound");
    AACDecoder decoder;
    size_t at = 0, decoded = 0;
    for (auto _ : state) {
        if (at + framesPerUnit > frames->size()) at = 0;
        auto samples = decoder.decode(std::span(*frames).subspan(at, framesPerUnit));
        benchmark::DoNotOptimize(samples.data());
        at += framesPerUnit;
        decoded += framesPerUnit;
    }
    reportSound(state, decoded, rate);
}
BENCHMARK(BM_AACDecoder_Stereo)->Arg(48000)->Arg(44100)->Unit(benchmark::kMicrosecond);

// The peer: libavcodec's aac decoder alone on the same raw frames, planar output left as it is.
void BM_AACDecoder_Stereo_FFmpeg(benchmark::State& state) {
    const int rate = int(state.range(0));
    const auto* frames = stereoFrames(rate);
    if (!frames || frames->size() < framesPerUnit) return state.SkipWithError("ffmpeg could not make the sound");
    ffmpeg::quietLogging();
    const ADTS::Header& h = frames->front().header;
    const AVCodec* codec = avcodec_find_decoder_by_name("aac");
    ffmpeg::CodecContext context(avcodec_alloc_context3(codec));
    context->extradata = static_cast<uint8_t*>(av_mallocz(2 + AV_INPUT_BUFFER_PADDING_SIZE));
    context->extradata[0] = uint8_t((h.objectType << 3) | (h.sampleRateIndex >> 1));
    context->extradata[1] = uint8_t(((h.sampleRateIndex & 1) << 7) | (h.channels << 3));
    context->extradata_size = 2;
    avcodec_open2(context.get(), codec, nullptr);
    std::vector<ffmpeg::Packet> packets;
    for (const auto& f : *frames) {
        auto p = ffmpeg::makePacket();
        av_new_packet(p.get(), int(f.payload.size()));
        std::memcpy(p->data, f.payload.data(), f.payload.size());
        packets.push_back(std::move(p));
    }
    auto frame = ffmpeg::makeFrame();
    auto packet = ffmpeg::makePacket();
    size_t at = 0, decoded = 0;
    for (auto _ : state) {
        if (at + framesPerUnit > packets.size()) at = 0;
        for (size_t i = at; i < at + framesPerUnit; ++i) {
            av_packet_ref(packet.get(), packets[i].get());
            avcodec_send_packet(context.get(), packet.get());
            av_packet_unref(packet.get());
            while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
                benchmark::DoNotOptimize(frame->extended_data[0]);
                av_frame_unref(frame.get());
            }
        }
        at += framesPerUnit;
        decoded += framesPerUnit;
    }
    reportSound(state, decoded, rate);
}
BENCHMARK(BM_AACDecoder_Stereo_FFmpeg)->Arg(48000)->Arg(44100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
