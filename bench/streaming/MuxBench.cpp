// The media wrapping of the two stream links, over ten seconds of 1080p H.264 and AAC packets
// made once by our own encoders (test pattern with grain, so the encoder spends its bit rate, and tone): the transport stream muxer beside
// libavformat's mpegts muxer writing the same packets to a discarding AVIO in the same program,
// and the FLV tag bodies of the RTMP link. Rates: 29.97 at 6 Mbit/s and 59.94 at 9 Mbit/s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

extern "C" {
#include <libavformat/avformat.h>
}

#include "diagnostics/AppLog.h"
#include "streaming/FLVPacketizer.h"
#include "streaming/MPEGTSMuxer.h"
#include "support/EncodedStream.h"

namespace velmorant {
namespace {

// Feeds the same encoded packets to three wrappers and reports their cost per video frame and per
// input byte. stream() encodes a rate on first use and keeps it for the whole process, so encoding
// stays outside the timed loops and the benchmarks can hold plain pointers to its packets. Both
// transport stream benchmarks walk the packets in the order of inOrder() and also report the size
// of one finished stream. counters() fills in the shared figures after each loop.
const test::EncodedStream& stream(bool sixty) {
    static const test::EncodedStream p30 = [] {
        AppLog::shared().setMirrorEnabled(false);
        // A frame lasts 1001/30000 s, about 33.37 ms, so ten seconds hold about 300 frames.
        return test::EncodedStream::make(1920, 1080, FrameRate(1001, 30000), 6'000'000, 10.0, 2.0, true);
    }();
    // This test comes after p30 is made, so the log mirror is already off when p60 is encoded,
    // even if 60 is asked for first.
    if (!sixty) return p30;
    static const test::EncodedStream p60 = test::EncodedStream::make(1920, 1080, FrameRate(1001, 60000), 9'000'000, 10.0, 2.0, true);
    return p60;
}

// Payload bytes alone, without container overhead, so the throughput of the wrappers rests on the
// same figure.
size_t inputBytes(const test::EncodedStream& s) {
    size_t bytes = 0;
    for (const auto& v : s.video) bytes += v.data.size();
    for (const auto& a : s.audio) bytes += a.data.size();
    return bytes;
}

void counters(benchmark::State& state, const test::EncodedStream& s) {
    const double frames = double(s.video.size()) * double(state.iterations());
    state.SetBytesProcessed(int64_t(inputBytes(s)) * state.iterations());
    // A rate inverted is time per frame: 300 frames over 10 iterations in 1.5 s gives 0.5 ms.
    state.counters["per_frame"] = benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frames"] = double(s.video.size());
}

void BM_MPEGTSMuxer_Mux(benchmark::State& state) {
    const auto& s = stream(state.range(0) == 60);
    const auto order = s.inOrder();
    size_t written = 0;
    for (auto _ : state) {
        // A new muxer for each iteration, so every pass starts from the same state and its set-up
        // is timed, as it is for libavformat below.
        MPEGTSMuxer muxer("Bench", s.audioSpecificConfig);
        for (const auto& item : order) {
            // The variant holds pointers into the static stream, so picking the packet copies no
            // media.
            const auto out = std::holds_alternative<const EncodedVideoPacket*>(item)
                                 ? muxer.video(*std::get<const EncodedVideoPacket*>(item))
                                 : muxer.audio(*std::get<const EncodedAudioPacket*>(item));
            written += out.size();
            benchmark::DoNotOptimize(out.data());
        }
    }
    counters(state, s);
    // `written` adds up over all iterations; the division gives the bytes of one stream, to set
    // beside the same counter of the other muxer.
    state.counters["ts_bytes"] = double(written) / double(state.iterations());
}
BENCHMARK(BM_MPEGTSMuxer_Mux)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);

// AVIO write callback: `opaque` is the caller's byte counter, and returning the full size tells
// libavformat that everything was taken.
int discard(void* opaque, uint8_t*, int size) {
    *static_cast<size_t*>(opaque) += size_t(size);
    return size;
}

void BM_LibavformatMPEGTS_Mux(benchmark::State& state) {
    const auto& s = stream(state.range(0) == 60);
    const auto order = s.inOrder();
    const auto fail = [&](const char* what) { state.SkipWithError(what); };
    size_t written = 0;
    AVPacket* packet = av_packet_alloc();
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_alloc_output_context2(&format, nullptr, "mpegts", nullptr) < 0) return fail("no mpegts muxer");
        constexpr int bufferSize = 64 * 1024;
        auto* buffer = static_cast<uint8_t*>(av_malloc(bufferSize));
        // The 1 opens the context for writing. With no read or seek callback the output can only
        // go forward, which is enough for a transport stream.
        format->pb = avio_alloc_context(buffer, bufferSize, 1, &written, nullptr, discard, nullptr);
        AVStream* video = avformat_new_stream(format, nullptr);
        video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        video->codecpar->codec_id = AV_CODEC_ID_H264;
        video->codecpar->width = 1920;
        video->codecpar->height = 1080;
        // Needs at least one video packet, and the first must carry its avcC; the muxer takes the
        // H.264 parameter sets from there.
        const auto& avcC = *s.video.front().avcC;
        // The extradata belongs to codecpar and is freed with the format context, so it must come
        // from libavutil's allocator. FFmpeg also requires the zeroed padding behind it, as its
        // parsers may read past the end.
        video->codecpar->extradata = static_cast<uint8_t*>(av_mallocz(avcC.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(video->codecpar->extradata, avcC.data(), avcC.size());
        video->codecpar->extradata_size = int(avcC.size());
        video->time_base = AVRational{1, 90'000};
        AVStream* audio = avformat_new_stream(format, nullptr);
        audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        audio->codecpar->codec_id = AV_CODEC_ID_AAC;
        audio->codecpar->sample_rate = 48'000;
        av_channel_layout_default(&audio->codecpar->ch_layout, 2);
        const auto& asc = s.audioSpecificConfig;
        audio->codecpar->extradata = static_cast<uint8_t*>(av_mallocz(asc.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(audio->codecpar->extradata, asc.data(), asc.size());
        audio->codecpar->extradata_size = int(asc.size());
        audio->time_base = AVRational{1, 90'000};
        // The streams must be fully described before this call, since the muxer sets itself up
        // from them here.
        if (avformat_write_header(format, nullptr) < 0) return fail("header");
        for (const auto& item : order) {
            const bool isVideo = std::holds_alternative<const EncodedVideoPacket*>(item);
            const std::vector<uint8_t>& data =
                isVideo ? std::get<const EncodedVideoPacket*>(item)->data : std::get<const EncodedAudioPacket*>(item)->data;
            const double ms =
                isVideo ? std::get<const EncodedVideoPacket*>(item)->ptsMs : std::get<const EncodedAudioPacket*>(item)->ptsMs;
            // Allocates a padded, reference-counted buffer for the copy below; both are part of
            // the time measured for this muxer.
            av_new_packet(packet, int(data.size()));
            std::memcpy(packet->data, data.data(), data.size());
            // These indexes follow the order of the avformat_new_stream calls above: video first,
            // then audio.
            packet->stream_index = isVideo ? 0 : 1;
            // One millisecond is 90 ticks of the 1/90000 time base, so a frame at 33.367 ms gets
            // 3003. Setting dts equal to pts holds only for video without reordered frames.
            packet->pts = packet->dts = int64_t(std::llround(ms * 90.0));
            if (isVideo && std::get<const EncodedVideoPacket*>(item)->isKeyframe) packet->flags |= AV_PKT_FLAG_KEY;
            // Writes the packet at once, without libavformat's interleaving queue, so the order of
            // `order` is kept. The packet stays the caller's.
            if (av_write_frame(format, packet) < 0) return fail("write");
            // Drops the data and resets the fields, so a key flag does not carry over to the next
            // packet.
            av_packet_unref(packet);
        }
        // Flushes what is still buffered through discard(), so the byte count includes the end of
        // the stream.
        av_write_trailer(format);
        avio_context_free(&format->pb);
        avformat_free_context(format);
    }
    av_packet_free(&packet);
    counters(state, s);
    state.counters["ts_bytes"] = double(written) / double(state.iterations());
}
BENCHMARK(BM_LibavformatMPEGTS_Mux)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);

/// The RTMP link's wrapping of every packet (the message and chunk layers are measured apart).
void BM_FLVPacketizer_Bodies(benchmark::State& state) {
    const auto& s = stream(state.range(0) == 60);
    for (auto _ : state) {
        // Each body is built from its own packet alone, so the tracks can be taken one after the
        // other instead of interleaved.
        for (const auto& v : s.video) {
            auto body = FLVPacketizer::avcNALUs(v.data, v.isKeyframe, 0);
            benchmark::DoNotOptimize(body.data());
        }
        for (const auto& a : s.audio) {
            auto body = FLVPacketizer::aacRaw(a.data);
            benchmark::DoNotOptimize(body.data());
        }
    }
    counters(state, s);
}
BENCHMARK(BM_FLVPacketizer_Bodies)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
