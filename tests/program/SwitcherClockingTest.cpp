// The switcher's run: start and stop, passing one input through, entering clocked mode (on the
// Program clock or its own timer) with a continuous stream time, and what input failures become.
#include <gtest/gtest.h>

#include "capture/PlaceholderCaptureDevice.h"
#include "program/SwitcherTestSupport.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using namespace test;

// FrameRate holds a period, 1001/60000 s, which is about 59.94 pictures per second. The second
// format runs at half that rate, so a test can tell which format was picked.
const CaptureFormat ntsc = hd1080(FrameRate(1001, 60000));
const CaptureFormat ntsc30 = hd1080(FrameRate(1001, 30000));

// Runs a switcher on a clock that moves only when a test advances it, so timeouts come due at
// exact moments and without real waiting. Devices are driven by hand through add and deliver, and
// the recorder set as delegate collects what the switcher hands on. The clock is declared before
// the switcher that is created with it, so it is also destroyed after it.
class SwitcherRun : public ::testing::Test {
protected:
    void SetUp() override { switcher->setDelegate(output); }
    // Also runs after tests that stopped the switcher themselves or never started it, so stop must
    // tolerate having nothing to do.
    void TearDown() override { switcher->stop(); }

    // The name serves as both device and input name. The first input added goes to Live and the
    // second to Preview, which the cut tests depend on.
    std::shared_ptr<FakeDevice> add(const std::string& name, CaptureConfiguration c = testConfiguration()) {
        auto device = std::make_shared<FakeDevice>(fakeInfo(name));
        switcher->addInput(device, c, name, Uuid::random());
        return device;
    }
    /// Delivers stream frame `n` of `format` and waits until the switcher handled it.
    void deliver(FakeDevice& device, int64_t n, const CaptureFormat& format = ntsc, bool valid = true) {
        // The host time is read from the test clock at delivery, so advance the clock first to
        // make a picture arrive later.
        device.deliver(makeFrame(format, n, clock.now(), valid));
        device.flush();
    }
    void advance(double seconds) {
        // The clock has to move before settling; the other way round, the work that comes due in
        // this step would not be run.
        clock.advance(HostTime::fromSeconds(seconds));
        switcher->settleDelayed();
    }

    TestHostClock clock;
    LogCapture log;
    std::shared_ptr<SwitcherUnderTest> switcher = SwitcherUnderTest::create(clock);
    std::shared_ptr<OutputRecorder> output = std::make_shared<OutputRecorder>();
};

TEST_F(SwitcherRun, OneRealInputOnLivePassesStraightThrough) {
    auto cam = add("Cam");
    switcher->start(testConfiguration());
    EXPECT_TRUE(switcher->isCapturing());
    EXPECT_TRUE(log.contains("Switcher start: 1 input(s)"));
    EXPECT_FALSE(switcher->wantsClock());

    CaptureFrame frame = makeFrame(ntsc, 42, clock.now());
    cam->deliver(frame);
    // The sound carries the same stream and host time as picture 42, as a card would deliver them.
    cam->deliverAudio(makePacket(ntsc.frameRate.time(42), frame.hostTime));
    cam->flush();
    const auto frames = output->copy(output->frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].pixelBuffer, frame.pixelBuffer) << "handed on, not copied";
    EXPECT_EQ(frames[0].streamTime, frame.streamTime);
    EXPECT_EQ(output->copy(output->packets).size(), 1u);
    EXPECT_EQ(switcher->activeFormat(), ntsc);

    // 3.5 s is past the three seconds after which a waiting switcher with two inputs would start
    // its clock.
    advance(3.5);
    EXPECT_FALSE(switcher->clocked()) << "no timeout is scheduled for a single Live input";
}

