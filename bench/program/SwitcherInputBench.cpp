// The switcher input's delivery paths (run on every device thread for every picture and packet)
// and the switcher's picture buffers: the black fill beside memset, and letterboxing beside
// FFmpeg's own scale-and-pad filter graph.
#include <benchmark/benchmark.h>

#include <cstring>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include "base/FFmpeg.h"
#include "base/LetterboxTransfer.h"
#include "program/SwitcherInput.h"
#include "program/SwitcherPictures.h"

#include "IdleDevice.h"

using namespace velmorant;

namespace {

using benchsupport::IdleDevice;

class IdleOwner final : public SwitcherInputOwner {
public:
    void inputDidReceiveFrame(const CaptureFrame&, SwitcherInput&) override {}
    void inputDidReceiveAudio(const CaptureAudioPacket&, SwitcherInput&) override {}
    void inputDidLoseFrames(SwitcherInput&, int64_t) override {}
    void inputDidChange(SwitcherInput&, const SignalStatus&) override {}
    void inputDidDetect(const CaptureFormat&, SwitcherInput&) override {}
    void inputDidFail(SwitcherInput&, const CaptureError&) override {}
    void inputDidWarn(SwitcherInput&, const std::string&) override {}
    void inputWasRemoved(SwitcherInput&) override {}
    void publishState() override {}
};

CaptureFormat format5994() {
    CaptureFormat f;
    f.width = 1920;
    f.height = 1080;
    f.frameRate = FrameRate(1001, 60000);
    f.pixelFormat = CapturePixelFormat::yuv422_8bit;
    return f;
}

PixelBufferRef greyUYVY(int width, int height) {
    auto p = PixelBuffer::create(PixelFormat::uyvy422, width, height);
    for (int row = 0; row < height; ++row) std::memset(p->data() + p->stride() * size_t(row), 0x70, p->stride());
    return p;
}

void setInputFrameCounters(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// One 1080p59.94 picture from the device thread: ring, counters, the tile's store, the owner.
static void BM_SwitcherInput_Frame(benchmark::State& state) {
    auto device = std::make_shared<IdleDevice>();
    auto owner = std::make_shared<IdleOwner>();
    SwitcherInput input(Uuid::random(), device, CaptureConfiguration::standard(), "Cam");
    Connection link = input.connectOwner(owner);
    CaptureFrame frame;
    frame.pixelBuffer = greyUYVY(1920, 1080);
    frame.format = format5994();
    for (auto _ : state) input.didReceiveFrame(*device, frame);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SwitcherInput_Frame);

// One 29.97 tick of 16-bit stereo sound (1,602 frames): conversion, buffer and bookkeeping,
// with the buffer full so every packet also drops its length from the front.
static void BM_SwitcherInput_Audio1602(benchmark::State& state) {
    auto device = std::make_shared<IdleDevice>();
    SwitcherInput input(Uuid::random(), device, CaptureConfiguration::standard(), "Cam");
    CaptureAudioPacket packet;
    packet.format = AudioFormat{48000, 2, 16};
    packet.frameCount = 1602;
    packet.data = std::make_shared<const std::vector<uint8_t>>(size_t(1602) * 4, 0x11);
    for (auto _ : state) input.didReceiveAudio(*device, packet);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SwitcherInput_Audio1602);

static void BM_SwitcherFillBlack_BGRA1080p(benchmark::State& state) {
    auto buffer = PixelBuffer::create(PixelFormat::bgra, 1920, 1080);
    for (auto _ : state) {
        fillBlack(*buffer);
        benchmark::DoNotOptimize(buffer->data());
    }
    setInputFrameCounters(state);
}
BENCHMARK(BM_SwitcherFillBlack_BGRA1080p)->Unit(benchmark::kMicrosecond);

// Baseline: the same bytes with memset (a one-byte value; BGRA black needs a 4-byte pattern).
static void BM_Memset_BGRA1080p(benchmark::State& state) {
    auto buffer = PixelBuffer::create(PixelFormat::bgra, 1920, 1080);
    for (auto _ : state) {
        std::memset(buffer->data(), 0, buffer->stride() * 1080);
        benchmark::DoNotOptimize(buffer->data());
    }
    setInputFrameCounters(state);
}
BENCHMARK(BM_Memset_BGRA1080p)->Unit(benchmark::kMicrosecond);

// A 1080p UYVY picture (width given: 1920 fills, 1440 is 4:3 and gets side bands) into a
// 1080p BGRA working buffer, on one thread.
static void BM_SwitcherWorkingCopy_UYVYToBGRA1080p(benchmark::State& state) {
    auto source = greyUYVY(int(state.range(0)), 1080);
    auto pool = SwitcherPictures::pool(1920, 1080, PixelFormat::bgra);
    LetterboxTransfer transfer;
    for (auto _ : state) {
        auto out = SwitcherPictures::workingCopy(source, *pool, transfer);
        if (!out) {
            state.SkipWithError("no working copy");
            break;
        }
        benchmark::DoNotOptimize(out->data());
    }
    setInputFrameCounters(state);
}
BENCHMARK(BM_SwitcherWorkingCopy_UYVYToBGRA1080p)->Arg(1920)->Arg(1440)->Unit(benchmark::kMillisecond);

// Peer: FFmpeg's scale (keeping the aspect) and pad filters into BGRA, one thread, the same
// pictures.
static void BM_FFmpeg_ScalePadUYVYToBGRA1080p(benchmark::State& state) {
    const int width = int(state.range(0)), height = 1080;
    AVFilterGraph* graph = avfilter_graph_alloc();
    graph->nb_threads = 1;
    const std::string args = "video_size=" + std::to_string(width) +
                             "x1080:pix_fmt=uyvy422:time_base=1001/60000:pixel_aspect=1/1:frame_rate=60000/1001";
    AVFilterContext *src = nullptr, *scale = nullptr, *pad = nullptr, *sink = nullptr;
    bool ok =
        avfilter_graph_create_filter(&src, avfilter_get_by_name("buffer"), "in", args.c_str(), nullptr, graph) >= 0 &&
        avfilter_graph_create_filter(&scale, avfilter_get_by_name("scale"), "scale",
                                     "w=1920:h=1080:force_original_aspect_ratio=decrease:flags=bilinear", nullptr,
                                     graph) >= 0 &&
        avfilter_graph_create_filter(&pad, avfilter_get_by_name("pad"), "pad",
                                     "w=1920:h=1080:x=(ow-iw)/2:y=(oh-ih)/2:color=black", nullptr, graph) >= 0 &&
        avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph) >= 0;
    AVFilterContext* format = nullptr;
    ok = ok &&
         avfilter_graph_create_filter(&format, avfilter_get_by_name("format"), "fmt", "pix_fmts=bgra", nullptr, graph) >= 0 &&
         avfilter_link(src, 0, scale, 0) >= 0 && avfilter_link(scale, 0, format, 0) >= 0 &&
         avfilter_link(format, 0, pad, 0) >= 0 && avfilter_link(pad, 0, sink, 0) >= 0 &&
         avfilter_graph_config(graph, nullptr) >= 0;
    if (!ok) {
        state.SkipWithError("scale/pad graph could not be built");
        avfilter_graph_free(&graph);
        return;
    }
    auto in = ffmpeg::makeFrame();
    in->format = AV_PIX_FMT_UYVY422;
    in->width = width;
    in->height = height;
    av_frame_get_buffer(in.get(), 0);
    std::memset(in->data[0], 0x70, size_t(in->linesize[0]) * height);
    auto out = ffmpeg::makeFrame();
    int64_t pts = 0;
    for (auto _ : state) {
        in->pts = pts++;
        if (av_buffersrc_add_frame_flags(src, in.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
            state.SkipWithError("the graph refused a frame");
            break;
        }
        while (av_buffersink_get_frame(sink, out.get()) >= 0) av_frame_unref(out.get());
    }
    setInputFrameCounters(state);
    avfilter_graph_free(&graph);
}
BENCHMARK(BM_FFmpeg_ScalePadUYVYToBGRA1080p)->Arg(1920)->Arg(1440)->Unit(benchmark::kMillisecond);
