// Our ProRes 422 encoder alone, per kind of picture, at 1920 × 1080 v210 59.94: pictures per
// CPU-second on one core (the caller alone) and on four (the caller and three slice threads),
// beside libavcodec's prores_ks on the same pictures on one core. The pictures: camera-like
// (gradients, moving edges and light noise), fine synthetic ones that fit the finest quantisers
// (ffmpeg's testsrc2), mandelbrot, full-scale noise, and uniform grain.
//
// For the grain the picture's quality is given too: in how many of the frames the slice
// position most often coded finer was the finer one (refinement spread over the frames keeps
// it well under half), and the luma PSNR of the top quarter against the rest. A held frame
// (the same picture again) must code to the same bytes: `held_frames_alike` is 1 when it did.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "base/V210.h"
#include "recording/ProResEncoder.h"
#include "recording/support/ProResPictures.h"

using namespace velmorant;

// Named apart: the folder's benchmarks are compiled together.
namespace prores_bench {

constexpr int width = 1920, height = 1080;
const CaptureFormat format{width, height, FrameRate(1001, 60000), ScanMode::progressive, CapturePixelFormat::yuv422_10bit,
                         VideoColorspace::rec709};

using test::Planes;

Planes blankPlanes() {
    Planes p;
    p.width = width;
    p.height = height;
    p.y.assign(size_t(width) * height, 64);
    p.cb.assign(size_t(width / 2) * height, 512);
    p.cr.assign(size_t(width / 2) * height, 512);
    return p;
}

PixelBufferRef pictureOf(const Planes& p) { return test::pictureOf(p, PixelFormat::v210); }

/// Gradients, moving edges and light noise, as a camera gives them.
std::vector<PixelBufferRef> cameraLike(int frames) {
    std::vector<PixelBufferRef> out;
    std::mt19937 random(1);
    for (int n = 0; n < frames; ++n) {
        Planes p = blankPlanes();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int noise = int(random() % 33) - 16;
                const int edge = ((x + n * 12) / 80 + y / 80) % 2 ? 240 : 0;
                p.y[size_t(y) * width + size_t(x)] = uint16_t(std::clamp(64 + (x + y) * 640 / 3000 + edge + noise, 64, 940));
                if (x % 2 == 0) {
                    p.cb[size_t(y) * (width / 2) + size_t(x / 2)] = uint16_t(std::clamp(512 + (x - 960) / 3 + noise, 64, 960));
                    p.cr[size_t(y) * (width / 2) + size_t(x / 2)] = uint16_t(std::clamp(512 + (y - 540) / 2 - noise, 64, 960));
                }
            }
        out.push_back(pictureOf(p));
    }
    return out;
}

/// Mid-grey under grain of one strength everywhere (±50 of 1023), grain `n` of a still
/// picture: about a third of the slices take the finer of the frame's two quantisers.
PixelBufferRef grain(int n) {
    constexpr int amplitude = 50;
    std::mt19937 random(uint32_t(11 + n));
    Planes p = blankPlanes();
    for (auto* plane : {&p.y, &p.cb, &p.cr})
        for (auto& v : *plane) v = uint16_t(500 + int(random() % uint32_t(2 * amplitude + 1)) - amplitude);
    return pictureOf(p);
}

std::vector<PixelBufferRef> noise(int frames) {
    std::vector<PixelBufferRef> out;
    std::mt19937 random(3);
    for (int n = 0; n < frames; ++n) {
        Planes p = blankPlanes();
        for (auto* plane : {&p.y, &p.cb, &p.cr})
            for (auto& v : *plane) v = uint16_t(64 + random() % 877);
        out.push_back(pictureOf(p));
    }
    return out;
}

enum class Kind { camera, fine, mandelbrot, noise, grain };

