#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ProgramFakes.h"

using namespace velmorant;
using namespace velmorant::test;

// GCC takes the replaced operator delete's free() for a mismatch once operator new is inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts heap allocations made by the thread that turns counting on; the rest of the test
// program allocates as usual.
namespace {
thread_local bool counting = false;
std::atomic<int64_t> allocations{0};
}  // namespace

void* operator new(size_t size) {
    if (counting) allocations++;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {
struct NoOpOutput : ProgramClockOutput {
    int64_t ticks = 0;
    void didTick(ProgramClock&, const ProgramTick&) override { ++ticks; }
};
}  // namespace

// The heartbeat: once running, a tick with a new picture and flowing sound allocates nothing.
TEST(ProgramClockAllocation, SteadyTicksDoNotAllocate) {
    TestHostClock host;
    FrameRate rate(1001, 60000);
    auto clock = ProgramClock::create(rate, std::make_shared<VideoFrameStore>(), nullptr, host);
    auto bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>(), nullptr, host);
    clock->setBus(bus);
    clock->setMonitorStore(std::make_shared<VideoFrameStore>());
    clock->setGain(0.8f);
    std::vector<std::shared_ptr<NoOpOutput>> outputs;
    ConnectionBag connections;
    for (int i = 0; i < 6; ++i) connections.add(clock->connect(outputs.emplace_back(std::make_shared<NoOpOutput>())));
    const double t0 = 100.0, period = 1001.0 / 60000;
    clock->setTickOrigin(t0);

    auto packet = [&](int64_t frames) {
        CaptureAudioPacket p;
        p.data = std::make_shared<std::vector<uint8_t>>(size_t(frames) * 8, 0x10);
        p.frameCount = frames;
        p.format = AudioFormat{48000, 2, 32};
        return p;
    };
    auto frame = displayFrame(0);
    int64_t counted = 0;
    for (int64_t k = 0; k < 400; ++k) {
        double t = t0 + double(k) * period;
        host.set(HostTime::fromSeconds(t - 0.02));
        frame.frameIndex = k;
        bus->submitFrame(frame, ProgramSource::live);
        // Sound arrives in uneven packets, so the clock both stretches and squeezes.
        bus->submitAudio(packet(k % 3 == 0 ? 1200 : 600), ProgramSource::live);
        host.set(HostTime::fromSeconds(t));
        counting = k >= 100;
        clock->tickAt(t);
        counting = false;
        if (k >= 100) ++counted;
    }
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(outputs[5]->ticks, 400);
    EXPECT_EQ(counted, 300);
}
