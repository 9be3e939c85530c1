#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "ProgramFakes.h"
#include "support/ConnectionContract.h"
#include "support/TestSupport.h"

using namespace velmorant;
using namespace velmorant::test;

namespace {

// Listeners that run one function on every call they get.
struct CallingOutput final : ProgramOutput {
    explicit CallingOutput(std::function<void()> call) : call(std::move(call)) {}
    void didOutputFrame(ProgramBus&, const ProgramFrame&) override { call(); }
    void didOutputAudio(ProgramBus&, const ProgramAudio&) override { call(); }
    void didSwitchTo(ProgramBus&, ProgramSource) override { call(); }
    void programBusAudioDiscontinuity(ProgramBus&) override { call(); }
    std::function<void()> call;
};

struct CallingClockOutput final : ProgramClockOutput {
    explicit CallingClockOutput(std::function<void()> call) : call(std::move(call)) {}
    void didTick(ProgramClock&, const ProgramTick&) override { call(); }
    std::function<void()> call;
};

class ProgramConnections : public ::testing::Test {
protected:
    // Every listener of the bus and the clock, with what makes them call it (on the calling
    // thread: neither calls its listeners from a thread of its own here).
    std::vector<ListenerSource> sources() {
        return {
            {"bus output", [this](auto call) { return bus->connect(std::make_shared<CallingOutput>(call)); },
             [this] { bus->submitFrame(displayFrame(++frame), ProgramSource::live); }},
            {"bus clock",
             [this](auto call) {
                 auto clockSide = kept.emplace_back(std::make_shared<CallingOutput>(call));
                 return bus->connectClock(*clockSide);
             },
             [this] { bus->submitFrame(displayFrame(++frame), ProgramSource::live); }},
            {"bus source change",
             [this](auto call) { return bus->connectSourceChange([call](ProgramSource) { call(); }); },
             [this] {
                 auto next = bus->current() == ProgramSource::live ? ProgramSource::replay : ProgramSource::live;
                 bus->switchTo(next, TransitionStyle::cut());
             }},
            {"clock output", [this](auto call) { return clock->connect(std::make_shared<CallingClockOutput>(call)); },
             [this] {
                 const double t = t0 + double(tick++) / 25;
                 host.set(HostTime::fromSeconds(t));
                 clock->tickAt(t);
             }},
        };
    }

    LogCapture log;
    TestHostClock host{HostTime::fromSeconds(9.0)};
    const double t0 = 10.0;
    std::shared_ptr<ProgramBus> bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>(), nullptr, host);
    std::shared_ptr<ProgramClock> clock =
        ProgramClock::create(FrameRate(1, 25), std::make_shared<VideoFrameStore>(), nullptr, host);
    std::vector<std::shared_ptr<CallingOutput>> kept;  // outlive their connections
    int64_t frame = 0;
    int64_t tick = 0;

    void SetUp() override { clock->setTickOrigin(t0); }
};

}  // namespace

TEST_F(ProgramConnections, AListenerDisconnectingItselfHearsNothingMore) {
    for (const auto& source : sources()) expectSelfDisconnectEndsCalls(source);
}

TEST_F(ProgramConnections, DisconnectingFromAnotherThreadWaitsForTheRunningCall) {
    for (const auto& source : sources()) expectDisconnectWaitsForTheRunningCall(source);
}

TEST_F(ProgramConnections, TheClockPullsThePumpedPictureInsteadOfHearingIt) {
    auto compositor = std::make_shared<FakeCompositor>();
    bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>(), compositor, host);
    RecordingOutput clockSide;
    auto output = std::make_shared<RecordingOutput>();
    auto clockConnection = bus->connectClock(clockSide);
    auto outputConnection = bus->connect(output);
    EXPECT_TRUE(bus->isClocked());
    EXPECT_FALSE(bus->pump()) << "no transition, nothing to pull";

    bus->submitFrame(displayFrame(1), ProgramSource::live);
    bus->submitFrame(displayFrame(2), ProgramSource::replay);
    bus->switchTo(ProgramSource::replay, TransitionStyle::dissolve(1));
    EXPECT_EQ(clockSide.takeFrames().size(), 1u);  // the clock hears submissions as any listener
    output->takeFrames();

    host.advance(HostTime::fromSeconds(0.5));
    auto pumped = bus->pump();
    ASSERT_TRUE(pumped);
    EXPECT_TRUE(pumped->isComposited);
    EXPECT_TRUE(clockSide.takeFrames().empty());
    auto heard = output->takeFrames();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].pixelBuffer, pumped->pixelBuffer);
    EXPECT_EQ(clockSide.switches, std::vector<ProgramSource>{ProgramSource::replay});

    host.advance(HostTime::fromSeconds(0.6));
    pumped = bus->pump();  // ends: the incoming picture itself
    ASSERT_TRUE(pumped);
    EXPECT_EQ(pumped->frameIndex, 2);
    EXPECT_FALSE(pumped->isComposited);
    EXPECT_TRUE(clockSide.takeFrames().empty());
}

