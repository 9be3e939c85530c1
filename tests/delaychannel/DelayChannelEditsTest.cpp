// The delay channel's status tick and the operator's edits with its delay on air: a recording
// held in memory whose pictures a stand-in decoder tags, a show whose answers the test sets, and
// a main thread drained by hand.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "base/HostTime.h"
#include "base/MainExecutor.h"
#include "base/PixelBuffer.h"
#include "capture/VideoFrameStore.h"
#include "delay/ProgramDelayEngine.h"
#include "delay/ProgramTimeline.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/DelayChannelShow.h"
#include "delaychannel/support/DelayChannelFixtures.h"
#include "media/WaveformStore.h"
#include "program/ProgramBus.h"
#include "replay/support/ReplayFixtures.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

// Seconds per frame as a fraction. Neither rate has a whole number of frames per second, so
// expected positions are taken from rate.frames instead of being written as literals.
const FrameRate rate5994{1001, 60000};
const FrameRate rate2997{1001, 30000};

using SetShow = test::SetChannelShow;

// Holds one delay channel and records what it tells its owner. A test calls putOnAir, sets the
// show's answers, calls the service, then reads the timeline and the lists of figures, alerts and
// returns. Calling putOnAir again replaces the show and the service but keeps those lists, so
// tests clear them where an earlier round would show through.
class DelayChannelEditsTest : public ::testing::Test {
protected:
    /// A channel at `rate` on air `delaySeconds` behind a live frame `liveSeconds` in, with sound
    /// at `level` throughout but for `quiet` (closed, none by default).
    void putOnAir(FrameRate rate, double liveSeconds, double delaySeconds, double level = 0.5,
                  std::optional<FrameRange> quiet = std::nullopt) {
        show = std::make_shared<SetShow>();
        show->rate = rate;
        show->live = rate.frames(liveSeconds);
        show->sound = std::make_shared<WaveformStore>(rate, liveSeconds + 10);
        // The division is cut off to whole samples: 800 at 59.94 fps, 1601 at 29.97. Each packet
        // is stamped from its frame number, so the lost fraction does not add up over the
        // recording.
        const int64_t samplesPerFrame = int64_t(48000 / rate.fps());
        test::recordInRing(*recording, rate, show->live, [&](int64_t frame) {
            const bool silent = quiet && quiet->contains(frame);
            show->sound->ingest(test::stereoPacket(samplesPerFrame, silent ? 0 : level).packet, rate.time(frame));
        });

        DelayChannelService::Dependencies dependencies = test::inMemoryChannel(main, recording, bus, clock, 2);
        dependencies.show = show;
        service = std::make_unique<DelayChannelService>(std::move(dependencies));
        // The listeners are connected before build and start, so what the channel tells during
        // start-up is recorded too.
        connections.add(service->connectEditFigures([this](const EditListFigures& told) { figures.push_back(told); }));
        connections.add(service->connectAlert([this](const DelayChannelAlert& alert) { alerts.push_back(alert.title); }));
        connections.add(service->connectReturnFinishing([this] { returns.push_back("finishing"); }));
        connections.add(service->connectReturnReached([this] { returns.push_back("reached"); }));

        // Holds the show weakly. A strong reference here would keep it alive after shutdown, and
        // the last test checks that it is let go. Once it has gone the answer is no live frame.
        service->build(test::delaySeries(rate), [answers = std::weak_ptr<SetShow>(show)]() -> std::optional<int64_t> {
            const auto held = answers.lock();
            return held ? std::optional(held->live) : std::nullopt;
        });
        service->engine()->start(rate.frames(delaySeconds), false);
        // An empty job waits for the engine work queued so far, and the drain then runs what that
        // work posted to the main thread. The program frame is read only after both, or it could
        // still be missing.
        service->engine()->queue().sync([] {});
        main.drain();
        // The value -1 stands for no frame on Program, so a failed start shows up in the tests
        // that compare this with the expected frame.
        program = service->engine()->status().programFrame.value_or(-1);
    }

    // Needs putOnAir first. It still answers after shutdown, which the last test relies on.
    ProgramTimeline& timeline() { return *service->timeline(); }
    // Needs at least one edit, since it takes the back of the list.
    EditDecision lastEdit() { return timeline().edits().back(); }

