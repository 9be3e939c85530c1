// The recording encoder at 1920 × 1080 '2vuy' 59.94: sustained throughput (fed as fast as
// back-pressure allows), latency from input to sample when fed in real time, and the input
// conversion alone. The FFmpeg command-line tool, encoding the same pictures with the same
// settings to nothing, is the peer. ProRes is measured on 10-bit v210 pictures (our encoder,
// and libavcodec's through the same FrameEncoder) beside the tool on the same pictures as
// planar 10-bit, and as a capacity: how many 1080p59.94 inputs encode in real time at once,
// the product's eight inputs and Program among them, on the shared slice pool and on threads
// of each session's own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "base/V210.h"
#include "diagnostics/AppLog.h"
#include "recording/EncoderInputConverter.h"
#include "recording/FfmpegCompressionBackend.h"
#include "recording/FrameEncoder.h"
#include "recording/ProResCompressionBackend.h"

using namespace velmorant;

namespace {

using Clock = std::chrono::steady_clock;

const CaptureFormat hd{1920, 1080, FrameRate(1001, 60000), ScanMode::progressive, CapturePixelFormat::yuv422_8bit,
                       VideoColorspace::rec709};

/// Eight pictures with gradients, moving edges and some noise, so the encoders have real work.
const std::vector<PixelBufferRef>& sourcePictures() {
    static const auto pictures = [] {
        std::vector<PixelBufferRef> out;
        std::mt19937 random(1);
        for (int n = 0; n < 8; ++n) {
            auto p = PixelBuffer::create(PixelFormat::uyvy422, 1920, 1080);
            for (int y = 0; y < 1080; ++y) {
                uint8_t* row = p->data() + p->stride() * size_t(y);
                for (int x = 0; x < 960; ++x) {
                    int noise = int(random() % 9) - 4;
                    int edge = ((x + n * 12) / 40 + y / 40) % 2 ? 60 : 0;
                    row[4 * x] = uint8_t(std::clamp(128 + (x - 480) / 8 + noise, 16, 240));
                    row[4 * x + 1] = uint8_t(std::clamp(16 + (2 * x + y) * 160 / 3000 + edge + noise, 16, 235));
                    row[4 * x + 2] = uint8_t(std::clamp(128 + (y - 540) / 8 - noise, 16, 240));
                    row[4 * x + 3] = uint8_t(std::clamp(16 + (2 * x + 1 + y) * 160 / 3000 + edge - noise, 16, 235));
                }
            }
            out.push_back(p);
        }
        return out;
    }();
    return pictures;
}

const CaptureFormat hd10{1920, 1080, FrameRate(1001, 60000), ScanMode::progressive, CapturePixelFormat::yuv422_10bit,
                         VideoColorspace::rec709};

/// The same eight pictures as v210.
const std::vector<PixelBufferRef>& sourcePictures10() {
    static const auto pictures = [] {
        std::vector<PixelBufferRef> out;
        for (const auto& p : sourcePictures()) {
            auto v = PixelBuffer::create(PixelFormat::v210, 1920, 1080);
            for (int y = 0; y < 1080; ++y)
                v210::packRow2vuy(p->data() + p->stride() * size_t(y), 1920, v->data() + v->stride() * size_t(y));
            out.push_back(v);
        }
        return out;
    }();
    return pictures;
}

TimedFrame timed(int64_t index, const CaptureFormat& format = hd) {
    TimedFrame t;
    t.frame.pixelBuffer = (format.pixelFormat == CapturePixelFormat::yuv422_10bit ? sourcePictures10()
                                                                                  : sourcePictures())[size_t(index % 8)];
    t.frame.format = format;
    t.frameIndex = index;
    return t;
}

/// Threads of this process now (the encoders' and their helpers' included).
int threadCount() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
    return 0;
}

double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// Waits for samples, so the feeder can hold back while 8 pictures are inside.
struct Arrivals {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Clock::time_point> at;
    Connection connection;

    void attach(FrameEncoder& encoder, size_t frames) {
        at.assign(frames, Clock::time_point{});
        connection = encoder.connectEncodedSample([this](const EncodedSample&, int64_t index) {
            auto now = Clock::now();
            {
                std::lock_guard g(mutex);
                if (size_t(index) < at.size()) at[size_t(index)] = now;
            }
            cv.notify_one();
        });
    }
    void waitForRoom(const FrameEncoder& encoder) {
        std::unique_lock l(mutex);
        while (encoder.queueDepth() >= FrameEncoder::maxPending) cv.wait_for(l, std::chrono::milliseconds(5));
    }
};

