// A delayed Program left to run for ten minutes over a recording that grows as time passes, with
// the channel's status tick steering the play rate: from the moment it goes on air, Program
// neither holds for safety nor shows a picture twice, whether the set delay lies below the
// minimum safety or above it, and whether it starts over footage already recorded or is built
// from the first frame and put on air with Go To Program as soon as that is offered. Time moves
// by hand, half a frame period at a step, as the engine's timer would; a busy thread on every
// core beside the run changes nothing.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/HostTime.h"
#include "base/MainExecutor.h"
#include "capture/VideoFrameStore.h"
#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/support/DelayChannelFixtures.h"
#include "program/ProgramBus.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::safetyHold;

struct SteadyCase {
    const char* name;
    FrameRate rate;
    double delaySeconds;
    /// The recording's length when the delay starts; with none, the delay builds from the first
    /// frame and waits for Go To Program.
    double recordedBeforeStart = 30;
    /// A thread spinning on every core while the run goes on.
    bool busy = false;
};

void PrintTo(const SteadyCase& c, std::ostream* os) { *os << c.name; }

/// Threads that keep every core busy until they are let go.
class BusyCores {
public:
    BusyCores() {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            threads_.emplace_back([this] {
                volatile uint64_t spin = 0;
                while (!done_.load(std::memory_order_relaxed)) spin = spin + 1;
            });
    }
    ~BusyCores() {
        done_ = true;
        for (std::thread& thread : threads_) thread.join();
    }

private:
    std::atomic<bool> done_{false};
    std::vector<std::thread> threads_;
};

/// What the run saw after it had settled.
struct SteadyRun {
    /// Entries into the safety hold.
    int holds = 0;
    /// Program clock ticks that found the picture of the tick before.
    int repeats = 0;
    /// The same from the first tick on air.
    int holdsFromStart = 0;
    int repeatsFromStart = 0;
    /// Seconds between live and Program when it first went on air.
    double startDelaySeconds = 0;
    /// Seconds between live and Program at the end.
    double delaySeconds = 0;
    /// The play rate at the end.
    double speed = 0;
};

class DelayChannelSteadyTest : public ::testing::TestWithParam<SteadyCase> {
protected:
    static constexpr double minimumSafety = 15;
    static constexpr double runSeconds = 600;
    static constexpr double settleSeconds = 60;

    SteadyRun run(const SteadyCase& c) {
        const FrameRate rate = c.rate;
        const bool waitsForGo = c.recordedBeforeStart <= 0;
        // The engine's own timer asks for the live head on its queue while this thread records.
        std::atomic<int64_t> live{rate.frames(c.recordedBeforeStart)};
        test::recordInRing(*recording, rate, live);

        auto show = std::make_shared<test::SetChannelShow>();
        show->rate = rate;
        show->live = live;
        DelayChannelService::Dependencies dependencies = test::inMemoryChannel(main, recording, bus, clock, c.delaySeconds);
        dependencies.configuration.minimumSafetySeconds = minimumSafety;
        dependencies.configuration.changesBySpeed = true;
        dependencies.configuration.speedPercent = 5;
        dependencies.show = show;
        DelayChannelService channel(std::move(dependencies));
        channel.build(test::delaySeries(rate), [&live]() -> std::optional<int64_t> { return live.load(); });
        ProgramDelayEngine& engine = *channel.engine();

        std::optional<int64_t> lastShown;
        const Connection shown = engine.connectOutput([&](const DisplayFrame& frame) { lastShown = frame.frameIndex; });
        // As the coordinator starts it.
        channel.startEngine(rate, waitsForGo);
        bus->switchTo(ProgramSource::editedDelay, TransitionStyle::cut());
        std::optional<BusyCores> busy;
        if (c.busy) busy.emplace();

        SteadyRun seen;
        const double fps = rate.fps();
        const double halfPeriod = rate.seconds(1) / 2;
        const auto steps = int64_t(std::llround(runSeconds / halfPeriod));
        const int64_t firstFrame = live;
        const int64_t start = clock.now();
        double nextStatusTick = 0;
        std::optional<int64_t> lastSample;
        ProgramDelayState last = ProgramDelayState::off();
        bool onAirSeen = false;
        for (int64_t step = 1; step <= steps; ++step) {
            const double t = double(step) * halfPeriod;
            clock.set(start + std::llround(t * 1e9));
            // The input records in real time.
            const int64_t recorded = firstFrame + int64_t(std::floor(t * fps + 1e-9));
            if (recorded > live) {
                test::recordRangeInRing(*recording, rate, live + 1, recorded);
                live = recorded;
                show->live = live;
            }
            engine.queue().sync([&] { engine.tick(); });
            if (t >= nextStatusTick) {
                channel.tick(t);
                nextStatusTick += 0.05;
            }
            main.drain();

            const bool settled = t >= settleSeconds;
            const ProgramDelayStatus status = engine.status();
            // The operator takes Go To Program the moment it is offered.
            if (status.awaitingGo && status.readyForGo) engine.goToProgram();
            const ProgramDelayState state = status.state;
            // On air from the first state past the build, a safety hold included.
            if (state != ProgramDelayState::off() && state != test::delayBuilding && !onAirSeen) {
                onAirSeen = true;
                seen.startDelaySeconds = rate.seconds(status.delayFrames);
            }
            if (state == safetyHold && last != safetyHold) {
                ++seen.holdsFromStart;
                if (settled) ++seen.holds;
            }
            last = state;
            // The Program clock takes the newest picture once a frame period; while the delay
            // builds, Program stands on its first frame by design.
            if (step % 2 == 0 && onAirSeen) {
                std::optional<int64_t> sample;
                engine.queue().sync([&] { sample = lastShown; });
                if (sample && sample == lastSample) {
                    ++seen.repeatsFromStart;
                    if (settled) ++seen.repeats;
                }
                lastSample = sample;
            }
        }
        const ProgramDelayStatus status = engine.status();
        seen.delaySeconds = rate.seconds(status.delayFrames);
        seen.speed = channel.speed();
        busy.reset();
        channel.shutdown();
        return seen;
    }

