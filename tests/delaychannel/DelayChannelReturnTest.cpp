// The return of the delayed Program to live over the delay channel's engine on air: a recording
// held in memory, the real Program bus, and a show whose answers the test sets and that records
// what it is told.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/ReturnToLive.h"
#include "delaychannel/ReturnToLiveHost.h"
#include "delaychannel/support/DelayChannelFixtures.h"
#include "delaychannel/support/OnAirChannelFixture.h"
#include "format/UIFormat.h"
#include "program/ProgramBus.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

/// A show whose every answer the test sets, and that records what it is told.
class ReturnHost final : public ReturnToLiveHost {
public:
    FrameRate frameRate() const override { return rate; }
    bool formatKnown() const override { return known; }
    bool delayEnabled() const override { return delayOn; }
    double minimumSafetySeconds() const override { return minimumSafety; }
    double delaySeconds() const override { return delay; }
    // The note keeps whole seconds only, so 2.9 would be recorded as "delay 2 s", while `delay`
    // itself holds the exact value.
    void setDelaySeconds(double seconds) override {
        delay = seconds;
        told.push_back("delay " + std::to_string(int(seconds)) + " s");
    }
    std::optional<ReturnToLiveState> progress() const override { return returning; }
    void setProgress(const std::optional<ReturnToLiveState>& progress) override { returning = progress; }
    // The flag is set in place, so the method and the start delay of the return stay as they were.
    // With no return under way the call is still recorded, but there is no flag to set.
    void markFinishing() override {
        told.push_back("finishing");
        if (returning) returning->finishing = true;
    }
    void programShows(ProgramSource source) override {
        told.push_back(source == ProgramSource::live ? "Program shows live" : "Program shows another source");
    }
    // Notices go to a list of their own, so the exact comparisons of `told` are not disturbed by
    // what the operator reads.
    void inform(const std::string& title, const std::string& detail) override { notices.push_back(title + ": " + detail); }
    void cancelPendingTake() override { told.push_back("take cancelled"); }
    void pauseProgramMedia() override { told.push_back("media paused"); }
    // This changes the very flag that delayEnabled() answers from, so a question asked afterwards
    // finds the delay off.
    void switchDelayOff() override {
        delayOn = false;
        told.push_back("delay off");
    }

    FrameRate rate;
    bool known = true;
    bool delayOn = true;
    double minimumSafety = 0.1;
    double delay = 4;
    // The state lives here and not in the return itself: progress() and setProgress() read and
    // write it, which lets a test look at each stage of a return directly.
    std::optional<ReturnToLiveState> returning;
    std::vector<std::string> told;
    std::vector<std::string> notices;
};

// Puts the return on top of the channel that the base fixture runs. Every case calls putOnAir()
// first, which leaves a fresh channel, a show back at its defaults and a new return joined to
// both.
class DelayChannelReturnTest : public test::OnAirChannelTest {
protected:
    /// The channel on air at `rate`, `delaySeconds` behind live, and the return over it.
    void putOnAir(FrameRate rate, double delaySeconds, std::shared_ptr<DelayChannelShow> show = nullptr) {
        // The return was given a plain pointer to the channel, so it has to go before the base
        // fixture puts another one on air.
        returnToLive.reset();
        // `host` is a reference into `sharedHost`, so this assignment resets the shared object in
        // place: answers, progress, notes and notices all start over, and the pointer stays the
        // same. Anything a case sets on the host must therefore come after putOnAir().
        host = ReturnHost{};
        host.rate = rate;
        host.delay = delaySeconds;
        OnAirChannelTest::putOnAir(rate, delaySeconds, std::move(show));
        // Built last, because channel.get() must give the channel that the line above put on air.
        returnToLive = std::make_unique<ReturnToLive>(ReturnToLive::Environment{channel.get(), bus, sharedHost});
    }
    /// A catch-up started within half a second of live at `rate`, the channel's tick reading it
    /// from a show with no sound to find a quiet moment in.
    void catchUpNearLive(FrameRate rate) {
        auto show = std::make_shared<test::SetChannelShow>();
        show->rate = rate;
        show->live = rate.frames(10);
        // 0.3 s lies within the half second from live, so the channel's next tick already finds
        // the catch-up at its end.
        putOnAir(rate, 0.3, show);
        returnToLive->start(10);
        ASSERT_TRUE(host.returning);
        // The channel reads its show, while the return writes its progress to the host. They are
        // two objects, so the method is copied across by hand; without it the tick would not know
        // of a catch-up.
        show->returnMethod = host.returning->method;
    }
    // The return goes first, since it points at the channel without owning it.
    void TearDown() override {
        returnToLive.reset();
        channel.reset();
    }

