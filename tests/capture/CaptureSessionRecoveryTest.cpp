/*
 * Drives a capture session through device errors, removals and hand-overs, and checks what
 * survives each of them: the state, the open series, the device's delegate and its start and stop
 * counts. A test raises an event on the fake device, drains the pending work with settle(), then
 * reads the session, the recording sink and the log. Delayed restarts run on a clock the test
 * moves by hand, so each advance is followed by settleDelayed() or waitFor() before anything is
 * asserted. The hand-over tests add a second session and order the two queues explicitly, because
 * the outcome depends on which queue holds a picture when the delegate changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "CaptureFakes.h"
#include "capture/CaptureSession.h"
#include "support/TestSupport.h"

using namespace velmorant;
using namespace velmorant::test;

namespace {

using CaptureSessionRecovery = CaptureSessionFixture;
// One second in nanoseconds, the step the test clock is advanced in, so "delay * second - 1" stops
// a single nanosecond before a deadline.
constexpr int64_t second = 1'000'000'000;

// Turns a picture's stream time back into the frame number the test gave it, counted at 25 fps
// from zero: a stream time of 3/25 s gives 3. Unlike frameIndex, which restarts with a series,
// this number identifies the same picture in two sessions.
int64_t streamFrameOf(const TimedFrame& f) { return FrameRate(1, 25).frameDelta(MediaTime::zero(), f.frame.streamTime); }

}  // namespace

TEST_F(CaptureSessionRecovery, AHardwareFailureRestartsOnAGrowingScheduleThenGivesUpWithTheFirstMessage) {
    start();
    // Stream frames 100 to 104 arrive at host frames 0 to 4. The open series matters: without one,
    // a hardware failure ends capture instead of starting the restart schedule.
    for (int i = 0; i < 5; ++i) deliver(100 + i, i);
    settle();
    auto seriesID = session->series()->id;
    // Set before the failure so that no restart can succeed. The text differs from "Link lost" so
    // that the end of the test can tell which of the two messages the session reports.
    device->failAllStarts(CaptureError::startFailed("Still down"));
    device->fail(CaptureError::hardware("Link lost"));
    settle();
    EXPECT_EQ(session->state(), CaptureState::reconnecting());
    EXPECT_EQ(session->signal(), SignalStatus::noSignal());
    EXPECT_TRUE(log.contains("Device error: Hardware error: Link lost"));
    EXPECT_EQ(session->series()->id, seriesID);  // kept open while restarting

    // The delay doubles from 1 s and is capped at 10 s, so the eight attempts span 55 s of clock
    // time in total.
    const int64_t delays[] = {1, 2, 4, 8, 10, 10, 10, 10};
    for (int attempt = 1; attempt <= 8; ++attempt) {
        SCOPED_TRACE(attempt);
        int64_t delay = delays[attempt - 1];
        ASSERT_TRUE(waitFor([&] {
            return log.contains(fmt::format("Restarting Cam A in {} s (attempt {} of 8)", delay, attempt));
        }));
        settleDelayed();  // the attempt that logged it has scheduled the next one
        // At the top of round n the device has seen the first start plus n - 1 failed restarts,
        // which makes n starts.
        EXPECT_EQ(device->starts, attempt);
        // Stops one nanosecond before the deadline, to show that the attempt waits its full delay;
        // the advance by 1 below then releases it.
        clock.advance(delay * second - 1);
        settleDelayed();
        EXPECT_EQ(device->starts, attempt) << "ran before its delay";
        clock.advance(1);
        ASSERT_TRUE(waitFor([&] { return device->starts == attempt + 1; }));
    }
    // The eighth restart was the ninth start. When it fails too, nothing more is scheduled and the
    // state moves from reconnecting to error.
    ASSERT_TRUE(waitFor([&] { return session->state().kind() == CaptureState::Kind::error; }));
    settle();
    EXPECT_EQ(session->state(), CaptureState::error("Hardware error: Link lost"));
    EXPECT_EQ(session->signal(), SignalStatus::noSignal());
    EXPECT_FALSE(session->series());
    // The series outlived the whole schedule and ends once, at the moment the session gives up.
    EXPECT_EQ(sink->ended(), std::vector<Uuid>{seriesID});
    EXPECT_FALSE(session->wantedDeviceID());
    EXPECT_EQ(device->delegate(), nullptr);
    EXPECT_EQ(device->stops, 9);  // before each attempt, and when giving up
    EXPECT_FALSE(log.contains("Restarting Cam A in 10 s (attempt 9 of 8)"));
    // The end of the series is silent in the log here, although the sink is told of it.
    EXPECT_FALSE(log.contains("Series " + seriesID.toString().substr(0, 8) + " ended"));
    // The failures of the single attempts must not surface anywhere, since they would hide the
    // error that began the outage.
    for (const auto& m : log.messages()) EXPECT_EQ(m.find("Still down"), std::string::npos) << m;
}

// Covers both conditions for a restart: the error must be of a kind worth retrying, and a series
// must be open. A hardware error without a series fails the second; a busy or missing device fails
// the first even during a series.
TEST_F(CaptureSessionRecovery, FailuresThatCannotBeRecoveredEndCaptureAtOnce) {
    struct Case {
        const char* what;
        bool withSeries;
        CaptureError error;
        std::string message;
    };
    const Case cases[] = {
        {"hardware failure before any picture", false, CaptureError::hardware("No lock"), "Hardware error: No lock"},
        {"device busy during a series", true, CaptureError::deviceBusy(),
         "The input device is in use by another application."},
        {"device gone during a series", true, CaptureError::deviceNotFound(), "The input device is no longer connected."},
    };
    // Carried across the cases so that host time does not run backwards when the next case
    // delivers its picture.
    int64_t host = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        // The comma joins both steps under the one if, so the host frame moves on only when a
        // picture was delivered.
        if (c.withSeries) deliver(host, host), ++host;
        settle();
        // The sink and the device are shared by the cases, so their counts are compared with a
        // baseline. It is taken after start(), which keeps any release done by that start out of
        // the difference.
        size_t endsBefore = sink->ended().size();
        int stopsBefore = device->stops;
        device->fail(c.error);
        settle();
        // Twice the longest restart delay of 10 s, so a restart scheduled by mistake would have
        // run by now.
        clock.advance(20 * second);
        settleDelayed();
        EXPECT_EQ(session->state(), CaptureState::error(c.message));
        EXPECT_EQ(session->signal(), SignalStatus::noSignal());
        EXPECT_FALSE(session->wantedDeviceID());
        EXPECT_FALSE(session->series());
        EXPECT_EQ(sink->ended().size(), endsBefore + (c.withSeries ? 1 : 0));
        EXPECT_EQ(device->stops, stopsBefore + 1);
        // The distance from the array's first element is the case number: the third case has index
        // 2 and expects 3 starts, one from each start() so far.
        EXPECT_EQ(device->starts, int(&c - cases) + 1);  // no restart
        EXPECT_TRUE(log.contains("Device error: " + c.message));
    }
    // Searching backwards from position 0 can match only at the start of the text, which makes
    // this a prefix test.
    for (const auto& m : log.messages()) EXPECT_EQ(m.rfind("Restarting", 0), std::string::npos) << m;
}

TEST_F(CaptureSessionRecovery, AFailureOfAnotherDeviceIsOnlyLogged) {
    start();
    deliver(0, 0);
    settle();
    auto stranger = std::make_shared<FakeDevice>(fakeInfo("Stranger"));
    // Pointing the stranger at the session by hand lets its reports arrive although the session
    // runs another device. The session therefore has to compare the reporting device with its own
    // before it acts.
    stranger->setDelegate(session);
    stranger->fail(CaptureError::hardware("Elsewhere"));
    stranger->flush();
    settle();
    EXPECT_TRUE(log.contains("Device error: Hardware error: Elsewhere"));
    EXPECT_EQ(session->state(), CaptureState::capturing());
    EXPECT_TRUE(session->series());
    EXPECT_EQ(device->stops, 0);
}

TEST_F(CaptureSessionRecovery, ASuccessfulRestartContinuesTheSeriesAfterAGap) {
    start();
    for (int i = 0; i < 5; ++i) deliver(100 + i, i);
    settle();
    auto seriesID = session->series()->id;
    device->fail(CaptureError::hardware("Link lost"));
    settle();
    ASSERT_TRUE(log.contains("Restarting Cam A in 1 s (attempt 1 of 8)"));
    // The first delay is exactly 1 s, so this makes the first attempt due; the fake device accepts
    // it because no start failure was arranged.
    clock.advance(1 * second);
    ASSERT_TRUE(waitFor([&] { return session->state() == CaptureState::capturing(); }));
    settle();
    EXPECT_TRUE(log.contains("Capture resumed on Cam A after a device error"));
    // The one stop belongs to the restart attempt, which stops the device before starting it
    // again.
    EXPECT_EQ(device->stops, 1);
    EXPECT_EQ(device->starts, 2);
    EXPECT_EQ(device->delegate(), session);
    EXPECT_EQ(session->signal(), SignalStatus::noSignal());  // until the device reports

    // The restarted device's stream clock starts over; the host clock places the next picture.
    deliver(0, 50);
    settle();
    EXPECT_EQ(session->series()->id, seriesID);
    // Host frame 50 less host frame 0 of the first picture gives index 50. The old anchor could
    // not be used: with stream frame 100 at index 0, the new stream frame 0 would land at -100.
    EXPECT_EQ(sink->frames().back().frameIndex, 50);
    // The last picture before the failure had index 4, so indexes 5 to 49 are missing, which is 45
    // frames.
    EXPECT_EQ(session->statistics().deviceGapFrames, 45);
    EXPECT_TRUE(log.contains("Device skipped 45 frame(s) before frame 50"));
    // The picture before it tied stream frame 0 to index 50, so stream frame 1 follows at 51 with
    // no further gap.
    deliver(1, 51);
    settle();
    EXPECT_EQ(sink->frames().back().frameIndex, 51);
}

TEST_F(CaptureSessionRecovery, AStopWhileARestartIsPendingLeavesNothingForTheAttemptToDo) {
    start();
    deliver(0, 0);
    device->fail(CaptureError::hardware("Link lost"));
    settle();
    ASSERT_EQ(session->state(), CaptureState::reconnecting());
    session->stop();
    settle();
    // Well past the 1 s after which the first attempt was due, so a restart that survived the stop
    // would show up as a second start.
    clock.advance(10 * second);
    settleDelayed();
    EXPECT_EQ(session->state(), CaptureState::idle());
    EXPECT_EQ(device->starts, 1);
    // The stop comes from stop() itself. A failure does not stop the device; that is left to the
    // restart attempt, which finds nothing to do here.
    EXPECT_EQ(device->stops, 1);
}

TEST_F(CaptureSessionRecovery, ARemovedDeviceIsWaitedForAndResumedOnlyByItsOwnID) {
    start();
    for (int i = 0; i < 5; ++i) deliver(100 + i, i);
    settle();
    auto seriesID = session->series()->id;
    device->remove();
    settle();
    EXPECT_EQ(session->state(), CaptureState::reconnecting());
    EXPECT_EQ(session->signal(), SignalStatus::noSignal());
    EXPECT_EQ(session->series()->id, seriesID);
    EXPECT_TRUE(log.contains("Capture device removed: Cam A. Waiting for it to return."));
    EXPECT_EQ(device->stops, 0);  // gone already: not stopped
    EXPECT_EQ(device->delegate(), nullptr);
    EXPECT_EQ(session->device(), nullptr);
    // The device object is gone but its ID is kept. This ID is what an offered device is matched
    // against in resume().
    EXPECT_EQ(session->wantedDeviceID(), device->info().id);

    // Another device is not taken.
    auto other = std::make_shared<FakeDevice>(fakeInfo("Cam B"));
    session->resume(other);
    settle();
    EXPECT_EQ(other->starts, 0);
    EXPECT_EQ(session->state(), CaptureState::reconnecting());

    // The same device back (a new object for it) that fails to start: still waiting for it.
    auto back = std::make_shared<FakeDevice>(fakeInfo("Cam A"));
    // Fails one start only, so the second offer of the same object below succeeds.
    back->failNextStarts({CaptureError::startFailed("Busy")});
    session->resume(back);
    settle();
    EXPECT_TRUE(log.contains("Resume failed: Recording could not start: Busy"));
    EXPECT_EQ(session->state(), CaptureState::reconnecting());
    // The returned object is taken as the session's device even though its start failed, while the
    // state stays at reconnecting so that it can be offered again.
    EXPECT_EQ(session->device(), back);

    // Offered again, it starts: the series goes on across the gap.
    session->resume(back);
    settle();
    EXPECT_EQ(session->state(), CaptureState::capturing());
    EXPECT_TRUE(log.contains("Capture resumed on Cam A after reconnect"));
    EXPECT_EQ(back->delegate(), session);
    // resume() is given no configuration, so the session has to remember the one from the original
    // start.
    EXPECT_EQ(back->configurations().back(), testConfiguration());
    // Until its next picture anchors the stream clock again, sound is placed by the host clock:
    // 55 frames after the series' first picture.
    back->deliverAudio(makePacket(MediaTime::make(7, 1), HostTime::toMediaTime(hostAt(FrameRate(1, 25), 55))));
    back->flush();
    settle();
    ASSERT_EQ(sink->audio().size(), 1u);
    // 55 frames at 25 fps are 2.2 s, or 11/5. The old anchor, stream frame 100 at 4 s, would have
    // put the packet's stream time of 7 s at 3 s instead.
    EXPECT_EQ(sink->audio()[0].timelineTime, MediaTime::make(11, 5));
    back->deliver(makeFrame(hd1080(), 0, hostAt(FrameRate(1, 25), 60)));
    back->flush();
    settle();
    EXPECT_EQ(session->series()->id, seriesID);
    EXPECT_EQ(sink->frames().back().frameIndex, 60);

    // Not reconnecting: an offer does nothing.
    session->resume(back);
    settle();
    // One failed start and one successful one; the offer made while capturing added none.
    EXPECT_EQ(back->starts, 2);
}

TEST_F(CaptureSessionRecovery, ARemovalReachingASessionThatWantsNoDeviceKeepsItsState) {
    auto stranger = std::make_shared<FakeDevice>(fakeInfo("Cam Z"));
    stranger->setDelegate(session);
    // Reports the removal of a device the session never ran, and flushes that device itself before
    // settling so that the report has arrived when the state is read.
    auto removeStranger = [&] {
        stranger->remove();
        stranger->flush();
        settle();
    };

    removeStranger();  // never started
    EXPECT_EQ(session->state(), CaptureState::idle());

    start();
    session->stop();
    settle();
    removeStranger();  // stopped
    EXPECT_EQ(session->state(), CaptureState::idle());

    start();
    // A busy device is not retried, so the session ends in error and wants no device any more.
    device->fail(CaptureError::deviceBusy());
    settle();
    removeStranger();  // gave up
    // The error must outlast the removal, because it is what tells the user why capture ended.
    EXPECT_EQ(session->state(), CaptureState::error("The input device is in use by another application."));
    EXPECT_TRUE(log.contains("Capture device removed: Cam Z (no input is waiting for it)"));
    // Checked before the next start, while the log holds only removals that reached a session with
    // nothing to wait for.
    EXPECT_FALSE(log.contains("Capture device removed: Cam Z. Waiting for it to return."));

    // While a device is wanted, the removal of the session's own device is what counts.
    start();
    removeStranger();
    EXPECT_EQ(session->state(), CaptureState::capturing());
}

TEST_F(CaptureSessionRecovery, WarningsAreLoggedAndPassedToTheOwnerOnTheQueue) {
    // A plain vector is enough: the handler fills it during the session's work, and the test reads
    // it only after settle().
    std::vector<std::string> warnings;
    std::atomic<bool> onTestThread{false};
    auto testThread = std::this_thread::get_id();
    auto warned = session->connectWarning([&](const std::string& text) {
        warnings.push_back(text);
        if (std::this_thread::get_id() == testThread) onTestThread = true;
    });
    start();
    device->warn("Fan running slow");
    settle();
    EXPECT_TRUE(log.contains("Device warning: Fan running slow"));
    EXPECT_EQ(warnings, std::vector<std::string>{"Fan running slow"});
    EXPECT_FALSE(onTestThread);
    EXPECT_EQ(session->state(), CaptureState::capturing());
}

TEST_F(CaptureSessionRecovery, HandOverPassesQueuedPicturesToTheNewOwnerWithoutStoppingTheDevice) {
    auto sessionB = CaptureSession::create(clock);
    auto sinkB = std::make_shared<FakeSink>("b");
    auto sinkBConnection = sessionB->connect(sinkB);
    // Set before the take-over because the new owner gets no signal report of its own at that
    // moment; it reads the device's current status instead.
    device->setSignalStatus(SignalStatus::locked(hd1080()));
    start();
    for (int i = 0; i < 3; ++i) deliver(i, i);
    settle();
    auto seriesA = session->series()->id;

    // The new owner must count the device as its own before the old one lets go. Otherwise the
    // pictures passed on would come from a device it does not run, and it would drop them.
    sessionB->adoptRunning(device, testConfiguration(), RecordingCodec::proRes422LT);
    EXPECT_EQ(sessionB->state(), CaptureState::capturing());
    EXPECT_EQ(sessionB->signal(), SignalStatus::locked(hd1080()));
    EXPECT_EQ(sessionB->wantedDeviceID(), device->info().id);
    EXPECT_TRUE(log.contains("Capture continues on Cam A (taken over running)"));
    EXPECT_EQ(device->delegate(), session);  // still delivering to A until A hands it over

    // Hold B's queue, so that what A passes on waits there.
    Gate holdB;
    holdB.close();
    auto holding = sessionB->connectWarning([&](const std::string&) { holdB.passOrWait(); });
    // Called on the new owner directly, since the device still reports to the old one. The handler
    // runs on that session's queue and blocks it at the closed gate.
    sessionB->didWarn(*device, "hold");
    ASSERT_TRUE(holdB.waitUntilSomeoneWaits());

    // Eight deliveries that read A as the delegate just before the hand-over changed it: they
    // land in A's queue behind the hand-over.
    device->onSetDelegate = [&](const auto& old, const auto& next) {
        if (next != sessionB) return;
        // Frames 3 to 10 go to the old delegate from inside the change of delegate. Eight is also
        // the number of pictures a session lets wait, so they fill the new owner's allowance
        // exactly.
        for (int i = 3; i < 11; ++i) device->deliverTo(old, makeFrame(hd1080(), i, hostAt(FrameRate(1, 25), i)));
        device->flush();
    };
    session->handOver(sessionB);
    // The hook captures local variables and has done its work, so it is removed before later
    // delegate changes could call it.
    device->onSetDelegate = nullptr;
    (void)session->wantedDeviceID();  // A has passed them on

    EXPECT_EQ(session->state(), CaptureState::idle());
    EXPECT_EQ(session->signal(), SignalStatus::unknown());
    EXPECT_FALSE(session->series());
    EXPECT_FALSE(session->wantedDeviceID());
    EXPECT_EQ(session->device(), nullptr);
    EXPECT_TRUE(log.contains("Handed Cam A over, still running"));
    EXPECT_TRUE(log.contains("Series " + seriesA.toString().substr(0, 8) + " ended"));
    // The old owner placed just the first three pictures. The eight that arrived behind the
    // hand-over must not appear between its last frame and its end.
    EXPECT_EQ(sink->kinds(), (std::vector<std::string>{"start", "frame", "frame", "frame", "end"}));
    EXPECT_EQ(device->delegate(), sessionB);

    // B already holds the eight passed-on pictures: the next one meets its limit.
    device->deliver(makeFrame(hd1080(), 11, hostAt(FrameRate(1, 25), 11)));
    device->flush();
    holdB.open();
    (void)sessionB->wantedDeviceID();
    // With the gate open and the waiting pictures worked off, there is room again and this one is
    // accepted.
    device->deliver(makeFrame(hd1080(), 12, hostAt(FrameRate(1, 25), 12)));
    device->flush();
    (void)sessionB->wantedDeviceID();

    auto framesB = sinkB->frames();
    std::vector<int64_t> streamFrames;
    for (auto& f : framesB) streamFrames.push_back(streamFrameOf(f));
    // Number 11 is the picture refused at the limit; those passed on keep their order and come
    // before 12.
    EXPECT_EQ(streamFrames, (std::vector<int64_t>{3, 4, 5, 6, 7, 8, 9, 10, 12}));
    auto startedB = sinkB->started();
    ASSERT_EQ(startedB.size(), 1u);
    EXPECT_NE(startedB[0].id, seriesA);  // B's own new series
    EXPECT_EQ(startedB[0].codec, RecordingCodec::proRes422LT);
    EXPECT_EQ(framesB[0].frameIndex, 0);
    EXPECT_EQ(device->stops, 0);
    EXPECT_EQ(device->starts, 1);

    // Later reports of the device reach B alone.
    device->fail(CaptureError::deviceBusy());
    device->flush();
    settle();
    (void)sessionB->wantedDeviceID();
    EXPECT_EQ(session->state(), CaptureState::idle());
    EXPECT_EQ(sessionB->state(), CaptureState::error("The input device is in use by another application."));
}

TEST_F(CaptureSessionRecovery, HandOverUnderAContinuouslyDeliveringDriverThread) {
    auto sessionB = CaptureSession::create(clock);
    auto sinkB = std::make_shared<FakeSink>("b");
    auto sinkBConnection = sessionB->connect(sinkB);
    start();
    std::atomic<bool> stop{false};
    std::thread driver([&] {
        for (int64_t i = 0; !stop; ++i) {
            // The delegate is read anew for each picture, so the switch can fall between the read
            // and the call. Such a picture still reaches the old owner, which has to pass it on.
            if (auto d = device->delegate()) d->didReceiveFrame(*device, makeFrame(hd1080(), i, hostAt(FrameRate(1, 25), i)));
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    ASSERT_TRUE(waitFor([&] { return sink->frames().size() >= 20; }));
    sessionB->adoptRunning(device, testConfiguration(), RecordingCodec::proRes422);
    session->handOver(sessionB);
    ASSERT_TRUE(waitFor([&] { return sinkB->frames().size() >= 20; }));
    stop = true;
    driver.join();
    (void)session->wantedDeviceID();
    (void)sessionB->wantedDeviceID();

    auto framesA = sink->frames();
    auto framesB = sinkB->frames();
    // Shared by both loops below, so a picture placed by both sessions is found as well as one
    // placed twice by the same session.
    std::set<int64_t> seen;
    int64_t lastA = -1;
    for (auto& f : framesA) {
        int64_t n = streamFrameOf(f);
        EXPECT_TRUE(seen.insert(n).second) << "frame " << n << " twice";
        EXPECT_GT(n, lastA);
        lastA = n;
    }
    int64_t lastIndexB = -1;
    for (auto& f : framesB) {
        int64_t n = streamFrameOf(f);
        EXPECT_TRUE(seen.insert(n).second) << "frame " << n << " twice";
        // After the first loop lastA is the highest number the old owner placed, so this proves a
        // clean cut between the two. Missing numbers are accepted, since pictures over the waiting
        // limit may be dropped.
        EXPECT_GT(n, lastA) << "B got a picture A had placed before";
        EXPECT_GT(f.frameIndex, lastIndexB);
        lastIndexB = f.frameIndex;
    }
    EXPECT_EQ(sink->kinds().back(), "end");
    EXPECT_EQ(sinkB->started().size(), 1u);
    EXPECT_EQ(device->stops, 0);
    EXPECT_EQ(session->state(), CaptureState::idle());
    EXPECT_EQ(sessionB->state(), CaptureState::capturing());
}

TEST_F(CaptureSessionRecovery, AdoptIntoSwitcherKeepsTheSeriesOnlyWhenCapturing) {
    auto switcher = std::make_shared<FakeSwitcherDevice>(fakeInfo("Switcher"));
    const Uuid inputID = Uuid::random();

    // Nothing to hand over: idle, failed to start, reconnecting.
    EXPECT_FALSE(session->adoptIntoSwitcher(switcher, inputID, "Cam 1"));
    // Fails the next start only; the start after it succeeds and leads to the reconnecting case.
    device->failNextStarts({CaptureError::startFailed("No cable")});
    start();
    EXPECT_FALSE(session->adoptIntoSwitcher(switcher, inputID, "Cam 1"));
    start();
    deliver(0, 0);
    device->fail(CaptureError::hardware("Link lost"));
    settle();
    ASSERT_EQ(session->state(), CaptureState::reconnecting());
    EXPECT_FALSE(session->adoptIntoSwitcher(switcher, inputID, "Cam 1"));
    EXPECT_TRUE(switcher->adoptions().empty());
    EXPECT_EQ(switcher->delegate(), nullptr);

    start();
    for (int i = 0; i < 5; ++i) deliver(100 + i, i);
    settle();
    auto seriesID = session->series()->id;
    ASSERT_TRUE(session->adoptIntoSwitcher(switcher, inputID, "Cam 1"));
    auto adoptions = switcher->adoptions();
    ASSERT_EQ(adoptions.size(), 1u);
    EXPECT_EQ(adoptions[0].device, device);
    EXPECT_EQ(adoptions[0].configuration, testConfiguration());
    EXPECT_EQ(adoptions[0].id, inputID);
    EXPECT_EQ(adoptions[0].name, "Cam 1");
    // The last picture delivered was stream frame 104, at 104/25 s. The switcher is told where the
    // device's stream had got to.
    EXPECT_EQ(adoptions[0].lastStreamTime, MediaTime::make(104, 25));
    EXPECT_EQ(session->device(), switcher);
    EXPECT_EQ(session->wantedDeviceID(), switcher->info().id);
    EXPECT_EQ(switcher->delegate(), session);
    EXPECT_EQ(session->state(), CaptureState::capturing());
    EXPECT_EQ(session->series()->id, seriesID);
    EXPECT_TRUE(log.contains("Capture continues through the switcher"));
    // The second and third start() each released the device kept from the round before; joining
    // the switcher adds no stop.
    EXPECT_EQ(device->stops, 2);  // only the two earlier restarts of this test
    auto timeline = sink->starts().back().timeline;
    EXPECT_FALSE(timeline->anchorStreamTime);  // the next picture is placed by the host clock
    // A session that already runs the switcher has nothing to hand into it.
    EXPECT_FALSE(session->adoptIntoSwitcher(switcher, Uuid::random(), "Again"));
    EXPECT_EQ(switcher->adoptions().size(), 1u);

    // A picture of the former device still on its way counts as the session's own; with the
    // anchor cleared, the host clock places it.
    device->deliver(makeFrame(hd1080(), 999, hostAt(FrameRate(1, 25), 7)));
    settle();
    EXPECT_EQ(sink->frames().back().frameIndex, 7);
    // The switcher's own pictures continue the series.
    switcher->deliver(makeFrame(hd1080(), 1000, hostAt(FrameRate(1, 25), 8)));
    // Stream frame 1003 is four past the anchor at 999, so its index is 7 + 4 = 11, the same as
    // its host frame. Indexes 9 and 10 stay empty.
    switcher->deliver(makeFrame(hd1080(), 1003, hostAt(FrameRate(1, 25), 11)));
    switcher->flush();
    settle();
    auto frames = sink->frames();
    EXPECT_EQ(frames[frames.size() - 2].frameIndex, 8);
    EXPECT_EQ(frames.back().frameIndex, 11);
    EXPECT_EQ(session->series()->id, seriesID);
}