    ManualExecutor main;
    TestHostClock clock;
    std::shared_ptr<test::FakeFrameSource> recording = std::make_shared<test::FakeFrameSource>();
    std::shared_ptr<ProgramBus> bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
};

TEST_P(DelayChannelSteadyTest, FromTheStartProgramNeverHoldsNorShowsAPictureTwice) {
    const SteadyCase& c = GetParam();
    const SteadyRun seen = run(c);
    std::printf("[ steady ] %s: %d safety holds, %d repeated pictures over %.0f s on air (%d, %d after settling); "
                "started %.2f s behind, ended %.2f s behind at speed %.2f\n",
                c.name, seen.holdsFromStart, seen.repeatsFromStart, runSeconds, seen.holds, seen.repeats,
                seen.startDelaySeconds, seen.delaySeconds, seen.speed);
    EXPECT_EQ(seen.holdsFromStart, 0);
    EXPECT_EQ(seen.repeatsFromStart, 0);
    EXPECT_EQ(seen.holds, 0);
    EXPECT_EQ(seen.repeats, 0);
    EXPECT_EQ(seen.speed, 1);
    // Program starts, and stays, at the set delay, or just above the minimum when that is longer.
    const double expected = std::max(c.delaySeconds, minimumSafety);
    for (const double delay : {seen.startDelaySeconds, seen.delaySeconds}) {
        EXPECT_GE(delay, expected - c.rate.seconds(2));
        EXPECT_LE(delay, expected + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, DelayChannelSteadyTest,
                         ::testing::Values(SteadyCase{"p5994_target10", {1001, 60000}, 10},
                                           SteadyCase{"p2997_target10", {1001, 30000}, 10},
                                           SteadyCase{"p5994_target20", {1001, 60000}, 20},
                                           SteadyCase{"p2997_target20", {1001, 30000}, 20},
                                           SteadyCase{"p5994_target10_built_then_go", {1001, 60000}, 10, 0},
                                           SteadyCase{"p2997_target10_built_then_go", {1001, 30000}, 10, 0},
                                           SteadyCase{"p5994_target20_built_then_go", {1001, 60000}, 20, 0},
                                           SteadyCase{"p5994_target10_busy_cores", {1001, 60000}, 10, 0, true},
                                           SteadyCase{"p2997_target10_busy_cores", {1001, 30000}, 10, 30, true}),
                         [](const ::testing::TestParamInfo<SteadyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmorant
