/*
 * Drives a ProgramBus with numbered pictures and sound packets, and checks what reaches its
 * connected output, the frame store, the compositor and the log. In the fixture, time moves only
 * when a test advances the clock, so the progress of a transition can be computed exactly.
 * Recorded frames and compositor calls are taken out in batches; many tests take and drop the
 * batch from their preparation so that the next one holds just the step under test. The final test
 * leaves the fixture and runs the bus from several threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "ProgramFakes.h"
#include "support/TestSupport.h"

using namespace velmorant;
using namespace velmorant::test;

namespace {

class Bus : public ::testing::Test {
protected:
    void SetUp() override { make(compositor); }
    // Replaces the bus, the output and the connection together, so a test can start again with
    // another compositor or none. The store, clock and log carry over from the first bus.
    void make(std::shared_ptr<ProgramCompositor> withCompositor) {
        bus = std::make_shared<ProgramBus>(store, std::move(withCompositor), clock);
        output = std::make_shared<RecordingOutput>();
        outputConnection = bus->connect(output);
    }
    void advance(double seconds) { clock.advance(HostTime::fromSeconds(seconds)); }
    std::vector<std::string> switchLines() const {
        std::vector<std::string> out;
        // A match at position 0 makes this a prefix test, so other messages captured in the log
        // are skipped. The result is empty before the first logged switch, so calling back() on it
        // needs a switch first.
        for (auto& m : log.messages())
            if (m.rfind("Program: ", 0) == 0) out.push_back(m);
        return out;
    }

    LogCapture log;
    // Nanoseconds: this start reads as 5.0 when the bus reports the time of its last publication
    // in seconds. The clock is declared before the bus and therefore outlives the fixture's hold
    // on it.
    TestHostClock clock{5'000'000'000};
    std::shared_ptr<VideoFrameStore> store = std::make_shared<VideoFrameStore>();
    std::shared_ptr<FakeCompositor> compositor = std::make_shared<FakeCompositor>();
    std::shared_ptr<ProgramBus> bus;
    std::shared_ptr<RecordingOutput> output;
    Connection outputConnection;
};

}  // namespace

TEST_F(Bus, PublishesTheCurrentSourceWithoutCopyingPixels) {
    auto d = displayFrame(42);
    bus->submitFrame(d, ProgramSource::live);
    auto frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 1u);
    const auto& p = frames[0];
    // Comparing addresses, not contents, is what proves that the pixels were not copied; the store
    // is checked the same way below.
    EXPECT_EQ(p.pixelBuffer.get(), d.pixelBuffer.get());
    EXPECT_EQ(p.source, ProgramSource::live);
    EXPECT_EQ(p.frameIndex, 42);
    EXPECT_EQ(p.hostTime, HostTime::toMediaTime(clock.now()));
    EXPECT_FALSE(p.isComposited);
    EXPECT_EQ(p.presentedAt, 12.5);

    auto s = store->snapshot();
    EXPECT_EQ(s.sequence, 1u);
    ASSERT_TRUE(s.frame);
    EXPECT_EQ(s.frame->pixelBuffer.get(), d.pixelBuffer.get());
    EXPECT_EQ(s.frame->frameIndex, 42);
    EXPECT_TRUE(s.frame->hasValidSignal);
    // The output received the presentation time 12.5, but the store's version of the same picture
    // carries none.
    EXPECT_FALSE(s.frame->presentedAt);
    EXPECT_EQ(bus->lastPublishedFrameIndex(ProgramSource::live), 42);
    EXPECT_DOUBLE_EQ(bus->lastPublish(), 5.0);
}

TEST_F(Bus, SwitchingToTheSourceAlreadyOnProgramDoesNothing) {
    bus->submitFrame(displayFrame(1), ProgramSource::live);
    output->takeFrames();
    bus->switchTo(ProgramSource::live, TransitionStyle::cut());
    // The form without a style must be ignored as well, whatever the default transition is. The
    // store's sequence stays at 1, so nothing was published again.
    bus->switchTo(ProgramSource::live);
    EXPECT_TRUE(switchLines().empty());
    EXPECT_TRUE(output->switches.empty());
    EXPECT_TRUE(output->takeFrames().empty());
    EXPECT_EQ(store->sequence(), 1u);
}

TEST_F(Bus, StartingOnASourceIsNoSwitchOfProgram) {
    bus->startOn(ProgramSource::media);
    EXPECT_EQ(bus->current(), ProgramSource::media);
    EXPECT_TRUE(switchLines().empty());
    EXPECT_TRUE(output->switches.empty());
    // Live is no longer on Program after startOn, so picture 3 is held back and only picture 4
    // goes out.
    bus->submitFrame(displayFrame(3), ProgramSource::live);
    bus->submitFrame(displayFrame(4), ProgramSource::media);
    auto frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].source, ProgramSource::media);
}

TEST_F(Bus, CutDuringADissolveToTheSameSourceEndsItAndPublishesAtOnce) {
    bus->submitFrame(displayFrame(5), ProgramSource::live);
    bus->switchTo(ProgramSource::replay, TransitionStyle::cut());
    // Live becomes current as soon as the dissolve starts, though its pictures are still being
    // mixed in. The cut that follows therefore names the current source, and it takes effect only
    // because a transition is running; otherwise it would be ignored.
    bus->switchTo(ProgramSource::live, TransitionStyle::dissolve(1));
    ASSERT_TRUE(bus->isTransitioning());
    output->takeFrames();

    bus->switchTo(ProgramSource::live, TransitionStyle::cut());
    EXPECT_FALSE(bus->isTransitioning());
    EXPECT_EQ(switchLines().back(), "Program: LIVE \u2192 LIVE (Cut)");
    EXPECT_EQ(output->switches.back(), ProgramSource::live);
    auto frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 1u);
    // Picture 5 was kept from before the switches, so the cut can air it without waiting for a new
    // submission.
    EXPECT_EQ(frames[0].frameIndex, 5);
    EXPECT_FALSE(frames[0].isComposited);
}

TEST_F(Bus, ZeroLengthFadeIsACutThatIsLoggedAsAFade) {
    bus->submitFrame(displayFrame(9), ProgramSource::replay);
    // The log names the requested style while the behaviour is that of a cut: the kept picture 9
    // goes out at once and the compositor is never called.
    bus->switchTo(ProgramSource::replay, TransitionStyle::fade(0));
    EXPECT_EQ(switchLines().back(), "Program: LIVE \u2192 REPLAY (Fade)");
    EXPECT_FALSE(bus->isTransitioning());
    auto frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].source, ProgramSource::replay);
    EXPECT_TRUE(compositor->takeCalls().empty());

    // A negative length starts nothing either, and waits for the next picture.
    bus->switchTo(ProgramSource::live, TransitionStyle::dissolve(-1));
    EXPECT_FALSE(bus->isTransitioning());
    EXPECT_TRUE(output->takeFrames().empty());
    bus->submitFrame(displayFrame(10), ProgramSource::live);
    EXPECT_EQ(output->takeFrames().size(), 1u);
}

TEST_F(Bus, TinyDissolveEndsOnceAMillisecondHasPassed) {
    bus->setClocked(true);
    bus->submitFrame(displayFrame(3), ProgramSource::media);
    // The half millisecond asked for is stretched to one millisecond. After 0.9 ms the progress is
    // therefore 0.9 and the transition still runs; measured against 0.5 ms it would already be
    // over.
    bus->switchTo(ProgramSource::media, TransitionStyle::dissolve(0.0005));
    ASSERT_TRUE(bus->isTransitioning());
    advance(0.0009);
    bus->pump();
    EXPECT_TRUE(bus->isTransitioning());
    auto calls = compositor->takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0].progress, 0.9, 1e-9);
    advance(0.0001);
    // At exactly 1 ms the transition is finished. This pump airs the incoming picture plain,
    // without a last call to the compositor at progress 1.
    bus->pump();
    EXPECT_FALSE(bus->isTransitioning());
    EXPECT_TRUE(compositor->takeCalls().empty());
    auto frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].isComposited);
    EXPECT_FALSE(frames[1].isComposited);
}

TEST_F(Bus, DefaultTransitionAppliesWhenNoneIsNamed) {
    bus->switchTo(ProgramSource::editedDelay, TransitionStyle::cut());
    bus->switchTo(ProgramSource::live, TransitionStyle::cut());
    EXPECT_EQ(switchLines().back(), "Program: DELAY \u2192 LIVE (Cut)");

    bus->setDefaultTransition(TransitionStyle::dissolve(1));
    bus->switchTo(ProgramSource::editedDelay);
    EXPECT_EQ(switchLines().back(), "Program: LIVE \u2192 DELAY (Cross dissolve)");
    EXPECT_TRUE(bus->isTransitioning());
    // Clocked mode lets pump() drive the dissolve, so both sides of its end can be tested: it runs
    // at 0.999 s and is over when the elapsed time equals the length.
    bus->setClocked(true);
    bus->submitFrame(displayFrame(1), ProgramSource::editedDelay);
    advance(0.999);
    bus->pump();
    EXPECT_TRUE(bus->isTransitioning());
    advance(0.001);
    bus->pump();
    EXPECT_FALSE(bus->isTransitioning());

    bus->switchTo(ProgramSource::replay, TransitionStyle::cut());
    bus->switchTo(ProgramSource::media, TransitionStyle::cut());
    EXPECT_EQ(switchLines().back(), "Program: REPLAY \u2192 MEDIA (Cut)");
    auto entries = log.entries();
    EXPECT_EQ(entries.back().level, LogLevel::notice);
    EXPECT_EQ(entries.back().category, LogCategory::ui);
}

TEST_F(Bus, SwitchTellsListenersAndTheCallbackInOrder) {
    std::vector<std::string> order;
    // Records its name before passing the call on, so `order` shows when the bus called it
    // relative to the callback. `order` must be set before the first switch, because the override
    // dereferences it.
    struct Listener : RecordingOutput {
        std::vector<std::string>* order;
        void didSwitchTo(ProgramBus& b, ProgramSource s) override {
            order->push_back(std::string("output ") + std::string(toString(s)));
            RecordingOutput::didSwitchTo(b, s);
        }
    };
    auto listener = std::make_shared<Listener>();
    listener->order = &order;
    auto listenerConnection = bus->connect(listener);
    auto callback = bus->connectSourceChange(
        [&](ProgramSource s) { order.push_back(std::string("callback ") + std::string(toString(s))); });
    bus->switchTo(ProgramSource::replay, TransitionStyle::cut());
    // Connected outputs hear of the switch before the source-change callback does. The names here
    // are the lower-case ones from toString, unlike the capitals in the log.
    EXPECT_EQ(order, (std::vector<std::string>{"output replay", "callback replay"}));
    EXPECT_EQ(output->switches, (std::vector<ProgramSource>{ProgramSource::replay}));
}

TEST_F(Bus, PicturesFromSourcesOffProgramAreKeptNotPublished) {
    bus->submitFrame(displayFrame(77), ProgramSource::replay);
    EXPECT_TRUE(output->takeFrames().empty());
    EXPECT_EQ(store->sequence(), 0u);
    auto kept = bus->lastFrame(ProgramSource::replay);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->frameIndex, 77);
    EXPECT_FALSE(bus->lastFrame(ProgramSource::media));
    // Keeping a picture does not count as publishing it, so replay has no published number until
    // the cut below airs picture 77.
    EXPECT_FALSE(bus->lastPublishedFrameIndex(ProgramSource::replay));

    bus->switchTo(ProgramSource::replay, TransitionStyle::cut());
    auto frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].frameIndex, 77);
    EXPECT_EQ(bus->lastPublishedFrameIndex(ProgramSource::replay), 77);
}

TEST_F(Bus, AForgottenPictureIsNotShownWhenItsSourceReturns) {
    bus->submitFrame(displayFrame(40), ProgramSource::editedDelay);
    bus->submitFrame(displayFrame(41), ProgramSource::replay);
    bus->forgetLastFrame(ProgramSource::editedDelay);
    EXPECT_FALSE(bus->lastFrame(ProgramSource::editedDelay));
    // Forgetting is per source: replay's picture survives. With nothing kept for the delay, the
    // cut below has no picture to air and the output stays empty.
    EXPECT_EQ(bus->lastFrame(ProgramSource::replay)->frameIndex, 41);
    bus->switchTo(ProgramSource::editedDelay, TransitionStyle::cut());
    EXPECT_TRUE(output->takeFrames().empty());
}

TEST_F(Bus, MediaPicturesCarryNoFrameNumber) {
    bus->switchTo(ProgramSource::media, TransitionStyle::cut());
    bus->submitFrame(displayFrame(500), ProgramSource::media);
    auto frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(frames[0].frameIndex);
    // The number 500 is already gone from the kept picture, not just from the published one. The
    // store shows 0 in its place, so a 0 there can mean that there was no number.
    EXPECT_FALSE(bus->lastFrame(ProgramSource::media)->frameIndex);
    EXPECT_FALSE(bus->lastPublishedFrameIndex(ProgramSource::media));
    EXPECT_EQ(store->frame()->frameIndex, 0);
}

TEST_F(Bus, CompositedPicturesLeaveTheLastPublishedNumberAlone) {
    bus->submitFrame(displayFrame(10), ProgramSource::live);
    bus->submitFrame(displayFrame(20), ProgramSource::replay);
    EXPECT_EQ(bus->lastPublishedFrameIndex(ProgramSource::live), 10);
    bus->switchTo(ProgramSource::replay, TransitionStyle::dissolve(1));
    advance(0.5);
    bus->submitFrame(displayFrame(21), ProgramSource::replay);  // mixed: composited
    auto frames = output->takeFrames();
    // Nothing has been taken from the output before this point, so the batch holds live picture 10
    // first and the mix second.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[1].isComposited);
    EXPECT_EQ(frames[1].frameIndex, 21);
    // The mix itself carries number 21, yet it does not count as replay's last published picture.
    // That changes only with the plain picture 22, sent after 1.1 s of a one-second dissolve.
    EXPECT_FALSE(bus->lastPublishedFrameIndex(ProgramSource::replay));
    advance(0.6);
    bus->submitFrame(displayFrame(22), ProgramSource::replay);  // transition over: plain
    EXPECT_EQ(bus->lastPublishedFrameIndex(ProgramSource::replay), 22);
    EXPECT_EQ(bus->lastPublishedFrameIndex(ProgramSource::live), 10);
}

TEST_F(Bus, UnclockedDissolveMixesEachIncomingPictureByElapsedTime) {
    auto liveFrame = displayFrame(1);
    bus->submitFrame(liveFrame, ProgramSource::live);
    bus->submitFrame(displayFrame(100), ProgramSource::replay);
    output->takeFrames();
    bus->switchTo(ProgramSource::replay, TransitionStyle::dissolve(2));
    EXPECT_TRUE(output->takeFrames().empty());  // nothing until a picture or a pump

    advance(0.5);
    // Replaces picture 1 as the outgoing side without producing output. In unclocked mode it is
    // the incoming source's pictures that trigger a mix.
    bus->submitFrame(displayFrame(2), ProgramSource::live);  // outgoing: kept only
    EXPECT_TRUE(output->takeFrames().empty());
    bus->submitFrame(displayFrame(101), ProgramSource::replay);
    advance(1.0);
    bus->submitFrame(displayFrame(102), ProgramSource::replay);

    auto calls = compositor->takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    // Progress is elapsed time over length: 0.5 / 2 = 0.25 for the first mix and 1.5 / 2 = 0.75
    // for the second.
    EXPECT_NEAR(calls[0].progress, 0.25, 1e-9);
    EXPECT_NEAR(calls[1].progress, 0.75, 1e-9);
    ASSERT_TRUE(calls[0].from);
    EXPECT_EQ(calls[0].from->frameIndex, 2);  // the outgoing source's latest picture
    EXPECT_EQ(calls[0].to.frameIndex, 101);
    EXPECT_EQ(calls[0].style, TransitionStyle::dissolve(2));
    auto frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 2u);
    for (auto& f : frames) {
        EXPECT_TRUE(f.isComposited);
        EXPECT_EQ(f.source, ProgramSource::replay);
        EXPECT_EQ(f.format.pixelFormat, CapturePixelFormat::bgra8);
        EXPECT_EQ(f.format.width, 8);
        EXPECT_FALSE(f.presentedAt);
    }

    // A failed mix airs the incoming picture unmixed and the transition goes on.
    compositor->fails = true;
    advance(0.1);
    bus->submitFrame(displayFrame(103), ProgramSource::replay);
    frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_FALSE(frames[0].isComposited);
    EXPECT_TRUE(bus->isTransitioning());

    // Brings the elapsed time to 2.1 s, past the two-second length, so the next submission ends
    // the transition and goes out plain.
    advance(0.5);
    bus->submitFrame(displayFrame(104), ProgramSource::replay);
    EXPECT_FALSE(bus->isTransitioning());
    EXPECT_FALSE(output->takeFrames().at(0).isComposited);
}

TEST_F(Bus, ClockedDissolveToASilentSourceHoldsTheOutgoingPictureThenWaits) {
    bus->setClocked(true);
    bus->submitFrame(displayFrame(8), ProgramSource::live);
    output->takeFrames();
    bus->switchTo(ProgramSource::replay, TransitionStyle::dissolve(1));

    // Submissions during a clocked transition return at once; only the pump renders.
    bus->submitFrame(displayFrame(9), ProgramSource::live);
    EXPECT_TRUE(output->takeFrames().empty());

    // The pumps fall at 0.3, 0.6 and 0.9 s. Replay has no picture yet, so there is nothing to mix
    // and the outgoing source's latest picture, 9, is repeated under its own source.
    for (int i = 0; i < 3; ++i) {
        advance(0.3);
        bus->pump();
    }
    auto frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 3u);
    for (auto& f : frames) {
        EXPECT_EQ(f.source, ProgramSource::live);
        EXPECT_EQ(f.frameIndex, 9);
        EXPECT_FALSE(f.isComposited);
    }
    EXPECT_TRUE(compositor->takeCalls().empty());

    advance(0.2);
    bus->pump();  // past one second: ends, nothing to show
    EXPECT_FALSE(bus->isTransitioning());
    bus->pump();
    EXPECT_TRUE(output->takeFrames().empty());

    // With the transition over, a submission publishes directly again, even though the bus is
    // still clocked.
    bus->submitFrame(displayFrame(50), ProgramSource::replay);
    frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].source, ProgramSource::replay);
}

TEST_F(Bus, ClockedPumpMixesTheLatestPicturesAtTheClocksTime) {
    bus->setClocked(true);
    bus->submitFrame(displayFrame(1), ProgramSource::live);
    bus->submitFrame(displayFrame(2), ProgramSource::media);
    output->takeFrames();
    bus->switchTo(ProgramSource::media, TransitionStyle::fade(0.5));
    advance(0.125);
    bus->pump();
    auto calls = compositor->takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    // 0.125 s of a 0.5 s fade gives 0.25.
    EXPECT_NEAR(calls[0].progress, 0.25, 1e-9);
    EXPECT_EQ(calls[0].style, TransitionStyle::fade(0.5));
    auto frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].isComposited);
    EXPECT_EQ(frames[0].hostTime, HostTime::toMediaTime(clock.now()));
    EXPECT_FALSE(frames[0].frameIndex);  // media
    // Without a transition, a pump does nothing.
    advance(1);
    // This pump finds 1.125 s elapsed and ends the fade. Its output is dropped, so that the second
    // pump is the one that shows an idle bus doing nothing.
    bus->pump();
    output->takeFrames();
    bus->pump();
    EXPECT_TRUE(output->takeFrames().empty());
}

TEST_F(Bus, SoundFollowsTheSourceOnProgram) {
    CaptureAudioPacket packet;
    packet.frameCount = 10;
    // Unlike pictures, sound from a source off Program is dropped, not kept: this packet does not
    // turn up later, when replay comes on Program. A discontinuity mark is dropped in the same
    // way.
    bus->submitAudio(packet, ProgramSource::replay);
    bus->markAudioDiscontinuity(ProgramSource::replay);
    EXPECT_TRUE(output->audios.empty());
    EXPECT_EQ(output->discontinuities, 0);

    bus->submitAudio(packet, ProgramSource::live);
    bus->markAudioDiscontinuity(ProgramSource::live);
    ASSERT_EQ(output->audios.size(), 1u);
    EXPECT_EQ(output->audios[0].source, ProgramSource::live);
    EXPECT_EQ(output->audios[0].packet.frameCount, 10);
    EXPECT_EQ(output->audios[0].hostTime, HostTime::toMediaTime(clock.now()));
    EXPECT_EQ(output->discontinuities, 1);

    // Sound switches with `current` at once, even while pictures dissolve.
    bus->switchTo(ProgramSource::replay, TransitionStyle::dissolve(1));
    bus->submitAudio(packet, ProgramSource::live);
    bus->submitAudio(packet, ProgramSource::replay);
    // One packet from before the switch and one after it: the live packet sent during the dissolve
    // was dropped, although live pictures still take part in the mix.
    ASSERT_EQ(output->audios.size(), 2u);
    EXPECT_EQ(output->audios[1].source, ProgramSource::replay);
}

TEST_F(Bus, WithoutACompositorTimedSwitchesWaitForTheNextPicture) {
    make(nullptr);
    bus->submitFrame(displayFrame(1), ProgramSource::live);
    bus->submitFrame(displayFrame(2), ProgramSource::replay);
    output->takeFrames();
    bus->switchTo(ProgramSource::replay, TransitionStyle::dissolve(1));
    EXPECT_FALSE(bus->isTransitioning());
    EXPECT_EQ(switchLines().back(), "Program: LIVE \u2192 REPLAY (Cross dissolve)");
    // Replay's picture 2 is kept but not aired. A timed switch that cannot be mixed waits for a
    // new picture, whereas a cut or a zero-length fade shows the kept one at once.
    EXPECT_TRUE(output->takeFrames().empty());
    bus->submitFrame(displayFrame(1), ProgramSource::live);
    EXPECT_TRUE(output->takeFrames().empty());
    bus->submitFrame(displayFrame(3), ProgramSource::replay);
    auto frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].frameIndex, 3);
    EXPECT_FALSE(frames[0].isComposited);
}

TEST_F(Bus, OverlaysAreDrawnOnEveryPublishedPicture) {
    // Returns a changed copy that always points to the same buffer, so comparing that one pointer
    // shows whether a picture passed through the overlays.
    struct Stamp : ProgramOverlays {
        PixelBufferRef buffer = PixelBuffer::create(PixelFormat::bgra, 8, 4);
        ProgramFrame apply(const ProgramFrame& f) override {
            ProgramFrame out = f;
            out.pixelBuffer = buffer;
            out.format.pixelFormat = CapturePixelFormat::bgra8;
            out.isComposited = true;
            out.presentedAt.reset();
            return out;
        }
    };
    auto overlays = std::make_shared<Stamp>();
    bus->setOverlays(overlays);
    bus->submitFrame(displayFrame(31), ProgramSource::live);
    // Publishes picture 31 a second time with no new submission, which raises the store's sequence
    // to 2. The overlays are applied again on this path.
    bus->refresh();
    auto frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 2u);
    for (auto& f : frames) {
        EXPECT_EQ(f.pixelBuffer, overlays->buffer);
        EXPECT_TRUE(f.isComposited);
    }
    EXPECT_EQ(store->frame()->pixelBuffer, overlays->buffer);
    EXPECT_EQ(store->frame()->frameIndex, 31);
    EXPECT_EQ(store->sequence(), 2u);
    // The number comes from the picture before the overlays were drawn.
    EXPECT_EQ(bus->lastPublishedFrameIndex(ProgramSource::live), 31);
}

// Switches, pumps and submissions from several threads at once: once quiet, whatever runs must
// lead to the source on Program, and the last picture published must be that source's.
TEST(ProgramBusConcurrency, TransitionsAlwaysEndOnTheCurrentSource) {
    auto store = std::make_shared<VideoFrameStore>();
    auto bus = std::make_shared<ProgramBus>(store, std::make_shared<FakeCompositor>());
    auto output = std::make_shared<RecordingOutput>();
    auto connection = bus->connect(output);
    bus->setClocked(true);
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (auto source : allProgramSources) {
        // `source` is captured by value because the loop variable is gone before the thread
        // finishes; the other captures refer to objects that live until after the join.
        threads.emplace_back([&, source] {
            // At least one picture each, however late the thread gets to run.
            int64_t i = 0;
            do bus->submitFrame(displayFrame(++i), source);
            while (!done.load());
        });
    }
    threads.emplace_back([&] {
        while (!done.load()) bus->pump();
    });
    // The fixed seed repeats the same series of switches on every run, while the interleaving of
    // the threads still varies.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        auto source = allProgramSources[random() % 4];
        TransitionStyle styles[] = {TransitionStyle::cut(), TransitionStyle::dissolve(0.0001),
                                    TransitionStyle::fade(0.0002), TransitionStyle::fade(0)};
        bus->switchTo(source, styles[random() % 4]);
    }
    // Fixes the expected final source while the other threads are still running. If replay is
    // already current with no transition under way, the call does nothing, and the result is the
    // same.
    bus->switchTo(ProgramSource::replay, TransitionStyle::dissolve(0.0001));
    done = true;
    for (auto& t : threads) t.join();
    // Even a 0.1 ms dissolve lasts one millisecond, so 2 ms are enough for the last one to run
    // out. The pump that follows then ends it.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    bus->pump();
    EXPECT_FALSE(bus->isTransitioning());
    // Drops everything published during the run, so that the single frame from refresh() can be
    // examined alone. Replay is certain to have a picture, as its thread submitted at least one
    // before joining.
    output->takeFrames();
    bus->refresh();
    auto frames = output->takeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].source, ProgramSource::replay);
    // The store and the output must hold the same buffer, which shows that they agree on the last
    // picture.
    EXPECT_EQ(store->frame()->pixelBuffer, frames[0].pixelBuffer);
}