TEST_F(SwitcherRun, StartFailsWithoutInputsOrWhenNoDeviceStarts) {
    // Returns what start throws. If it throws nothing, deviceNotFound comes back, which matches
    // neither expected error, so an unexpected success fails the comparison.
    auto failure = [&] {
        try {
            switcher->start(testConfiguration());
        } catch (const CaptureError& e) {
            return e;
        }
        return CaptureError::deviceNotFound();
    };
    EXPECT_EQ(failure(), CaptureError::startFailed("Add an input to the switcher first."));
    EXPECT_FALSE(switcher->isCapturing());

    auto a = add("A");
    auto b = add("B");
    // The two errors differ so that the test can tell whose error start reports.
    a->failAllStarts(CaptureError::hardware("A is gone"));
    b->failAllStarts(CaptureError::deviceBusy());
    EXPECT_EQ(failure(), CaptureError::hardware("A is gone")) << "the first device's error";
    EXPECT_FALSE(switcher->isCapturing());
    EXPECT_FALSE(switcher->wantsClock());
    EXPECT_EQ(switcher->state().inputs[1].failure, CaptureError::deviceBusy().message());
    EXPECT_FALSE(switcher->state().inputs[1].hasSignal);

    // One device starting is enough; the other keeps its input with the failure shown.
    b->failAllStarts(std::nullopt);
    // The inputs are not added again: a failed start leaves them in place for the next attempt.
    switcher->start(testConfiguration());
    EXPECT_TRUE(switcher->isCapturing());
    EXPECT_EQ(switcher->state().inputs[0].failure, CaptureError::hardware("A is gone").message());
    bool logged = false;
    // Goes through the entries instead of using contains, because the level must be error as well.
    for (const auto& e : log.entries())
        logged |= e.level == LogLevel::error &&
                  e.message == "Switcher: input A did not start: " + CaptureError::hardware("A is gone").message();
    EXPECT_TRUE(logged) << "a device that does not start with the switcher is logged too";
}

TEST_F(SwitcherRun, WaitsForAValidPictureOrThreeSecondsThenRunsOnTheProgramClock) {
    switcher->setDrivenByProgramClock(true);
    auto cam = add("Cam");
    add("Other");
    switcher->start(testConfiguration());
    // An invalid picture does not end the wait, but its format is remembered and becomes the
    // output format below.
    deliver(*cam, 1, ntsc30, /*valid*/ false);
    // Checks both sides of the limit: still waiting at 2.9 s, clocked at 3.0 s.
    advance(2.9);
    EXPECT_FALSE(switcher->clocked());
    advance(0.1);
    ASSERT_TRUE(switcher->clocked());
    // No series, no fixed format, no hint: the format of the first real input's latest picture.
    EXPECT_EQ(switcher->state().outputFormat, ntsc30);
    EXPECT_TRUE(switcher->state().isClocked);
    EXPECT_TRUE(log.contains("Switcher: on the Program clock at " + ntsc30.description()));
    EXPECT_FALSE(switcher->hasOwnTimer());
    const auto signals = output->copy(output->signals);
    ASSERT_FALSE(signals.empty());
    // The one picture delivered was invalid, yet the output reports a locked signal: once clocked,
    // the status describes the switcher's own output, not the input.
    EXPECT_EQ(signals.back(), SignalStatus::locked(ntsc30));
}

TEST_F(SwitcherRun, ChoosesTheOutputFormatInOrderOfPreference) {
    CaptureFormat fixed = hd1080(FrameRate(1, 50));
    fixed.width = 1280;
    fixed.height = 720;
    CaptureConfiguration configured = testConfiguration();
    configured.format = hd1080(FrameRate(1001, 24000));
    struct Case {
        std::optional<CaptureFormat> fixed;
        bool validPicture;
        CaptureFormat expected;
    };
    // Each case removes the winner of the one before: a fixed format beats the picture, the
    // picture beats the configured format, and the configured format is used when neither exists.
    // The three formats differ, so the result shows which was taken.
    for (const auto& c : {Case{fixed, true, fixed}, Case{std::nullopt, true, ntsc}, Case{std::nullopt, false,
                                                                                       configured.format}}) {
        // A new switcher for each case, so that no format from an earlier run can influence the
        // choice.
        auto s = SwitcherUnderTest::create(clock);
        s->setDrivenByProgramClock(true);
        s->setFixedOutputFormat(c.fixed);
        auto cam = std::make_shared<FakeDevice>(fakeInfo("Cam"));
        s->addInput(cam, configured, "Cam", Uuid::random());
        s->addInput(std::make_shared<FakeDevice>(fakeInfo("B")), configured, "B", Uuid::random());
        s->start(testConfiguration());
        // A valid picture ends the wait at once, so only settle is needed; without one the full
        // three seconds must pass.
        if (c.validPicture) {
            cam->deliver(makeFrame(ntsc, 1, clock.now()));  // the hint
            cam->flush();
            s->settle();
        } else {
            clock.advance(HostTime::fromSeconds(3));
            s->settleDelayed();
        }
        ASSERT_TRUE(s->clocked());
        EXPECT_EQ(s->state().outputFormat, c.expected) << c.expected.description();
        EXPECT_EQ(s->preparedFormat(), c.expected) << "buffers made for the output";
        // TearDown reaches only the fixture's switcher, so this one is stopped here.
        s->stop();
    }
}

