// One second of a live HLS stream through the reader (demultiplexing, sound decoding, H.264
// decoding in arrival order and conversion to BGRA at release) beside libavformat's hls demuxer
// reading the same segment from its playlist, with libavcodec's h264 (one thread, sws_scale to
// BGRA) and aac decoders.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "base/FFmpeg.h"
#include "ingest/hls/HLSLiveReader.h"
#include "support/MediaFixtures.h"

namespace velmorant {
namespace {

// A 1 s segment of 1080p at 29.97 with B-frames over a grainy picture, and AAC at 44.1 kHz.
const std::vector<uint8_t>* segment() {
    // Built on the first call and kept for the program's life, so the benchmarks here share one
    // encode and none of them times it. An exception from the encoder is turned into an empty
    // value, which is kept too: later calls get the same null without trying again.
    static const std::optional<std::vector<uint8_t>> bytes = []() -> std::optional<std::vector<uint8_t>> {
        try {
            // 30 pictures of 1001/30000 s last 1.001 s, the length the playlist below states for
            // this segment. The group length equals the picture count.
            return test::makeVideo({.width = 1920, .height = 1080, .rate = FrameRate(1001, 30000), .frames = 30,
                                    .gop = 30, .bFrames = true, .audioRate = 44100, .noisyKbps = 6000});
        } catch (...) {
            return std::nullopt;
        }
    }();
    return bytes ? &*bytes : nullptr;
}

// Each iteration gets a fresh reader, since one that had already played the segment would be in
// another state. Building it and taking it down happen with the timer paused, which leaves the
// segment's processing and the release ticks in the figure.
void BM_HLSLiveReader_ProcessSegment(benchmark::State& state) {
    const auto* bytes = segment();
    if (!bytes) return state.SkipWithError("ffmpeg could not make the segment");
    int64_t pictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TestHostClock clock;
        auto reader = HLSLiveReader::create("http://127.0.0.1:1/v.m3u8", std::nullopt, clock);
        auto counting = reader->connectVideo([&](const PixelBufferRef&, MediaTime, FrameRate) { ++pictures; });
        state.ResumeTiming();
        reader->processVideoSegment(*bytes);
        // Ticks 0 to 264 at 240 Hz reach 264 / 240 = 1.1 s, past the segment's 1.001 s, so the
        // last pictures can come due as well. Multiplying before dividing keeps rounding from
        // adding up: tick 1 is 4,166,666 ns and tick 240 exactly one second.
        for (int tick = 0; tick <= 264; ++tick) reader->tick(clock.now() + int64_t(tick) * 1'000'000'000 / 240);
        state.PauseTiming();
        counting.disconnect();
        reader->shutdown();
        // Destroyed by hand while the timer is paused; left to the end of the scope, the
        // destructor would run after ResumeTiming and be counted.
        reader.reset();
        state.ResumeTiming();
    }
    // The pictures of all iterations together, divided by the measured time.
    state.counters["fps"] = benchmark::Counter(double(pictures), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HLSLiveReader_ProcessSegment)->Unit(benchmark::kMillisecond);

void BM_FFmpeg_HLSDemuxDecode(benchmark::State& state) {
    const auto* bytes = segment();
    if (!bytes) return state.SkipWithError("ffmpeg could not make the segment");
    // The process id keeps two runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("velmorant-hls-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Both streams are temporaries, so each file is flushed and closed at the end of its
    // statement, before the demuxer opens it.
    std::ofstream(folder / "seg0.ts", std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                                               std::streamsize(bytes->size()));
    // The end tag marks the playlist as complete. Without it the demuxer would treat it as live
    // and keep reloading instead of reporting the end, and the read loop below would not finish.
    std::ofstream(folder / "index.m3u8") << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.001,\nseg0.ts\n#EXT-X-ENDLIST\n";
    const std::string playlist = (folder / "index.m3u8").string();
    int64_t pictures = 0;
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        if (avformat_open_input(&format, playlist.c_str(), av_find_input_format("hls"), &options) < 0) {
            av_dict_free(&options);
            return state.SkipWithError("libavformat could not open the playlist");
        }
        av_dict_free(&options);
        avformat_find_stream_info(format, nullptr);
        // Indexed by stream number. A stream without a decoder keeps an empty entry, which both
        // loops below test for.
        std::vector<ffmpeg::CodecContext> decoders(format->nb_streams);
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const auto* parameters = format->streams[i]->codecpar;
            const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
            if (!codec) continue;
            decoders[i].reset(avcodec_alloc_context3(codec));
            avcodec_parameters_to_context(decoders[i].get(), parameters);
            // Has to be set before avcodec_open2, which sets up the threading.
            decoders[i]->thread_count = 1;
            avcodec_open2(decoders[i].get(), codec, nullptr);
        }
        ffmpeg::Packet packet(av_packet_alloc());
        ffmpeg::Frame frame(av_frame_alloc()), bgra(av_frame_alloc());
        SwsContext* sws = nullptr;
        // Takes frames until the decoder wants more input or, after the flush, has no more. Sound
        // frames are decoded and dropped; pictures are also converted and counted.
        const auto drain = [&](AVCodecContext* context) {
            while (avcodec_receive_frame(context, frame.get()) == 0) {
                if (context->codec_type == AVMEDIA_TYPE_VIDEO) {
                    // Returns the same context while size and format stay the same, so the scaler
                    // is set up once per pass.
                    sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                               frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                               nullptr, nullptr);
                    // Unreferencing also resets the frame's fields, so size and format are set
                    // again before each new buffer is allocated.
                    av_frame_unref(bgra.get());
                    bgra->width = frame->width;
                    bgra->height = frame->height;
                    bgra->format = AV_PIX_FMT_BGRA;
                    av_frame_get_buffer(bgra.get(), 0);
                    sws_scale_frame(sws, bgra.get(), frame.get());
                    ++pictures;
                }
                av_frame_unref(frame.get());
            }
        };
        while (av_read_frame(format, packet.get()) >= 0) {
            auto& decoder = decoders[size_t(packet->stream_index)];
            if (decoder && avcodec_send_packet(decoder.get(), packet.get()) >= 0) drain(decoder.get());
            av_packet_unref(packet.get());
        }
        // A null packet starts the flush: the decoder then gives out the pictures it still holds
        // for reordering, which would otherwise be missing from the count.
        for (auto& decoder : decoders)
            if (decoder && avcodec_send_packet(decoder.get(), nullptr) >= 0) drain(decoder.get());
        sws_freeContext(sws);
        avformat_close_input(&format);
    }
    std::filesystem::remove_all(folder);
    state.counters["fps"] = benchmark::Counter(double(pictures), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FFmpeg_HLSDemuxDecode)->Unit(benchmark::kMillisecond);

// A release step with nothing due: what the 240 Hz timer costs while playing between pictures.
void BM_HLSLiveReader_IdleTick(benchmark::State& state) {
    const auto* bytes = segment();
    if (!bytes) return state.SkipWithError("ffmpeg could not make the segment");
    TestHostClock clock;
    auto reader = HLSLiveReader::create("http://127.0.0.1:1/v.m3u8", std::nullopt, clock);
    reader->processVideoSegment(*bytes);
    const int64_t start = clock.now();
    reader->tick(start);  // starts playout and releases the first picture
    // The time passed in is the same in every iteration, so playout never moves on to the next
    // picture, about 33 ms away, however many iterations run.
    for (auto _ : state) reader->tick(start + 1'000'000);  // 1 ms later: nothing new is due
    reader->shutdown();
}
BENCHMARK(BM_HLSLiveReader_IdleTick);

}  // namespace
}  // namespace velmorant
