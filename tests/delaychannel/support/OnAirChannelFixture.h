#pragma once
// A delay channel whose engine is on air over a recording held in memory (pictures from a
// stand-in decoder), with the real Program bus on the delay, time moved by hand and a main thread
// drained by hand.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "base/HostTime.h"
#include "base/MainExecutor.h"
#include "capture/VideoFrameStore.h"
#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/support/DelayChannelFixtures.h"
#include "program/ProgramBus.h"
#include "support/TestSupport.h"

namespace velmorant::test {

/// Whether a line `log` caught since it began starts with `prefix`.
inline bool loggedStartingWith(const LogCapture& log, const std::string& prefix) {
    for (const std::string& message : log.messages())
        if (message.rfind(prefix, 0) == 0) return true;
    return false;
}

/// The show's rates the channel is tried at: 59.94 and 29.97.
inline const FrameRate onAirRates[] = {{1001, 60000}, {1001, 30000}};

class OnAirChannelTest : public ::testing::Test {
protected:
    /// The channel's engine on air at `rate`, `delaySeconds` behind a live frame 10 s in, and the
    /// Program bus on it; `show` is what the channel's tick reads, none by default.
    void putOnAir(FrameRate rate, double delaySeconds, std::shared_ptr<DelayChannelShow> show = nullptr) {
        const int64_t live = rate.frames(10);
        recording = std::make_shared<FakeFrameSource>();
        recordInRing(*recording, rate, live);
        DelayChannelService::Dependencies dependencies = inMemoryChannel(main, recording, bus, clock, delaySeconds);
        dependencies.show = std::move(show);
        channel = std::make_unique<DelayChannelService>(std::move(dependencies));
        channel->build(delaySeries(rate), [live]() -> std::optional<int64_t> { return live; });
        channel->engine()->start(rate.frames(delaySeconds), false);
        bus->switchTo(ProgramSource::editedDelay, TransitionStyle::cut());
        settle();
    }
    /// Lets the engine run what it was asked, and tells the main thread.
    void settle() {
        channel->engine()->queue().sync([] {});
        main.drain();
    }
    /// Moves the clock on by `seconds` and lets the engine show what is due then.
    void runFor(double seconds) {
        clock.advance(int64_t(seconds * 1e9));
        ProgramDelayEngine& engine = *channel->engine();
        engine.queue().sync([&] { engine.tick(); });
        main.drain();
    }
    ProgramDelayStatus status() const { return channel->engine()->status(); }

    ManualExecutor main;
    TestHostClock clock;
    std::shared_ptr<FakeFrameSource> recording = std::make_shared<FakeFrameSource>();
    std::shared_ptr<ProgramBus> bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
    std::unique_ptr<DelayChannelService> channel;
};

}  // namespace velmorant::test