    ManualExecutor main;
    TestHostClock clock;
    std::shared_ptr<test::FakeFrameSource> recording = std::make_shared<test::FakeFrameSource>();
    std::shared_ptr<ProgramBus> bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
    std::shared_ptr<SetShow> show;
    std::unique_ptr<DelayChannelService> service;
    int64_t program = -1;
    std::vector<EditListFigures> figures;
    std::vector<std::string> alerts;
    std::vector<std::string> returns;
    // Declared last and so destroyed first: the connected callbacks write into the lists above and
    // must be cut off before those go.
    ConnectionBag connections;
};

TEST_F(DelayChannelEditsTest, TheOperatorsEditsChangeOnlyWhatHasNotAiredAtEachRate) {
    for (const FrameRate rate : {rate5994, rate2997}) {
        SCOPED_TRACE(rate.fps());
        figures.clear();
        alerts.clear();
        putOnAir(rate, 20, 10);
        ASSERT_EQ(service->engine()->status().state, ProgramDelayState::onAir());
        const int64_t live = show->live;
        ASSERT_EQ(program, live - rate.frames(10));

        // A removal reaching back over Program starts after it.
        service->applyRemoval(program - 10, program + 50, "Cut");
        EXPECT_EQ(alerts, std::vector<std::string>{"Part of the selection has already aired"});
        // The frame on Program counts as aired, so the first one that can still be removed is the
        // next. From program + 1 to the exclusive end program + 50 makes the 49 frames in the
        // figures.
        EXPECT_EQ(lastEdit().sourceStart, program + 1);
        EXPECT_EQ(lastEdit().sourceEnd, program + 50);
        EXPECT_EQ(lastEdit().reason, "Cut");
        EXPECT_FALSE(lastEdit().isAutomatic);
        ASSERT_FALSE(figures.empty());
        EXPECT_EQ(figures.back(), (EditListFigures{1, 49, true, false}));

        // A kill takes the last seconds up to live, and a restore puts them back.
        service->killLast(2);
        // The live frame itself is included. The end is live + 1 because it is exclusive, and the
        // start is set so that exactly rate.frames(2) frames go.
        EXPECT_EQ(lastEdit().sourceStart, live - rate.frames(2) + 1);
        EXPECT_EQ(lastEdit().sourceEnd, live + 1);
        EXPECT_EQ(lastEdit().reason, "Kill 2 s");
        EXPECT_EQ(figures.back().removedFrames, 49 + rate.frames(2));
        // Returns the number of frames put back. The restore is an edit of its own, so the list
        // grows to three while the removed total falls back to 49.
        EXPECT_EQ(service->applyRestore(live - rate.frames(2) + 1, live + 1, "Back"), rate.frames(2));
        EXPECT_EQ(figures.back(), (EditListFigures{3, 49, true, false}));

        // Undone, redone; a redo the operator was shown but that has nothing left says so.
        timeline().undo();
        // The undo went straight to the timeline, past the service, so the figures have to be
        // synced by hand.
        service->syncEditStatus();
        EXPECT_TRUE(figures.back().canRedo);
        service->redoEdit();
        EXPECT_EQ(figures.back(), (EditListFigures{3, 49, true, false}));
        alerts.clear();
        // The redo above took the one entry there was. The show is now set to claim another, which
        // makes the two disagree.
        show->redo = true;
        service->redoEdit();
        EXPECT_EQ(alerts, std::vector<std::string>{"Nothing to redo"});

        // A cut up to live leaves less than the minimum.
        alerts.clear();
        service->applyRemoval(program + 1, live + 100, "All");
        // The end asked for lies 100 frames past live and is pulled back to just after the live
        // frame.
        EXPECT_EQ(lastEdit().sourceEnd, live + 1);
        EXPECT_EQ(alerts, std::vector<std::string>{"PROGRAM DELAY LOW"});
        service.reset();
    }
}