void throughput(benchmark::State& state, RecordingCodec codec, int frames, const CaptureFormat& format = hd,
                std::shared_ptr<CompressionBackend> backend = recordingCompressionBackend()) {
    AppLog::shared().setMirrorEnabled(false);
    sourcePictures10();
    FrameEncoder encoder(format, codec, std::move(backend));
    Arrivals arrivals;
    arrivals.attach(encoder, 0);
    for (int64_t i = 0; i < 8; ++i) encoder.encode(timed(i, format));  // warm up
    encoder.flush();
    double cpu = 0, wall = 0;
    int64_t total = 0;
    for (auto _ : state) {
        double cpu0 = cpuSeconds(RUSAGE_SELF);
        auto start = Clock::now();
        for (int64_t i = 0; i < frames; ++i) {
            arrivals.waitForRoom(encoder);
            encoder.encode(timed(i, format));
        }
        encoder.flush();
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        cpu += cpuSeconds(RUSAGE_SELF) - cpu0;
        total += frames;
    }
    state.counters["fps"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
    state.counters["cores"] = cpu / wall;
    state.counters["fps_per_core"] = cpu > 0 ? double(total) / cpu : 0;
    state.counters["lost"] = double(encoder.droppedCount() + encoder.failedCount());
}

/// `inputs` encoders fed at once at 59.94 pictures a second for three seconds, as many
/// recorded 1080p59.94 inputs: lost counts the pictures any of them dropped.
void capacity(benchmark::State& state, RecordingCodec codec, int inputs,
              std::shared_ptr<CompressionBackend> backend = recordingCompressionBackend()) {
    AppLog::shared().setMirrorEnabled(false);
    sourcePictures10();
    const int frames = 180;
    const auto period = std::chrono::nanoseconds(int64_t(1e9 * 1001 / 60000));
    int64_t lost = 0, encoded = 0;
    int threads = 0;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<FrameEncoder>> encoders;
        for (int i = 0; i < inputs; ++i) encoders.push_back(std::make_unique<FrameEncoder>(hd10, codec, backend));
        double cpu0 = cpuSeconds(RUSAGE_SELF);
        auto start = Clock::now();
        for (int64_t f = 0; f < frames; ++f) {
            std::this_thread::sleep_until(start + f * period);
            for (auto& e : encoders) e->encode(timed(f, hd10));
        }
        for (auto& e : encoders) e->flush();
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        cpu += cpuSeconds(RUSAGE_SELF) - cpu0;
        threads = threadCount();
        for (auto& e : encoders) {
            lost += e->droppedCount() + e->failedCount();
            encoded += e->encodedCount();
        }
    }
    state.counters["inputs"] = inputs;
    state.counters["lost"] = double(lost);
    state.counters["encoded"] = double(encoded);
    state.counters["cores"] = cpu / wall;
    // Inputs that eight cores would carry at the CPU time each picture took here.
    state.counters["inputs_per_8_cores"] = cpu > 0 ? 8.0 * double(encoded) / cpu / (60000.0 / 1001) : 0;
    state.counters["threads"] = threads;
}

/// Fed at 59.94 pictures a second: how long from `encode` to the sample.
void latency(benchmark::State& state, RecordingCodec codec, int frames) {
    AppLog::shared().setMirrorEnabled(false);
    sourcePictures();
    const auto period = std::chrono::nanoseconds(int64_t(1e9 * 1001 / 60000));
    std::vector<double> latencies;
    int64_t lost = 0;
    for (auto _ : state) {
        FrameEncoder encoder(hd, codec);
        Arrivals arrivals;
        arrivals.attach(encoder, size_t(frames));
        std::vector<Clock::time_point> sent(static_cast<size_t>(frames));
        auto start = Clock::now();
        for (int64_t i = 0; i < frames; ++i) {
            std::this_thread::sleep_until(start + i * period);
            sent[size_t(i)] = Clock::now();
            encoder.encode(timed(i));
        }
        encoder.flush();
        std::lock_guard g(arrivals.mutex);
        for (size_t i = 0; i < sent.size(); ++i)
            if (arrivals.at[i] != Clock::time_point{})
                latencies.push_back(std::chrono::duration<double, std::milli>(arrivals.at[i] - sent[i]).count());
        lost += encoder.droppedCount() + encoder.failedCount();
    }
    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&](double p) {
        return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, size_t(p * double(latencies.size())))];
    };
    const double periodMs = 1000.0 * 1001 / 60000;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["p99_periods"] = percentile(0.99) / periodMs;
    state.counters["lost"] = double(lost);
}