TEST_F(SwitcherRun, OwnClockWhenNotDrivenByTheProgramClock) {
    add("A");
    add("B");
    switcher->start(testConfiguration());
    advance(3.0);
    ASSERT_TRUE(switcher->clocked());
    EXPECT_TRUE(switcher->hasOwnTimer());
    EXPECT_TRUE(log.contains("Switcher: own clock at " + testConfiguration().format.description()))
        << "no picture yet: the first real input's configured format";
    switcher->stop();
    EXPECT_FALSE(switcher->hasOwnTimer());
    EXPECT_TRUE(log.contains("Switcher stop"));

    // Shutting down while clocked stops the timer too.
    switcher->start(testConfiguration());
    // The second run waits its own three seconds; nothing is left over from the first.
    advance(3.0);
    ASSERT_TRUE(switcher->hasOwnTimer());
    switcher->shutdown();
    EXPECT_FALSE(switcher->hasOwnTimer());
}

TEST_F(SwitcherRun, AnUnclockableFrameRateFallsBackToThe5994Default) {
    CaptureFormat broken = ntsc;
    broken.frameRate.duration = 0;  // a zero-length frame period
    // Both ways of clocking are covered, since the Program clock and the own timer each depend on
    // a usable frame period.
    for (bool driven : {true, false}) {
        auto s = SwitcherUnderTest::create(clock);
        s->setDrivenByProgramClock(driven);
        s->setFixedOutputFormat(broken);
        s->addInput(std::make_shared<FakeDevice>(fakeInfo("A")), testConfiguration(), "A", Uuid::random());
        s->addInput(std::make_shared<FakeDevice>(fakeInfo("B")), testConfiguration(), "B", Uuid::random());
        s->start(testConfiguration());
        clock.advance(HostTime::fromSeconds(3));
        s->settleDelayed();
        ASSERT_TRUE(s->clocked());
        const CaptureFormat fallback = Switcher::defaultConfiguration().format;
        EXPECT_EQ(fallback.width, 1920);
        EXPECT_EQ(fallback.frameRate, FrameRate(1001, 60000));
        // The whole format is replaced by the default, not just its frame rate.
        EXPECT_EQ(s->state().outputFormat, fallback);
        EXPECT_EQ(s->hasOwnTimer(), !driven);
        // Stream times advance by the frame period, so an unusable period must not leave an
        // invalid time behind.
        EXPECT_TRUE(s->nextStreamTime().isNumeric());
        bool logged = false;
        for (const auto& e : log.entries())
            logged |= e.level == LogLevel::error && e.message.find("cannot be clocked") != std::string::npos;
        EXPECT_TRUE(logged);
        s->stop();
    }
}

TEST_F(SwitcherRun, ASecondInputWhilePassingThroughClocksOnTheNextPictureWithoutAJumpBack) {
    switcher->setDrivenByProgramClock(true);
    auto cam = add("Cam");
    switcher->start(testConfiguration());
    deliver(*cam, 100);
    // Adding the second input only asks for the clock. The change waits for the next picture, so
    // the recording sees no gap.
    add("Second");
    EXPECT_TRUE(switcher->wantsClock());
    EXPECT_FALSE(switcher->clocked());
    EXPECT_EQ(switcher->preparedFormat(), ntsc) << "buffers are made as soon as the clock is wanted";

    deliver(*cam, 101);
    switcher->settle();
    // Pictures 100 and 101, the second of which also triggers clocked mode.
    EXPECT_EQ(output->copy(output->frames).size(), 2u) << "the next Live picture still reaches the recording";
    ASSERT_TRUE(switcher->clocked());
    EXPECT_EQ(switcher->state().outputFormat, ntsc) << "the series format";
    const MediaTime next = switcher->nextStreamTime();
    // Picture 101 has already gone out, so a composed frame at 101 or earlier would make the
    // recording's time stand still or run backwards.
    EXPECT_GE(next, ntsc.frameRate.time(102)) << "one or more frames after the last passed";
    // Keeping the timescale of 60000 lets each frame time be an exact multiple of 1001, without
    // rounding.
    EXPECT_EQ(next.timescale, ntsc.frameRate.timescale);
}

TEST_F(SwitcherRun, FirstComposedFrameFollowsByTheFramePeriodsThatPassed) {
    switcher->setDrivenByProgramClock(true);
    auto cam = add("Cam");
    switcher->start(testConfiguration());
    deliver(*cam, 100);
    add("Second");
    // About 0.175 s passes. Ten whole periods and the one up to the first tick make 11, so the
    // next frame is 111 and not 101: the pause stays visible in the stream time.
    clock.advance(HostTime::fromSeconds(10.5 * 1001.0 / 60000));  // ten and a half periods without a picture
    switcher->cut();  // enters clocked mode first, its first tick one period from now
    EXPECT_EQ(switcher->nextStreamTime(), ntsc.frameRate.time(100 + 11));
}

