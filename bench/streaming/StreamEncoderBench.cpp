// The stream encoders beside the ffmpeg command line doing the same work on the same input:
// 1080p test-pattern BGRA pictures letterboxed/converted to NV12 and coded by libx264 (preset
// superfast, tune zerolatency with frame threads, High, no B-frames, same rates and threads),
// and one minute of a 1 kHz stereo sine coded by FFmpeg's "aac" encoder. The command line is timed from start to
// exit, its start-up included (tens of milliseconds over a run of seconds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include <fmt/format.h>

#include "PeerProcess.h"
#include "base/FFmpeg.h"
#include "capture/TestPatternGenerator.h"
#include "diagnostics/AppLog.h"
#include "streaming/FfmpegStreamEncoderBackend.h"
#include "streaming/StreamAudioEncoder.h"
#include "streaming/StreamVideoEncoder.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;

// Handed to the in-process backend and to the command line's -threads alike; changing one side
// alone would spoil the comparison.
constexpr int encoderThreads = 2;
constexpr int distinctPictures = 8;
constexpr int cliLoops = 15;  // the command line codes distinctPictures × (cliLoops + 1) pictures

// Both forms hold the same eight pictures: bgra feeds the encoder from memory, and raw is what the
// command line reads. At 1920 × 1080 × 4 a picture is 8,294,400 bytes, so the file takes about 66
// MB. Users of raw must look at error first.
struct Pictures {
    std::vector<PixelBufferRef> bgra;
    fs::path raw;  // the same pictures, for the command line
    std::string error;

    explicit Pictures(const FrameRate& rate) {
        AppLog::shared().setMirrorEnabled(false);
        CaptureFormat format;
        format.width = 1920;
        format.height = 1080;
        format.frameRate = rate;
        TestPatternGenerator generator(format, false);
        // Source and target sizes are equal, so this only changes the pixel format, from the
        // generator's UYVY to BGRA.
        ffmpeg::Sws sws(sws_getContext(1920, 1080, AV_PIX_FMT_UYVY422, 1920, 1080, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                       nullptr, nullptr, nullptr));
        // On Linux /dev/shm is held in memory, so disk reads do not weigh on the command line's
        // time.
        raw = fs::path("/dev/shm") / fmt::format("velmorant-bench-stream-{}.bgra", ::getpid());
        std::ofstream out(raw, std::ios::binary);
        for (int i = 0; i < distinctPictures; ++i) {
            // The first argument takes the values 0, 7, … 49, so successive pictures are not
            // neighbours.
            const auto& uyvy = generator.drawIntoScratch(i * 7, "10:00:00:00", "12:00:00", "STREAM");
            auto picture = PixelBuffer::create(PixelFormat::bgra, 1920, 1080);
            const uint8_t* src[1] = {uyvy.data()};
            const int srcStride[1] = {int(generator.rowBytes())};
            uint8_t* dst[1] = {picture->data(0)};
            const int dstStride[1] = {int(picture->stride(0))};
            sws_scale(sws.get(), src, srcStride, 0, 1080, dst, dstStride);
            // The rawvideo demuxer expects rows with no gaps, while a buffer's stride may be wider
            // than 1920 × 4 = 7,680 bytes. Writing row by row leaves any padding out; one write of
            // the whole buffer could shear the picture.
            for (int row = 0; row < 1080; ++row)
                out.write(reinterpret_cast<const char*>(picture->data(0) + picture->stride(0) * size_t(row)), 1920 * 4);
            // The move comes last, as the rows above are still read through picture.
            bgra.push_back(std::move(picture));
        }
        // A stream that failed to open or to write stays failed, so one check after the loop
        // covers the earlier steps.
        if (!out) error = "cannot write the raw pictures";
    }
    // The instances are function-local statics, so this runs at program exit. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    ~Pictures() {
        std::error_code ignored;
        fs::remove(raw, ignored);
    }
};

// The first call builds the sets for both rates, before the caller's timed loop, and later calls
// reuse them. The limit of 40 splits 29.97 from 59.94.
Pictures& pictures(const FrameRate& rate) {
    static Pictures p30(FrameRate(1001, 30000)), p60(FrameRate(1001, 60000));
    return rate.fps() > 40 ? p60 : p30;
}