void conversion(benchmark::State& state, CapturePixelFormat source, AVPixelFormat destination) {
    auto picture = PixelBuffer::create(pixelBufferFormat(source), 1920, 1080);
    std::fill(picture->data(), picture->data() + picture->allocationSize(), uint8_t(0x5a));
    EncoderInputConverter converter(source, 1920, 1080, destination, VideoColorspace::rec709, ScanMode::progressive);
    auto frame = ffmpeg::makeFrame();
    frame->format = destination;
    frame->width = 1920;
    frame->height = 1080;
    av_frame_get_buffer(frame.get(), 0);
    int64_t n = 0;
    for (auto _ : state) {
        converter.convert(*picture, *frame);
        benchmark::ClobberMemory();
        ++n;
    }
    state.counters["fps"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
    state.counters["ms_per_frame"] = benchmark::Counter(double(n) / 1000.0, benchmark::Counter::kIsRate |
                                                                                benchmark::Counter::kInvert);
}

/// The same eight pictures through the ffmpeg tool, read from a raw file and encoded to nothing;
/// `tenBit`: as planar 10-bit (the v210 pictures unpacked).
void cli(benchmark::State& state, const std::string& encoderArguments, int frames, bool tenBit = false) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    auto path = std::filesystem::temp_directory_path() / fmt::format("velmorant-bench-{}.uyvy", getpid());
    {
        std::ofstream out(path, std::ios::binary);
        if (tenBit) {
            std::vector<uint16_t> y(1920), cb(960), cr(960), planes(size_t(1920) * 1080 * 2);
            for (const auto& p : sourcePictures10()) {
                for (int r = 0; r < 1080; ++r) {
                    v210::unpackRow(p->data() + p->stride() * size_t(r), 1920, y.data(), cb.data(), cr.data());
                    std::copy(y.begin(), y.end(), planes.begin() + r * 1920);
                    std::copy(cb.begin(), cb.end(), planes.begin() + 1920 * 1080 + r * 960);
                    std::copy(cr.begin(), cr.end(), planes.begin() + 1920 * 1080 + 960 * 1080 + r * 960);
                }
                out.write(reinterpret_cast<const char*>(planes.data()), std::streamsize(planes.size() * 2));
            }
        } else {
            for (const auto& p : sourcePictures())
                for (int y = 0; y < 1080; ++y)
                    out.write(reinterpret_cast<const char*>(p->data() + p->stride() * size_t(y)), std::streamsize(p->rowBytes()));
        }
    }
    std::string command = fmt::format(
        "ffmpeg -hide_banner -loglevel error -f rawvideo -pix_fmt {} -s 1920x1080 -r 60000/1001 "
        "-stream_loop -1 -i '{}' -frames:v {} {} -f null -",
        tenBit ? "yuv422p10le" : "uyvy422", path.string(), frames, encoderArguments);
    double cpu = 0, wall = 0;
    int64_t total = 0;
    for (auto _ : state) {
        double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
        auto start = Clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        cpu += cpuSeconds(RUSAGE_CHILDREN) - cpu0;
        total += frames;
    }
    std::filesystem::remove(path);
    state.counters["fps"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
    state.counters["cores"] = cpu / wall;
    state.counters["fps_per_core"] = cpu > 0 ? double(total) / cpu : 0;
}

const std::string h264Arguments = fmt::format(
    "-pix_fmt yuv420p -c:v libx264 -preset ultrafast -x264-params 8x8dct=1 -tune zerolatency -g 1 -bf 0 "
    "-profile:v high -b:v {}",
    targetBitrate(RecordingCodec::h264Intra, hd));
const std::string hevcArguments = fmt::format(
    "-pix_fmt yuv420p -c:v libx265 -preset ultrafast -tune zerolatency -g 600 -forced-idr 1 -force_key_frames expr:1 "
    "-bf 0 -profile:v main -b:v {} -x265-params repeat-headers=1:log-level=error",
    targetBitrate(RecordingCodec::hevcIntra, hd));

}  // namespace