const std::vector<PixelBufferRef>& pictures(Kind kind) {
    static std::map<Kind, std::vector<PixelBufferRef>> made;
    auto& p = made[kind];
    if (p.empty()) {
        switch (kind) {
        case Kind::camera: p = cameraLike(8); break;
        case Kind::fine: p = test::ffmpegSource("testsrc2", PixelFormat::v210, width, height, 16); break;
        case Kind::mandelbrot: p = test::ffmpegSource("mandelbrot", PixelFormat::v210, width, height, 8); break;
        case Kind::noise: p = noise(4); break;
        case Kind::grain:
            for (int n = 0; n < 8; ++n) p.push_back(grain(n));
            break;
        }
    }
    return p;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// Our encoder: `slicePool` threads of its own besides the caller, `frames` pictures a run.
void ours(benchmark::State& state, Kind kind, int slicePool) {
    const auto& source = pictures(kind);
    if (source.empty()) {
        state.SkipWithError("ffmpeg made no pictures");
        return;
    }
    const int frames = 120;
    // Grain is new in every frame, made before the frame (and outside the time measured).
    auto pictureAt = [&](int f) { return kind == Kind::grain ? grain(f) : source[size_t(f) % source.size()]; };
    ProResEncoder encoder(format, RecordingCodec::proRes422, slicePool);
    std::vector<std::vector<uint8_t>> coded{size_t(frames)};
    double cpu = 0;
    int64_t total = 0;
    for (auto _ : state) {
        for (int f = 0; f < frames; ++f) {
            const PixelBufferRef picture = pictureAt(f);
            const double t0 = slicePool > 0 ? processCpuSeconds() : threadCpuSeconds();
            encoder.encode(*picture, coded[size_t(f)]);
            cpu += (slicePool > 0 ? processCpuSeconds() : threadCpuSeconds()) - t0;
        }
        total += frames;
    }
    double bytes = 0, quantiser = 0;
    for (const auto& c : coded) {
        bytes += double(c.size()) / frames;
        const auto q = test::sliceQuantisers(c);
        for (int v : q) quantiser += double(v) / double(q.size()) / frames;
    }
    state.counters["fps_per_core"] = cpu > 0 ? double(total) / cpu : 0;
    state.counters["frame_kB"] = bytes / 1000;
    state.counters["mean_quantiser"] = quantiser;
    // Quality of the last frames against their pictures.
    std::vector<std::vector<uint8_t>> last(coded.end() - 8, coded.end());
    const auto decoded = test::decodeProRes(last, width, height).value_or(std::vector<Planes>{});
    double quality = 0;
    for (size_t i = 0; i < decoded.size(); ++i)
        quality += test::psnr(decoded[i], test::planesOf(*pictureAt(frames - 8 + int(i)))) / double(decoded.size());
    state.counters["psnr_dB"] = quality;
    if (kind != Kind::grain) return;

    // Where the finer quantiser went, frame by frame.
    std::vector<int> finerFrames;
    for (const auto& c : coded) {
        const auto q = test::sliceQuantisers(c);
        finerFrames.resize(q.size());
        const int coarsest = *std::max_element(q.begin(), q.end());
        for (size_t i = 0; i < q.size(); ++i) finerFrames[i] += q[i] < coarsest ? 1 : 0;
    }
    const int most = finerFrames.empty() ? 0 : *std::max_element(finerFrames.begin(), finerFrames.end());
    state.counters["most_finer_share"] = double(most) / frames;
    double finer = 0;
    for (int n : finerFrames) finer += double(n) / frames / double(finerFrames.size());
    state.counters["finer_share"] = finer;
    state.counters["positions_finer_in_most_frames"] =
        double(std::count_if(finerFrames.begin(), finerFrames.end(), [&](int n) { return 2 * n > frames; }));
    const auto all = test::decodeProRes(coded, width, height).value_or(std::vector<Planes>{});
    double top = 0, rest = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        const Planes picture = test::planesOf(*pictureAt(int(i)));
        top += test::lumaPsnr(all[i], picture, 0, height / 4) / double(all.size());
        rest += test::lumaPsnr(all[i], picture, height / 4, height) / double(all.size());
    }
    state.counters["top_quarter_minus_rest_dB"] = top - rest;
    // A held frame: the same picture twice after the encoder has settled.
    std::vector<uint8_t> a, b;
    encoder.encode(*source[0], a);
    encoder.encode(*source[0], b);
    encoder.encode(*source[0], a);
    encoder.encode(*source[0], b);
    state.counters["held_frames_alike"] = a == b ? 1 : 0;
}

