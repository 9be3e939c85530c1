// The hardware Program output's per-tick work on 1080-line outputs: fitting a BGRA Program
// picture into '2vuy' (a 4:3 picture, pillarboxed) and into 'v210', each beside libswscale
// converting the same picture without fitting in this program; and a tick whose picture needs
// no conversion. Ticks run against the simulated DeckLink output, drained each time.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/SwsConverter.h"
#include "devices/decklink/DeckLinkPlayout.h"
#include "devices/decklink/SimulatedDeckLink.h"
#include "devices/outputs/HardwareProgramOutput.h"

extern "C" {
#include <libswscale/swscale.h>
}

using namespace velmorant;
using namespace velmorant::decklink;

namespace {

struct Output {
    explicit Output(bool tenBit) {
        api = std::make_shared<SimulatedDeckLinkApi>();
        card = SimulatedDeckLink::makeOutput("Bench", 1, {SimulatedMode::hd1080p5994()});
        api->plug(card);
        auto mode = DeckLinkPlayout::modes(*api, "1", HardwareOutputConnection::automatic).at(0);
        output = HardwareProgramOutput::create(DeckLinkPlayout::open(*api, "1"), mode, tenBit, 2, "Bench");
        output->start(HardwareOutputConnection::automatic);
    }
    std::shared_ptr<SimulatedDeckLinkApi> api;
    std::shared_ptr<SimulatedDeckLink> card;
    std::shared_ptr<HardwareProgramOutput> output;
};

PixelBufferRef bgra(int w, int h) {
    auto p = PixelBuffer::create(PixelFormat::bgra, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 4; ++x) p->data()[size_t(y) * p->stride() + size_t(x)] = uint8_t(x * 3 + y);
    return p;
}

void runTicks(benchmark::State& state, bool tenBit, int width, bool freshPicture) {
    Output o(tenBit);
    const FrameRate rate(1001, 60000);
    // Two Program pictures taking turns, so every tick converts (a repeated picture would not).
    PixelBufferRef pictures[2] = {bgra(width, 1080), bgra(width, 1080)};
    if (!freshPicture) pictures[0] = pictures[1] = PixelBuffer::create(tenBit ? PixelFormat::v210 : PixelFormat::uyvy422, 1920, 1080);
    ProgramTick tick;
    tick.frameRate = rate;
    tick.audio.assign(1600, 0.1f);
    tick.frame = ProgramFrame{};
    int64_t n = 0;
    for (auto _ : state) {
        tick.number = n;
        tick.time = rate.time(n);
        tick.frame->pixelBuffer = pictures[n % 2];
        o.output->handleTickForTesting(tick);
        state.PauseTiming();
        o.card->simulatedOutput->advance(1);
        state.ResumeTiming();
        ++n;
    }
    state.counters["fps"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
    o.output->shutdown();
}

void swsPeer(benchmark::State& state, AVPixelFormat out) {
    auto source = bgra(1920, 1080);
    auto destination = PixelBuffer::create(out == AV_PIX_FMT_UYVY422 ? PixelFormat::uyvy422 : PixelFormat::yuv422p10,
                                           1920, 1080);
    SwsConverter sws;
    const uint8_t* src[4] = {source->data()};
    int srcStride[4] = {int(source->stride())};
    uint8_t* dst[4] = {destination->data(0), destination->planeCount() > 1 ? destination->data(1) : nullptr,
                       destination->planeCount() > 2 ? destination->data(2) : nullptr};
    int dstStride[4] = {int(destination->stride(0)), int(destination->stride(1)), int(destination->stride(2))};
    for (auto _ : state) {
        bool ok = sws.convert(src, srcStride, 1920, 1080, AV_PIX_FMT_BGRA, SWS_CS_ITU709, true, dst, dstStride, 1920,
                              1080, out, SWS_CS_ITU709);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

static void BM_HardwareProgramOutput_Conform_BGRAtoUYVY_1080p(benchmark::State& state) {
    runTicks(state, false, 1440, true);
}
BENCHMARK(BM_HardwareProgramOutput_Conform_BGRAtoUYVY_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_HardwareProgramOutput_ConformPeer_swscale_BGRAtoUYVY_1080p(benchmark::State& state) {
    swsPeer(state, AV_PIX_FMT_UYVY422);
}
BENCHMARK(BM_HardwareProgramOutput_ConformPeer_swscale_BGRAtoUYVY_1080p)->Unit(benchmark::kMillisecond);

static void BM_HardwareProgramOutput_Conform_BGRAtoV210_1080p(benchmark::State& state) {
    runTicks(state, true, 1920, true);
}
BENCHMARK(BM_HardwareProgramOutput_Conform_BGRAtoV210_1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_HardwareProgramOutput_ConformPeer_swscale_BGRAtoYUV422P10_1080p(benchmark::State& state) {
    swsPeer(state, AV_PIX_FMT_YUV422P10LE);
}
BENCHMARK(BM_HardwareProgramOutput_ConformPeer_swscale_BGRAtoYUV422P10_1080p)->Unit(benchmark::kMillisecond);

static void BM_HardwareProgramOutput_TickWithoutConversion_1080p(benchmark::State& state) {
    runTicks(state, false, 1920, false);
}
BENCHMARK(BM_HardwareProgramOutput_TickWithoutConversion_1080p)->Unit(benchmark::kMicrosecond)->UseRealTime();