static void BM_FrameEncoder_ProRes422_1080p(benchmark::State& s) {
    throughput(s, RecordingCodec::proRes422, 480, hd10);
}
static void BM_FrameEncoder_ProRes422_1080p_Libavcodec(benchmark::State& s) {
    throughput(s, RecordingCodec::proRes422, 240, hd10, FfmpegCompressionBackend::shared());
}
static void BM_FrameEncoder_ProRes422_1080p5994_Capacity(benchmark::State& s) {
    capacity(s, RecordingCodec::proRes422, int(s.range(0)));
}
/// The product's load: eight recorded inputs and Program, nine encoders of one format.
static void BM_FrameEncoder_ProRes422_1080p5994_Capacity_EightInputsAndProgram(benchmark::State& s) {
    capacity(s, RecordingCodec::proRes422, 9);
}
/// The same with three slice threads of its own per session instead of the shared pool.
static void BM_FrameEncoder_ProRes422_1080p5994_Capacity_OwnSliceThreads(benchmark::State& s) {
    static auto backend = std::make_shared<ProResCompressionBackend>(ProResCompressionBackend::Options{3});
    capacity(s, RecordingCodec::proRes422, int(s.range(0)), backend);
}
static void BM_FrameEncoder_H264Intra_1080p(benchmark::State& s) { throughput(s, RecordingCodec::h264Intra, 240); }
static void BM_FrameEncoder_HEVCIntra_1080p(benchmark::State& s) { throughput(s, RecordingCodec::hevcIntra, 90); }
static void BM_FrameEncoder_ProRes422_1080p_Latency(benchmark::State& s) { latency(s, RecordingCodec::proRes422, 180); }
static void BM_FrameEncoder_H264Intra_1080p_Latency(benchmark::State& s) { latency(s, RecordingCodec::h264Intra, 180); }
static void BM_FrameEncoder_HEVCIntra_1080p_Latency(benchmark::State& s) { latency(s, RecordingCodec::hevcIntra, 120); }
static void BM_EncoderInputConverter_UyvyToYuv422p10_1080p(benchmark::State& s) {
    conversion(s, CapturePixelFormat::yuv422_8bit, AV_PIX_FMT_YUV422P10LE);
}
static void BM_EncoderInputConverter_UyvyToYuv420p_1080p(benchmark::State& s) {
    conversion(s, CapturePixelFormat::yuv422_8bit, AV_PIX_FMT_YUV420P);
}
static void BM_EncoderInputConverter_V210ToYuv422p10_1080p(benchmark::State& s) {
    conversion(s, CapturePixelFormat::yuv422_10bit, AV_PIX_FMT_YUV422P10LE);
}
static void BM_EncoderInputConverter_V210ToYuv420p_1080p(benchmark::State& s) {
    conversion(s, CapturePixelFormat::yuv422_10bit, AV_PIX_FMT_YUV420P);
}
static void BM_FfmpegCli_ProRes422_1080p(benchmark::State& s) {
    cli(s, "-pix_fmt yuv422p10le -c:v prores -profile:v 2", 240, true);
}
static void BM_FfmpegCli_H264Intra_1080p(benchmark::State& s) { cli(s, h264Arguments, 240); }
static void BM_FfmpegCli_HEVCIntra_1080p(benchmark::State& s) { cli(s, hevcArguments, 90); }

BENCHMARK(BM_FrameEncoder_ProRes422_1080p)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegCli_ProRes422_1080p)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEncoder_ProRes422_1080p_Libavcodec)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEncoder_ProRes422_1080p5994_Capacity)
    ->DenseRange(2, 14, 2)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEncoder_ProRes422_1080p5994_Capacity_EightInputsAndProgram)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEncoder_ProRes422_1080p5994_Capacity_OwnSliceThreads)
    ->Arg(4)
    ->Arg(9)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEncoder_H264Intra_1080p)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegCli_H264Intra_1080p)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEncoder_HEVCIntra_1080p)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegCli_HEVCIntra_1080p)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEncoder_ProRes422_1080p_Latency)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEncoder_H264Intra_1080p_Latency)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEncoder_HEVCIntra_1080p_Latency)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncoderInputConverter_UyvyToYuv422p10_1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncoderInputConverter_UyvyToYuv420p_1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncoderInputConverter_V210ToYuv422p10_1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncoderInputConverter_V210ToYuv420p_1080p)->Unit(benchmark::kMillisecond);