TEST_F(DelayChannelEditsTest, TheTickShortensAPauseAheadOfProgramWhenCatchingUpAtPausesOrReturningToLive) {
    struct Case {
        const char* name;
        bool setting;
        std::optional<ReturnToLiveState::Method> returning;
        bool programOnDelay;
        bool shortens;
    };
    // Either the setting or a catch-up return is enough to shorten. A return that waits for media
    // is not, and nothing is shortened while Program does not take the delay, even with the
    // setting on.
    const Case cases[] = {
        {"catch up at pauses", true, std::nullopt, true, true},
        {"neither", false, std::nullopt, true, false},
        {"a catch-up return", false, ReturnToLiveState::CatchUp{10}, true, true},
        {"an after-media return", false, ReturnToLiveState::AfterMedia{}, true, false},
        {"Program not on the delay", true, std::nullopt, false, false},
    };
    for (const FrameRate rate : {rate5994, rate2997}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate.fps()));
            figures.clear();
            // A 4 s pause 4 s after Program, well inside what has not aired.
            const int64_t willAir = rate.frames(20) - rate.frames(10);
            // Worked out before putOnAir, because the quiet stretch has to be recorded into the
            // sound. The assertion after it confirms that the channel really started at that
            // frame.
            const int64_t pauseStart = willAir + rate.frames(4), pauseEnd = willAir + rate.frames(8);
            putOnAir(rate, 20, 10, 0.5, FrameRange{pauseStart, pauseEnd});
            ASSERT_EQ(program, willAir);
            DelayChannelService::Configuration configuration = service->configuration();
            configuration.catchUpAtPauses = c.setting;
            service->configure(configuration);
            show->returnMethod = c.returning;
            show->onProgram = c.programOnDelay;
            service->tick(100);
            if (!c.shortens) {
                // A tick that shortens nothing must leave no entry and tell no figures either.
                EXPECT_EQ(timeline().editCount(), 0);
                EXPECT_TRUE(figures.empty());
                continue;
            }
            // 8 s over the set 2 s (or 10 s over live): 2 s of the pause, a quarter second in.
            ASSERT_EQ(timeline().editCount(), 1);
            const EditDecision edit = lastEdit();
            EXPECT_TRUE(edit.isAutomatic);
            EXPECT_EQ(edit.reason, "Catch-up");
            EXPECT_GE(edit.sourceStart, pauseStart);
            // Allows half a second for where the cut begins inside the pause, while the length
            // below is exact.
            EXPECT_LE(edit.sourceStart, pauseStart + rate.frames(0.5));
            // Two seconds rounded to whole frames: 119.88 gives 120 at 59.94 fps, and 59.94 gives
            // 60 at 29.97.
            EXPECT_EQ(edit.sourceEnd - edit.sourceStart, int64_t(std::round(2 * rate.fps())));
            ASSERT_EQ(figures.size(), 1u);
            EXPECT_EQ(figures.back().removedFrames, edit.sourceEnd - edit.sourceStart);
        }
    }
}

TEST_F(DelayChannelEditsTest, ACatchUpReturnPlaysFasterThenEndsAtAQuietMomentOrAfterItsWait) {
    for (const FrameRate rate : {rate5994, rate2997}) {
        SCOPED_TRACE(rate.fps());
        // Well behind live: faster, at the operator's 10 %.
        returns.clear();
        putOnAir(rate, 20, 10);
        show->returnMethod = ReturnToLiveState::CatchUp{10};
        service->tick(100);
        // The 10 given to CatchUp is a percentage on top of normal speed, hence 1.1.
        EXPECT_DOUBLE_EQ(service->snapshot()->speed, 1.1);
        EXPECT_TRUE(returns.empty());

        // Within half a second of live, loud: it finishes, waits, and ends after 4 s.
        putOnAir(rate, 20, 0.3);
        // This is a new service, so its wait has not begun and the tick times can start again at
        // 100.
        show->returnMethod = ReturnToLiveState::CatchUp{10};
        service->tick(100);
        EXPECT_EQ(returns, std::vector<std::string>{"finishing"});
        // Three seconds into the wait nothing new is told: finishing is announced once, not on
        // each tick. The next tick, 4.1 s after the first, is past the limit.
        service->tick(103);
        EXPECT_EQ(returns, std::vector<std::string>{"finishing"});
        service->tick(104.1);
        EXPECT_EQ(returns, (std::vector<std::string>{"finishing", "reached"}));

        // Quiet at Program: it ends at once.
        returns.clear();
        putOnAir(rate, 20, 0.3, 0);
        show->returnMethod = ReturnToLiveState::CatchUp{10};
        service->tick(100);
        // Silence at Program needs no wait, so a single tick tells both, still in this order.
        EXPECT_EQ(returns, (std::vector<std::string>{"finishing", "reached"}));
        service.reset();
    }
}