TEST_F(SwitcherRun, CutWhileWaitingAndPassingEntersClockedModeFirst) {
    switcher->setDrivenByProgramClock(true);
    auto cam = add("Cam");
    switcher->start(testConfiguration());
    deliver(*cam, 1);
    add("Second");
    // No picture has come since the second input was added, so the change to the clock is still
    // pending when cut is called.
    ASSERT_FALSE(switcher->clocked());
    switcher->cut();
    EXPECT_TRUE(switcher->clocked()) << "synchronously, before the switch";
    EXPECT_EQ(switcher->state().inputs[1].id, switcher->state().liveID);
}

TEST_F(SwitcherRun, WhileWaitingWithoutPassingSwitchesOnlySwap) {
    // Both inputs exist before start, so nothing is ever passed through, unlike in the tests above
    // where the second input comes later.
    auto a = add("A");
    add("B");
    switcher->start(testConfiguration());
    // A copy taken before the first switch; both checks of liveID below compare with it.
    const auto first = switcher->state();
    switcher->cut();
    EXPECT_FALSE(switcher->clocked());
    EXPECT_EQ(switcher->state().liveID, first.previewID);
    // The cut has put B on Live, and this swaps back to A although one second was asked for,
    // because without a clock there are no frames to spread a fade over.
    switcher->transition(SwitcherTransitionKind::fade, 1.0);
    EXPECT_EQ(switcher->state().liveID, first.liveID) << "a timed transition becomes a cut";
    EXPECT_FALSE(switcher->currentTransition());
    EXPECT_FALSE(switcher->beginManualTransition(SwitcherTransitionKind::fade));
    // The picture must be invalid: a valid one would end the wait and start the clock.
    deliver(*a, 1, ntsc, /*valid*/ false);
    EXPECT_TRUE(output->copy(output->frames).empty()) << "nothing passes while waiting";
}

TEST_F(SwitcherRun, AStaleTimeoutAfterStopAndStartDoesNothing) {
    add("A");
    add("B");
    switcher->setDrivenByProgramClock(true);
    switcher->start(testConfiguration());
    // The first timeout is due at 3 s. The restart at 2 s sets a new one for 5 s, so at 3.5 s only
    // the old one has come due, and at 5 s the new one takes effect.
    advance(2.0);
    switcher->stop();
    switcher->start(testConfiguration());
    advance(1.5);  // the first run's timeout is due now
    EXPECT_FALSE(switcher->clocked());
    advance(1.5);
    EXPECT_TRUE(switcher->clocked());
}

TEST_F(SwitcherRun, OnlyPlaceholdersAndLiveAwareInputsClockAtOnce) {
    switcher->setDrivenByProgramClock(true);
    switcher->addInput(std::make_shared<LiveAwareDevice>(fakeInfo("Media")), testConfiguration(), "Media",
                       Uuid::random());
    switcher->addInput(std::make_shared<PlaceholderCaptureDevice>(CaptureDeviceID{CaptureManufacturer::mock, "gone"},
                                                                  "Gone", "Not connected"),
                       testConfiguration(), "Gone", Uuid::random());
    switcher->start(testConfiguration());
    // The test clock is not advanced: with no real input there is no picture to wait for, so
    // settling alone must bring clocked mode.
    switcher->settle();
    EXPECT_TRUE(switcher->clocked());
    // The placeholder's reason is shown in the same field as a failed start.
    EXPECT_EQ(switcher->state().inputs[1].failure, "Not connected");
}

TEST_F(SwitcherRun, FailuresOfThePassedInputAreTheSwitchersOthersAreWarnings) {
    auto cam = add("Cam");
    switcher->start(testConfiguration());
    // Cam is the only input and is passed through, so its failure ends up in the output's
    // failures, not its warnings.
    const CaptureError error = CaptureError::hardware("cable pulled");
    cam->warn("hot");
    cam->fail(error);
    cam->flush();
    EXPECT_EQ(output->copy(output->failures), std::vector<std::string>{error.message()});
    EXPECT_EQ(output->copy(output->warnings), std::vector<std::string>{"hot"}) << "one input: the message as it is";

    // With a second input, messages carry the input's name so that the operator can tell the
    // sources apart.
    auto other = add("Other");
    other->warn("warm");
    other->fail(error);
    other->remove();
    other->flush();
    const auto warnings = output->copy(output->warnings);
    // The earlier "hot" is still in the list, so the three new warnings start at index 1.
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_EQ(warnings[1], "Other: warm");
    EXPECT_EQ(warnings[2], "Other: " + error.message());
    EXPECT_EQ(warnings[3], "Other was disconnected.");
    // Losing one input is only a warning; it must not be reported as the removal of the switcher
    // itself.
    EXPECT_EQ(output->removals, 0);
}