    // Must be declared before `host`: members are initialised in order, and the reference is bound
    // to what this pointer holds.
    std::shared_ptr<ReturnHost> sharedHost = std::make_shared<ReturnHost>();
    ReturnHost& host = *sharedHost;
    std::unique_ptr<ReturnToLive> returnToLive;
};

// The whole method is compared, speed included, so a catch-up at 5 % does not pass for one at 10
// %. No return at all gives false.
bool isCatchUp(const std::optional<ReturnToLiveState>& progress, double speedPercent) {
    return progress && progress->method == ReturnToLiveState::Method{ReturnToLiveState::CatchUp{speedPercent}};
}

TEST_F(DelayChannelReturnTest, ACatchUpStartsOnlyWithTheDelayOnAirOnProgramAndTheFormatKnown) {
    struct Case {
        const char* name;
        bool onAir;
        ProgramSource bus;
        bool formatKnown;
        bool starts;
    };
    // Each refused row differs from the first in one condition only, so a wrong result points at
    // the condition that was not heeded.
    const Case cases[] = {
        {"on air on Program", true, ProgramSource::editedDelay, true, true},
        {"held", false, ProgramSource::editedDelay, true, false},
        {"Program elsewhere", true, ProgramSource::live, true, false},
        {"format not known", true, ProgramSource::editedDelay, false, false},
    };
    for (const FrameRate rate : test::onAirRates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate.fps()));
            putOnAir(rate, 4);
            host.known = c.formatKnown;
            if (!c.onAir) channel->engine()->hold(HoldReason::operatorPause);
            bus->switchTo(c.bus, TransitionStyle::cut());
            // The hold and the change of source have to take effect before the margins are read
            // and the start is tried; otherwise a row could still meet the channel in its earlier
            // state.
            settle();
            const SafetyBuffer before = channel->engine()->safety();

            // Opened after the set-up, so a line found in it comes from start() and not from
            // putting the channel on air.
            test::LogCapture log;
            returnToLive->start(10);
            EXPECT_EQ(isCatchUp(host.returning, 10), c.starts);
            if (!c.starts) {
                // isCatchUp() is also false for a return of another kind, so this asks separately
                // that none was begun.
                EXPECT_FALSE(host.returning);
                EXPECT_FALSE(channel->safetyOverride());
                EXPECT_EQ(channel->engine()->safety(), before);
                EXPECT_FALSE(test::loggedStartingWith(log, "Return to Live"));
                continue;
            }
            // The delay is counted in frames, so it may miss 4 s by up to one frame period, about
            // 0.033 s at 29.97 frames a second.
            EXPECT_NEAR(host.returning->startDelaySeconds, 4, 1.0 / rate.fps());
            EXPECT_FALSE(host.returning->finishing);
            // The delay may now come down to 0.2 s (the set minimum here is lower still).
            EXPECT_EQ(channel->safetyOverride(), std::optional<double>(0.2));
            // The override must have reached the running engine, not just the channel's own record
            // of it.
            EXPECT_EQ(channel->engine()->safety(), channel->safety(rate));
            EXPECT_TRUE(log.contains("Return to Live: catching up from 4.0 s at 110 %"));
        }
    }
}