// One iteration is one picture handed to encode. Coded bytes are summed in the packet callback and
// set against stream time, not elapsed time, to give the bit rate.
void streamVideoEncoder(benchmark::State& state, FrameRate rate, int64_t bitrate) {
    auto& input = pictures(rate);
    auto backend = std::make_shared<FfmpegStreamEncoderBackend>(FfmpegStreamEncoderBackend::Options{encoderThreads, false});
    auto encoder = StreamVideoEncoder::create(1920, 1080, rate, bitrate, 2.0, false, {backend, {}, {}});
    size_t bytes = 0;
    // The callback writes to bytes by reference, so bytes is declared first and outlives
    // connection.
    auto connection = encoder->connectPacket([&](const EncodedVideoPacket& p) { bytes += p.data.size(); });
    int64_t frame = 0;
    for (auto _ : state) {
        // The pictures repeat every eight frames while the timestamp, in milliseconds, keeps
        // growing: frame 30 at 29.97 shows picture 6 at 1,001 ms.
        encoder->encode(input.bgra[size_t(frame % distinctPictures)], rate.seconds(frame) * 1000.0);
        ++frame;
    }
    const double seconds = rate.seconds(frame);
    state.counters["fps"] = benchmark::Counter(double(frame), benchmark::Counter::kIsRate);
    // kIsRate divides by the elapsed seconds and kInvert turns the result over. 300 pictures in
    // 1.5 s give 0.3 / 1.5 = 0.2, inverted to 5 ms.
    state.counters["ms_per_picture"] = benchmark::Counter(double(frame) / 1000.0,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The real-time budget, 33.4 ms at 29.97 and 16.7 ms at 59.94: a larger ms_per_picture cannot
    // keep up with a live stream.
    state.counters["frame_period_ms"] = 1000.0 / rate.fps();
    state.counters["kbps"] = seconds > 0 ? double(bytes) * 8 / seconds / 1000 : 0;
    // The fps figure counts calls of encode, dropped pictures included, so it should be read
    // together with this one.
    state.counters["dropped"] = double(encoder->droppedCount());
}

// One iteration is a whole run of the program, so the time is taken by hand and the per-picture
// figures are worked out from the total.
void ffmpegCLIVideo(benchmark::State& state, FrameRate rate, int64_t bitrate) {
    auto& input = pictures(rate);
    const auto program = test::PeerProcess::find("ffmpeg");
    if (!program || !input.error.empty()) {
        state.SkipWithError(program ? input.error.c_str() : "ffmpeg is not installed");
        return;
    }
    // -stream_loop counts the repeats after the first pass: 15 repeats make 16 passes of 8
    // pictures, 128 in all.
    const int frames = distinctPictures * (cliLoops + 1);
    const fs::path log = fs::temp_directory_path() / fmt::format("velmorant-bench-ffmpeg-{}.log", ::getpid());
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Options before -i describe the headerless input and those after it the coding. For 6
        // Mbit/s, -maxrate and -bufsize come to 6,600,000; -g is two seconds of pictures cut to a
        // whole number, 59 at 29.97 and 119 at 59.94. The null muxer discards the packets after
        // they are coded.
        test::PeerProcess ffmpeg({*program, "-nostdin", "-v", "error", "-f", "rawvideo", "-pix_fmt", "bgra", "-s",
                                  "1920x1080", "-framerate", fmt::format("{}/{}", rate.timescale, rate.duration),
                                  "-stream_loop", std::to_string(cliLoops), "-i", input.raw.string(), "-vf",
                                  "scale=out_color_matrix=bt709:out_range=tv,format=nv12", "-c:v", "libx264",
                                  "-preset", "superfast", "-tune", "zerolatency", "-x264-params", "sliced-threads=0", "-profile:v", "high", "-bf", "0",
                                  "-b:v", std::to_string(bitrate), "-maxrate", std::to_string(bitrate * 11 / 10),
                                  "-bufsize", std::to_string(bitrate * 11 / 10), "-g",
                                  std::to_string(int(rate.fps() * 2.0)), "-threads", std::to_string(encoderThreads),
                                  "-f", "null", "-"},
                                 "/dev/null", log);
        const auto status = ffmpeg.waitForExit(std::chrono::minutes(2));
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!status || *status != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        state.SetIterationTime(elapsed);
        total += elapsed;
    }
    // From here on this local hides the function of the same name. Two iterations make 256
    // pictures.
    const double pictures = double(frames) * double(state.iterations());
    state.counters["fps"] = total > 0 ? pictures / total : 0;
    state.counters["ms_per_picture"] = total > 0 ? 1000.0 * total / pictures : 0;
    state.counters["frame_period_ms"] = 1000.0 / rate.fps();
}