// A clocked dissolve: each tick's mix reaches the clock once, through pump's result.
TEST_F(ProgramConnections, EachMixOfAClockedDissolveAirsOnce) {
    auto compositor = std::make_shared<FakeCompositor>();
    bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>(), compositor, host);
    clock->setBus(bus);
    auto out = std::make_shared<RecordingClockOutput>();
    auto outConnection = clock->connect(out);
    host.set(HostTime::fromSeconds(t0 - 0.5));
    bus->submitFrame(displayFrame(1), ProgramSource::live);
    bus->submitFrame(displayFrame(2), ProgramSource::replay);
    bus->switchTo(ProgramSource::replay, TransitionStyle::dissolve(1));
    for (int k = 0; k < 10; ++k) {
        const double t = t0 + k / 25.0;
        host.set(HostTime::fromSeconds(t));
        clock->tickAt(t);
    }
    auto ticks = out->take();
    ASSERT_EQ(ticks.size(), 10u);
    EXPECT_EQ(compositor->takeCalls().size(), 10u);  // one mix per tick
    // A mix waits as long as the sound does (0.1 s while none flows at 25 fps), so the first
    // airs at tick 3; from then on each tick airs the next one, none twice, none dropped.
    std::vector<PixelBufferRef> aired;
    for (const auto& t : ticks)
        if (t.isNewFrame && t.frame && t.frame->isComposited) aired.push_back(t.frame->pixelBuffer);
    EXPECT_EQ(aired.size(), 7u);
    for (size_t i = 1; i < aired.size(); ++i) EXPECT_NE(aired[i], aired[i - 1]);
    EXPECT_EQ(clock->stats().skippedFrames, 0);
    EXPECT_EQ(clock->stats().repeatedFrames, 2);
}

TEST_F(ProgramConnections, ClockShutdownStopsTheTimerRunsQueuedWorkAndEndsEveryConnection) {
    auto store = std::make_shared<VideoFrameStore>();
    clock = ProgramClock::create(FrameRate(1, 25), store, nullptr, host);
    clock->setTickOrigin(t0);
    clock->setBus(bus);
    auto out = std::make_shared<RecordingClockOutput>();
    auto outConnection = clock->connect(out);
    clock->start();
    clock->setFrameRate(FrameRate(1001, 30000));
    clock->shutdown();
    EXPECT_FALSE(clock->isRunning());
    EXPECT_TRUE(log.contains("Program clock: 29.97 fps")) << "the queued rate change ran first";
    EXPECT_FALSE(outConnection.connected());

    // The bus no longer reaches the clock; the clock refuses queued work.
    bus->submitFrame(displayFrame(1), ProgramSource::live);
    clock->start();
    clock->setFrameRate(FrameRate(1, 50));
    clock->queue().drain();
    EXPECT_FALSE(clock->isRunning());
    EXPECT_EQ(clock->frameRate(), FrameRate(1001, 30000));
    host.set(HostTime::fromSeconds(t0 + 1));
    clock->tickAt(t0 + 1);
    EXPECT_TRUE(out->take().empty());
    EXPECT_FALSE(store->frame()) << "a picture reached the clock after shutdown";
    clock->shutdown();  // again: nothing
}

TEST_F(ProgramConnections, ClockShutdownIsRefusedOnItsOwnQueue) {
    clock->queue().async([this] { clock->shutdown(); });
    clock->queue().drain();
    EXPECT_TRUE(log.contains("ProgramClock.shutdown called on the Program clock queue itself; ignored"));
    clock->start();
    clock->queue().drain();
    EXPECT_TRUE(clock->isRunning());
    clock->stop();
}

// An output holds the last reference to the clock and lets go of it inside its tick, on the
// clock's queue: the clock must not be torn down under the tick still running there.
TEST(ProgramClockLifetime, ALastReferenceLetGoOnTheClocksQueueDestroysTheClockElsewhere) {
    struct Releasing final : ProgramClockOutput {
        std::shared_ptr<ProgramClock> held;
        int ticks = 0;
        void didTick(ProgramClock&, const ProgramTick&) override {
            ++ticks;
            held.reset();
        }
    };
    TestHostClock host{HostTime::fromSeconds(10.0)};
    auto clock = ProgramClock::create(FrameRate(1, 25), std::make_shared<VideoFrameStore>(), nullptr, host);
    std::weak_ptr<ProgramClock> watch = clock;
    auto releasing = std::make_shared<Releasing>();
    releasing->held = clock;
    auto connection = clock->connect(releasing);
    clock->setTickOrigin(10.0);
    std::promise<void> hold, ticked;
    clock->queue().async([held = hold.get_future().share()] { held.wait(); });
    clock->queue().async([&, raw = clock.get()] {
        raw->tickAt(10.0 + 1.0 / 25);  // two ticks due: the second runs after the release
        ticked.set_value();
    });
    clock.reset();  // the output's reference is now the last
    hold.set_value();
    ticked.get_future().wait();
    ASSERT_TRUE(waitFor([&] { return watch.expired(); }));
    EXPECT_TRUE(waitFor([&] { return !connection.connected(); }));
    EXPECT_EQ(releasing->ticks, 2);
}