TEST_F(SwitcherRun, AnInputThatDoesNotStartLaterShowsItsFailure) {
    add("Cam");
    switcher->start(testConfiguration());
    auto late = std::make_shared<FakeDevice>(fakeInfo("Late"));
    late->failAllStarts(CaptureError::startFailed("No cable"));
    // The switcher is already running, so adding the input also starts its device. The failure
    // does not reach the caller; after settling it is found in the state and in the log.
    switcher->addInput(late, testConfiguration(), "Late", Uuid::random());
    switcher->settle();
    EXPECT_EQ(switcher->state().inputs[1].failure, "No cable");
    bool logged = false;
    for (const auto& e : log.entries())
        logged |= e.level == LogLevel::error &&
                  e.message == "Switcher: input Late did not start: " + CaptureError::startFailed("No cable").message();
    EXPECT_TRUE(logged);
}

TEST_F(SwitcherRun, AdoptingARunningDevicePassesItThroughAndContinuesItsStreamTimes) {
    switcher->setDrivenByProgramClock(true);
    // The switcher is not started in this test: taking over a running device is what sets it
    // going.
    auto old = add("Old");
    auto cam = std::make_shared<FakeDevice>(fakeInfo("Adopted"));
    const Uuid id = Uuid::random();
    // Stream time 500 is where the running recording stands, so picture 501 below continues it.
    // The adopted input goes first in the list and on Live, which moves the old one to Preview.
    switcher->adoptRunning(cam, testConfiguration(), id, "Adopted", ntsc.frameRate.time(500));
    EXPECT_EQ(cam->starts, 0) << "not restarted";
    EXPECT_EQ(switcher->state().liveID, id);
    EXPECT_EQ(switcher->state().inputs[0].id, id);
    EXPECT_EQ(switcher->state().previewID, switcher->state().inputs[1].id);
    EXPECT_TRUE(log.contains("Switcher: took over Adopted while recording"));
    deliver(*cam, 501);
    EXPECT_EQ(output->copy(output->frames).size(), 1u);
    (void)old;
}

TEST_F(SwitcherRun, PicturesACardLostWhilePassingThroughReachTheRecordingAsLost) {
    auto cam = add("Cam");
    switcher->start(testConfiguration());
    deliver(*cam, 1);
    // Pictures 2, 3 and 4 are missing between the two deliveries. They reach the output as a
    // count, not as frames, so the frame list holds only 1 and 5.
    cam->loseFrames(3);
    cam->flush();
    deliver(*cam, 5);
    EXPECT_EQ(output->lost.load(), 3);
    EXPECT_EQ(output->copy(output->frames).size(), 2u);
}

TEST_F(SwitcherRun, AnAudioDepthWithoutPackingRunsAs32BitWithAWarning) {
    add("Cam");
    CaptureConfiguration c = testConfiguration();
    // SwitcherAudio::packet returns an empty packet for 8 bits, so keeping this depth would leave
    // the output without sound.
    c.audioBitDepth = 8;
    switcher->start(c);
    EXPECT_TRUE(log.contains("Switcher: audio bit depth 8 is not supported; using 32"));
    switcher->stop();
    c.audioBitDepth = 24;  // packed as three bytes
    switcher->start(c);
    EXPECT_FALSE(log.contains("Switcher: audio bit depth 24 is not supported; using 32"));
}

TEST_F(SwitcherRun, StopDrainsTheQueuesAndStopsEveryDevice) {
    auto a = add("A");
    auto b = add("B");
    switcher->start(testConfiguration());
    switcher->stop();
    EXPECT_FALSE(switcher->isCapturing());
    // Each device is stopped exactly once; the further stop in TearDown comes after these checks.
    EXPECT_EQ(a->stops, 1);
    EXPECT_EQ(b->stops, 1);
    EXPECT_EQ(switcher->state().inputs.size(), 2u) << "inputs stay for the next start";
    // The last known signal is forgotten, so a stopped switcher does not go on reporting a lock.
    EXPECT_EQ(switcher->signalStatus(), SignalStatus::unknown());
}

}  // namespace
}  // namespace velmorant