TEST_F(DelayChannelEditsTest, ARaiseOfAMinuteAtMostOnAirGrowsBySpeedAnyOtherHoldsProgram) {
    struct Case {
        const char* name;
        bool bySpeed;
        double toSeconds;
        bool grows;
    };
    // Each case starts from 10 s. Going to 40 raises it by 30 s and grows; going to 80 raises it
    // by 70 s, over the minute, and holds. With changes by speed off, even 2 s more is a hold. A
    // lowered delay does neither.
    const Case cases[] = {
        {"a raise within a minute", true, 40, true},
        {"a raise beyond a minute", true, 80, false},
        {"changes by speed off", false, 12, false},
        {"a lowered delay", true, 5, false},
    };
    for (const FrameRate rate : {rate5994, rate2997}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate.fps()));
            putOnAir(rate, 20, 10);
            DelayChannelService::Configuration configuration = service->configuration();
            configuration.changesBySpeed = c.bySpeed;
            configuration.delaySeconds = c.toSeconds;
            service->configure(configuration);
            service->applyDelayLength(rate);
            // Waits for the engine queue, so the status read below already reflects the new
            // length.
            service->engine()->queue().sync([] {});
            EXPECT_EQ(service->snapshot()->growing, c.grows);
            const ProgramDelayStatus status = service->engine()->status();
            // The configured length is the new target at once, even while the delay on air is
            // still growing towards it.
            EXPECT_EQ(status.configuredDelayFrames, rate.frames(c.toSeconds));
            // Held to build the longer delay only when it is not grown by speed.
            const bool holds = !c.grows && c.toSeconds > 10;
            EXPECT_EQ(status.state, holds ? test::delayBuilding : test::delayOnAir);
        }
    }
}

TEST_F(DelayChannelEditsTest, AfterShutdownEditsAndTicksChangeNothingAndTheShowIsLetGo) {
    putOnAir(rate2997, 20, 10, 0);
    // Something to restore and something to redo.
    service->applyRemoval(program + 100, program + 200, "Cut");
    service->applyRemoval(program + 300, program + 400, "Cut");
    timeline().undo();
    // Taken before shutdown, so the comparison at the end covers the list, the removed total and
    // the pending redo.
    const std::vector<EditDecision> edits = timeline().edits();
    const int64_t removed = timeline().removedFrames();
    ASSERT_TRUE(timeline().canRedo());
    show->redo = true;
    // The test gives up its own reference below, so the weak pointer can expire only if the
    // service lets go of the show as well. From here on show is null and must not be used.
    const std::weak_ptr<SetShow> held = show;
    show.reset();
    figures.clear();
    alerts.clear();

    service->shutdown();
    EXPECT_TRUE(held.expired()) << "the show reaches the owner's state, which may go next";
    service->applyRemoval(program + 1, program + 50, "Cut");
    service->killLast(5);
    // These frames are still removed, so a running channel would have something to put back. The 0
    // shows that the call was turned away.
    EXPECT_EQ(service->applyRestore(program + 100, program + 200, "Back"), 0);
    service->redoEdit();
    service->syncEditStatus();
    service->tick(100);
    // The timeline can still be read after shutdown, and it must look exactly as it did before.
    EXPECT_EQ(timeline().edits(), edits);
    EXPECT_EQ(timeline().removedFrames(), removed);
    EXPECT_TRUE(timeline().canRedo());
    EXPECT_TRUE(figures.empty());
    EXPECT_TRUE(alerts.empty());
}

}  // namespace
}  // namespace velmorant