/// libavcodec's prores_ks (profile standard) on the same pictures, one thread, at our frame size.
void peer(benchmark::State& state, Kind kind) {
    const auto& source = pictures(kind);
    const AVCodec* codec = avcodec_find_encoder_by_name("prores_ks");
    if (source.empty() || !codec) {
        state.SkipWithError("no pictures or no prores_ks");
        return;
    }
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    c->time_base = AVRational{1001, 60000};
    c->thread_count = 1;
    av_opt_set(c->priv_data, "profile", "standard", 0);
    if (avcodec_open2(c, codec, nullptr) < 0) {
        state.SkipWithError("prores_ks did not open");
        avcodec_free_context(&c);
        return;
    }
    std::vector<AVFrame*> frames;
    for (const auto& p : source) {
        AVFrame* f = av_frame_alloc();
        f->format = AV_PIX_FMT_YUV422P10LE;
        f->width = width;
        f->height = height;
        av_frame_get_buffer(f, 0);
        const Planes planes = test::planesOf(*p);
        for (int plane = 0; plane < 3; ++plane) {
            const int w = plane == 0 ? width : width / 2;
            const auto& src = plane == 0 ? planes.y : plane == 1 ? planes.cb : planes.cr;
            for (int r = 0; r < height; ++r)
                std::memcpy(f->data[plane] + size_t(f->linesize[plane]) * size_t(r), src.data() + size_t(w) * size_t(r),
                            size_t(w) * 2);
        }
        frames.push_back(f);
    }
    AVPacket* packet = av_packet_alloc();
    const int count = 60;
    double cpu = 0, bytes = 0;
    int64_t total = 0;
    for (auto _ : state) {
        const double t0 = threadCpuSeconds();
        for (int i = 0; i < count; ++i) {
            AVFrame* f = frames[size_t(i) % frames.size()];
            f->pts = total + i;
            avcodec_send_frame(c, f);
            while (avcodec_receive_packet(c, packet) == 0) {
                bytes += double(packet->size) / count;
                av_packet_unref(packet);
            }
        }
        cpu += threadCpuSeconds() - t0;
        total += count;
    }
    state.counters["fps_per_core"] = cpu > 0 ? double(total) / cpu : 0;
    state.counters["frame_kB"] = bytes / double(state.iterations()) / 1000;
    av_packet_free(&packet);
    for (AVFrame* f : frames) av_frame_free(&f);
    avcodec_free_context(&c);
}

}  // namespace prores_bench

using namespace prores_bench;

#define PRORES_KIND(Name, kind)                                                                       \
    static void BM_ProResEncoder_##Name##_OneCore(benchmark::State& s) { ours(s, kind, 0); }          \
    static void BM_ProResEncoder_##Name##_FourCores(benchmark::State& s) { ours(s, kind, 3); }        \
    static void BM_ProResKs_##Name##_OneCore(benchmark::State& s) { peer(s, kind); }                  \
    BENCHMARK(BM_ProResEncoder_##Name##_OneCore)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);   \
    BENCHMARK(BM_ProResEncoder_##Name##_FourCores)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond); \
    BENCHMARK(BM_ProResKs_##Name##_OneCore)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

PRORES_KIND(Camera, Kind::camera)
PRORES_KIND(FineSynthetic, Kind::fine)
PRORES_KIND(Mandelbrot, Kind::mandelbrot)
PRORES_KIND(Noise, Kind::noise)
PRORES_KIND(UniformGrain, Kind::grain)