void BM_StreamVideoEncoder_1080p30(benchmark::State& state) {
    streamVideoEncoder(state, FrameRate(1001, 30000), 6'000'000);
}
void BM_StreamVideoEncoder_1080p60(benchmark::State& state) {
    streamVideoEncoder(state, FrameRate(1001, 60000), 8'000'000);
}
void BM_FfmpegCLI_H264_1080p30(benchmark::State& state) { ffmpegCLIVideo(state, FrameRate(1001, 30000), 6'000'000); }
void BM_FfmpegCLI_H264_1080p60(benchmark::State& state) { ffmpegCLIVideo(state, FrameRate(1001, 60000), 8'000'000); }

// An iteration is one picture here but 128 pictures for the command line, so the time columns do
// not compare; fps and ms_per_picture do.
BENCHMARK(BM_StreamVideoEncoder_1080p30)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FfmpegCLI_H264_1080p30)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_StreamVideoEncoder_1080p60)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_FfmpegCLI_H264_1080p60)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

/// One minute of a 1 kHz sine at half scale, interleaved stereo.
const std::vector<float>& minuteOfSine() {
    static const std::vector<float> samples = [] {
        // 5,760,000 floats, two for each of 2,880,000 sample frames. A cycle of the sine is 48
        // frames.
        std::vector<float> s(2 * 48'000 * 60);
        for (size_t i = 0; i < s.size() / 2; ++i)
            s[2 * i] = s[2 * i + 1] = 0.5f * float(std::sin(2 * std::numbers::pi * 1000.0 * double(i) / 48'000.0));
        return s;
    }();
    return samples;
}

void BM_StreamAudioEncoder_Stereo(benchmark::State& state) {
    AppLog::shared().setMirrorEnabled(false);
    const auto& samples = minuteOfSine();
    StreamAudioEncoder encoder(160'000);
    // The exact tick is 48,000 × 1001 / 30000 = 1601.6 sample frames; every block here has 1601.
    constexpr size_t block = 2 * 1601;  // one 29.97 Program tick
    // Counts sample frames and never goes back, while offset counts floats within the minute and
    // wraps. A block moves them by 1601 and 3202.
    int64_t at = 0;
    size_t offset = 0;
    for (auto _ : state) {
        // One second of sound per iteration, in Program-tick blocks.
        for (int64_t end = at + 48'000; at < end;) {
            // 1,798 whole blocks fit in the minute; the 2,804 floats left over are passed by, so
            // the span never runs past the end.
            if (offset + block > samples.size()) offset = 0;
            encoder.encode(std::span<const float>(samples.data() + offset, block), at);
            offset += block;
            at += 1601;
        }
    }
    // An iteration is 30 blocks, 48,030 sample frames or just over a second, so iterations per
    // second is the multiple of real time.
    state.counters["realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamAudioEncoder_Stereo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegCLI_AAC_Stereo(benchmark::State& state) {
    const auto program = test::PeerProcess::find("ffmpeg");
    if (!program) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    const auto& samples = minuteOfSine();
    const fs::path raw = fs::path("/dev/shm") / fmt::format("velmorant-bench-stream-{}.f32", ::getpid());
    {
        // The inner scope closes the stream, which flushes it, before ffmpeg opens the file.
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
    }
    const fs::path log = fs::temp_directory_path() / fmt::format("velmorant-bench-ffmpeg-{}.log", ::getpid());
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        test::PeerProcess ffmpeg({*program, "-nostdin", "-v", "error", "-f", "f32le", "-ar", "48000", "-ac", "2", "-i",
                                  raw.string(), "-c:a", "aac", "-b:a", "160k", "-threads", "1", "-f", "null", "-"},
                                 "/dev/null", log);
        const auto status = ffmpeg.waitForExit(std::chrono::minutes(1));
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!status || *status != 0) {
            state.SkipWithError("ffmpeg failed");
            // Leaves the loop instead of returning, so the raw file is still removed below.
            break;
        }
        // Per second of sound, as the encoder's figure is.
        state.SetIterationTime(elapsed / 60.0);
        // The total keeps whole runs, not the sixtieth reported above. Three runs in 1.8 s give
        // 180 / 1.8 = 100 times real time.
        total += elapsed;
    }
    std::error_code ignored;
    fs::remove(raw, ignored);
    state.counters["realtime"] = total > 0 ? 60.0 * double(state.iterations()) / total : 0;
}
BENCHMARK(BM_FfmpegCLI_AAC_Stereo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace velmorant
