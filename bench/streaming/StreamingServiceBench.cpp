// The streaming service's hand-off on the Program clock's thread: copying one 1080p tick (a
// picture reference and a tick's 48 kHz stereo sound at 59.94) and queueing it for the
// service. The service is not started, so its queue empties as fast as ticks arrive and the
// figure is the clock thread's cost alone.
#include <benchmark/benchmark.h>

#include "diagnostics/AppLog.h"
#include "streaming/RTMPStreamingService.h"

namespace velmorant {
namespace {

void BM_StreamingService_Tick(benchmark::State& state) {
    AppLog::shared().setMirrorEnabled(false);
    auto service = RTMPStreamingService::create(StreamDestinationKind::customRTMP);
    ProgramTick tick;
    tick.frameRate = FrameRate(1001, 60000);
    tick.frame.emplace();
    tick.frame->pixelBuffer = PixelBuffer::create(PixelFormat::bgra, 1920, 1080);
    tick.isNewFrame = true;
    tick.audio.assign(801 * 2, 0.1f);
    ProgramClock* clock = nullptr;  // the service does not read it
    int64_t n = 0;
    for (auto _ : state) {
        tick.number = n;
        tick.time = MediaTime::make(n * 1001, 60000);
        tick.audioSample = n * 801;
        service->didTick(*clock, tick);
        ++n;
        // Keeps the queue short, as a 60 Hz clock would; not timed.
        if (n % 256 == 0) {
            state.PauseTiming();
            service->drain();
            state.ResumeTiming();
        }
    }
    service->shutdown();
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_StreamingService_Tick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