TEST_F(DelayChannelReturnTest, FinishingPutsProgramOnLiveSwitchesTheDelayOffAndSaysWhatViewersSkipped) {
    struct Case {
        const char* name;
        ProgramSource bus;
        std::vector<std::string> told;
        bool skips;
    };
    // The notes are compared as a whole list, so their order counts too: the pending take is
    // cancelled before anything else, and the delay goes off last.
    const Case cases[] = {
        {"from the delay", ProgramSource::editedDelay,
         {"take cancelled", "media paused", "Program shows live", "delay off"}, true},
        // An after-media return finished by Program's change to live: the bus is there already.
        {"already live", ProgramSource::live, {"take cancelled", "delay off"}, false},
    };
    for (const FrameRate rate : test::onAirRates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate.fps()));
            putOnAir(rate, 4);
            // Starting comes before the change of source, because a catch-up is refused unless the
            // delay is on Program. The second row could not begin from live.
            returnToLive->start(10);
            // Takes the play rate away from 1, so that finding it at 1 in the end shows that
            // finish() put it back.
            channel->setSpeed(1.1);
            bus->switchTo(c.bus, TransitionStyle::cut());
            settle();
            ASSERT_TRUE(host.returning);

            // What viewers skip: the delay they had, about 4 s.
            const double behind = rate.seconds(status().effectiveDelayFrames);
            ASSERT_NEAR(behind, 4, 1.0 / rate.fps());

            test::LogCapture log;
            returnToLive->finish(TransitionStyle::cut());
            settle();
            EXPECT_FALSE(host.returning);
            EXPECT_EQ(host.told, c.told);
            EXPECT_EQ(bus->current(), ProgramSource::live);
            const std::string notice =
                c.skips ? "Viewers skipped " + UIFormat::duration(behind) + " on the way. "
                        : std::string("Viewers get the input as it happens. ");
            EXPECT_EQ(host.notices,
                      std::vector<std::string>{"Program is Live: " + notice + "Recording carries on; Program Delay is off."});
            // When Program was on live already, nothing is skipped and the line reads 0.00 s,
            // whatever the delay was.
            EXPECT_TRUE(log.contains(
                fmt::format("Return to Live: Program is the input ({:.2f} s skipped)", c.skips ? behind : 0.0)));
            // Normal speed and the normal margins again.
            EXPECT_FALSE(channel->safetyOverride());
            EXPECT_EQ(channel->engine()->safety(), channel->safety(rate));
            EXPECT_DOUBLE_EQ(status().playRate, 1);
        }
    }
}

TEST_F(DelayChannelReturnTest, ACancelledCatchUpKeepsTheWholeSecondsReachedAndAnAfterMediaReturnIsOnlyCleared) {
    struct Case {
        const char* name;
        double delaySeconds;
        bool catchUp;
        std::optional<double> override;
        std::optional<double> keptSeconds;
    };
    // The minimum is 3 s in these cases, so the limit is 3.5 s. At 2.7 s the delay falls under it:
    // 2 s are kept and the minimum drops to 2.2 s. At 6.4 s it lies above: 6 s are kept and no
    // override remains.
    const Case cases[] = {
        // Below the minimum and a half: the minimum is lowered for a while to what was reached.
        {"2.7 s behind", 2.7, true, 2.2, 2},
        {"6.4 s behind", 6.4, true, std::nullopt, 6},
        {"after media", 6.4, false, std::nullopt, std::nullopt},
    };
    for (const FrameRate rate : test::onAirRates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate.fps()));
            putOnAir(rate, c.delaySeconds);
            host.minimumSafety = 3;
            if (c.catchUp)
                returnToLive->start(10);
            else
                returnToLive->armAfterMedia();
            ASSERT_TRUE(host.returning);
            // Drops whatever beginning the return may have recorded, so the list compared below
            // comes from cancel() alone.
            host.told.clear();
            // Clearing an after-media return must leave the override as it was, so the value is
            // taken before cancel().
            const std::optional<double> overrideBefore = channel->safetyOverride();
            const double reached = rate.seconds(status().effectiveDelayFrames);

            test::LogCapture log;
            returnToLive->cancel();
            settle();
            EXPECT_FALSE(host.returning);
            if (!c.keptSeconds) {
                EXPECT_TRUE(host.told.empty());
                EXPECT_EQ(channel->safetyOverride(), overrideBefore);
                EXPECT_FALSE(test::loggedStartingWith(log, "Return to Live stopped"));
                continue;
            }
            EXPECT_EQ(host.told, std::vector<std::string>{"delay " + std::to_string(int(*c.keptSeconds)) + " s"});
            EXPECT_EQ(channel->safetyOverride().has_value(), c.override.has_value());
            if (c.override) EXPECT_NEAR(*channel->safetyOverride(), *c.override, 1.0 / rate.fps());
            EXPECT_EQ(channel->engine()->safety(), channel->safety(rate));
            // The kept seconds must arrive in the engine as well as in the show's setting. This
            // relies on the settle() above, which lets the engine take the new delay.
            EXPECT_EQ(status().configuredDelayFrames, rate.frames(*c.keptSeconds));
            // The line gives the delay really reached, such as 2.7 s, and not the 2 s that are
            // kept as the setting.
            EXPECT_TRUE(log.contains(fmt::format("Return to Live stopped: staying {:.1f} s behind", reached)));
        }
    }
    // Nothing under way: nothing happens.
    putOnAir(test::onAirRates[1], 4);
    returnToLive->cancel();
    EXPECT_TRUE(host.told.empty());
}

