// Time stretching against FFmpeg's atempo filter on the same tone, and the playback render path.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <numbers>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include "program/PictureKernels.h"
#include "replay/AudioPlaybackEngine.h"
#include "replay/TimeStretcher.h"

using namespace velmorant;

namespace {

constexpr int64_t packetFrames = 480;

std::string fmt_ratio(double ratio) { return "tempo=" + std::to_string(ratio); }

std::vector<float> tone(int64_t frames) {
    std::vector<float> out(size_t(frames) * 2);
    for (int64_t i = 0; i < frames; ++i)
        out[size_t(i) * 2] = out[size_t(i) * 2 + 1] = float(0.5 * std::sin(2 * std::numbers::pi * 1000.0 * double(i) / 48000));
    return out;
}

void stretchTone(benchmark::State& state, kernels::KernelSet set) {
    const double ratio = double(state.range(0)) / 100.0;
    auto input = tone(48000);
    TimeStretcher stretcher(set);
    stretcher.ratio = ratio;
    int64_t at = 0, frames = 0;
    for (auto _ : state) {
        auto out = stretcher.process(std::span<const float>(input).subspan(size_t(at) * 2, packetFrames * 2));
        benchmark::DoNotOptimize(out.data());
        at = (at + packetFrames) % 48000;
        frames += packetFrames;
    }
    // Seconds of input handled per second of work.
    state.counters["realtime"] = benchmark::Counter(double(frames) / 48000.0, benchmark::Counter::kIsRate);
}

// With the fastest similarity search this processor runs (AVX2 here).
void BM_TimeStretcher_process(benchmark::State& state) { stretchTone(state, kernels::bestKernelSet()); }
BENCHMARK(BM_TimeStretcher_process)->Arg(50)->Arg(150)->Arg(200);

// With the plain search, as on a processor without AVX2.
void BM_TimeStretcher_processPlain(benchmark::State& state) { stretchTone(state, kernels::KernelSet::plain); }
BENCHMARK(BM_TimeStretcher_processPlain)->Arg(50)->Arg(150)->Arg(200);

void BM_TimeStretcher_ffmpegAtempo(benchmark::State& state) {
    const double ratio = double(state.range(0)) / 100.0;
    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterContext *src = nullptr, *tempo = nullptr, *sink = nullptr;
    avfilter_graph_create_filter(&src, avfilter_get_by_name("abuffer"), "in",
                                 "sample_rate=48000:sample_fmt=flt:channel_layout=stereo:time_base=1/48000", nullptr, graph);
    avfilter_graph_create_filter(&tempo, avfilter_get_by_name("atempo"), "tempo", fmt_ratio(ratio).c_str(), nullptr, graph);
    avfilter_graph_create_filter(&sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, graph);
    avfilter_link(src, 0, tempo, 0);
    avfilter_link(tempo, 0, sink, 0);
    if (avfilter_graph_config(graph, nullptr) < 0) {
        state.SkipWithError("atempo graph");
        avfilter_graph_free(&graph);
        return;
    }
    auto input = tone(48000);
    AVFrame* in = av_frame_alloc();
    AVFrame* out = av_frame_alloc();
    int64_t at = 0, frames = 0, pts = 0;
    for (auto _ : state) {
        in->format = AV_SAMPLE_FMT_FLT;
        in->sample_rate = 48000;
        av_channel_layout_default(&in->ch_layout, 2);
        in->nb_samples = int(packetFrames);
        av_frame_get_buffer(in, 0);
        std::memcpy(in->data[0], input.data() + at * 2, packetFrames * 2 * sizeof(float));
        in->pts = pts;
        pts += packetFrames;
        av_buffersrc_add_frame(src, in);
        while (av_buffersink_get_frame(sink, out) >= 0) {
            benchmark::DoNotOptimize(out->data[0]);
            av_frame_unref(out);
        }
        at = (at + packetFrames) % 48000;
        frames += packetFrames;
    }
    state.counters["realtime"] = benchmark::Counter(double(frames) / 48000.0, benchmark::Counter::kIsRate);
    av_frame_free(&in);
    av_frame_free(&out);
    avfilter_graph_free(&graph);
}
BENCHMARK(BM_TimeStretcher_ffmpegAtempo)->Arg(50)->Arg(150)->Arg(200);

void BM_AudioPlaybackEngine_render(benchmark::State& state) {
    AudioPlaybackEngine engine;
    engine.start();
    auto input = tone(512);
    std::vector<float> out(512 * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        engine.enqueue(input);
        engine.render(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
        frames += 512;
    }
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AudioPlaybackEngine_render);

}  // namespace