TEST_F(DelayChannelReturnTest, AnAfterMediaReturnIsArmedOnlyWithTheDelayOnAndTheFormatKnown) {
    struct Case {
        const char* name;
        bool delayOn;
        bool formatKnown;
        bool arms;
    };
    const Case cases[] = {
        {"delay on", true, true, true},
        {"delay off", false, true, false},
        {"format not known", true, false, false},
    };
    for (const FrameRate rate : test::onAirRates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate.fps()));
            putOnAir(rate, 4);
            host.delayOn = c.delayOn;
            host.known = c.formatKnown;
            test::LogCapture log;
            returnToLive->armAfterMedia();
            EXPECT_EQ(host.returning.has_value(), c.arms);
            // The log has to agree with the state: a refused request must not claim to have armed
            // anything.
            EXPECT_EQ(log.contains("Return to Live: armed for the end of the Media on Program"), c.arms);
            if (!c.arms) continue;
            EXPECT_TRUE(std::holds_alternative<ReturnToLiveState::AfterMedia>(host.returning->method));
            EXPECT_NEAR(host.returning->startDelaySeconds, 4, 1.0 / rate.fps());
            // Nothing else changes now.
            EXPECT_EQ(bus->current(), ProgramSource::editedDelay);
            // Here it parts from a catch-up, which lowers the safety at once; an armed return
            // leaves the channel alone for now.
            EXPECT_FALSE(channel->safetyOverride());
            EXPECT_TRUE(host.told.empty());
        }
    }
}

TEST_F(DelayChannelReturnTest, TheChannelsCatchUpReachingLiveFinishesTheReturn) {
    for (const FrameRate rate : test::onAirRates) {
        SCOPED_TRACE(rate.fps());
        catchUpNearLive(rate);
        // The times are plain seconds handed to the tick, so no real waiting happens. 100 starts
        // the wait and 104.1 lies 4.1 s later, just past its limit.
        channel->tick(100);
        EXPECT_EQ(host.told, std::vector<std::string>{"finishing"});
        // The return stays under way during the wait; only its flag has changed, and Program has
        // not been told to move.
        ASSERT_TRUE(host.returning);
        EXPECT_TRUE(host.returning->finishing);
        // It waits at most 4 s for a quiet moment, then cuts to live.
        channel->tick(104.1);
        EXPECT_FALSE(host.returning);
        EXPECT_EQ(bus->current(), ProgramSource::live);
        EXPECT_FALSE(host.delayOn);
        ASSERT_EQ(host.notices.size(), 1u);
        // Searching backwards from position 0 can match only at the very start, so this checks how
        // the notice begins and leaves the skipped time open.
        EXPECT_EQ(host.notices[0].rfind("Program is Live: Viewers skipped ", 0), 0u);
    }
}

TEST_F(DelayChannelReturnTest, AfterShutdownItHearsAndDoesNothingAndLetsTheShowGo) {
    // A return on the point of finishing is the strictest setting for this: the same two ticks
    // would otherwise take Program to live, as in the case above.
    catchUpNearLive(test::onAirRates[1]);
    host.told.clear();

    returnToLive->shutdown();
    // A second shutdown must do no harm, as the first has already let go of everything.
    returnToLive->shutdown();
    // One owner is left, the fixture's own pointer. `host` is a reference and does not count, so a
    // higher number would mean the return or something it set up still holds the show.
    EXPECT_EQ(sharedHost.use_count(), 1) << "the show reaches the owner's state, which may go next";
    channel->tick(100);
    channel->tick(104.1);
    returnToLive->finish(TransitionStyle::cut());
    returnToLive->cancel();
    returnToLive->armAfterMedia();
    EXPECT_TRUE(host.told.empty());
    EXPECT_TRUE(host.notices.empty());
    EXPECT_EQ(bus->current(), ProgramSource::editedDelay);
}

}  // namespace
}  // namespace velmorant
