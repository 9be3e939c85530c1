/*
 * Checks the normal life of a capture session: how pictures begin, continue and end a series, how
 * sound is placed, what the statistics count, and how starting, stopping and releasing behave. The
 * fake device delivers pictures with a stream frame number and a host frame number, the session
 * places them on the series timeline, and recording sinks keep what they were given. Delivery is
 * asynchronous, so tests call settle() before they read results. A gate inside a sink is used
 * where the session's queue has to be held still on purpose.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <thread>

#include <fmt/format.h>

#include "CaptureFakes.h"
#include "capture/CaptureSession.h"
#include "support/TestSupport.h"

using namespace velmorant;
using namespace velmorant::test;

namespace {
using CaptureSessionTest = CaptureSessionFixture;
// Gives the shared test configuration a default of eight audio channels; the audio test passes
// other counts.
CaptureConfiguration configuration(int64_t audioChannels = 8) { return testConfiguration(audioChannels); }
}  // namespace

TEST_F(CaptureSessionTest, FirstPictureBeginsASeriesThatEverySinkSeesInOrder) {
    // One list shared by three sinks, each adding its own name, so the order between the sinks can
    // be checked and not just the order within one.
    auto order = std::make_shared<std::vector<std::string>>();
    auto first = std::make_shared<FakeSink>("first", order);
    auto second = std::make_shared<FakeSink>("second", order);
    auto input = std::make_shared<FakeInputSink>(order);
    ConnectionBag connections;
    connections.add(session->connect(first));
    connections.add(session->connect(second));
    connections.add(session->connectInputSink(input));
    std::vector<CaptureState> states;
    std::vector<std::optional<RecordingSeries>> seriesChanges;
    connections.add(session->connectStateChange([&](const CaptureState& s) { states.push_back(s); }));
    connections.add(
        session->connectSeriesChange([&](const auto& series, const auto&) { seriesChanges.push_back(series); }));

    start();
    // Connected before start(), so the observer sees the passing starting state, which a later
    // read of state() would miss.
    EXPECT_EQ(states, (std::vector<CaptureState>{CaptureState::starting(), CaptureState::capturing()}));
    EXPECT_TRUE(log.contains("Capture started on Cam A"));
    ASSERT_EQ(device->configurations().size(), 1u);
    EXPECT_EQ(device->configurations()[0], configuration());
    EXPECT_EQ(device->delegate(), session);
    EXPECT_EQ(session->wantedDeviceID(), device->info().id);

    // Stream frame 500 at host frame 0: a series counts from its first picture, whatever number
    // the device's stream has reached.
    deliver(500, 0);
    settle();

    // The start goes to all three sinks before the first picture goes to any of them, so a sink
    // can prepare before it has to take frames.
    EXPECT_EQ(*order, (std::vector<std::string>{"first.start", "second.start", "input.start", "first.frame",
                                                "second.frame"}));  // no input frames: input sink not called
    auto series = session->series();
    ASSERT_TRUE(series);
    auto frames = first->frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].frameIndex, 0);
    // The sequence counts pictures from 1, while frameIndex is a position on the timeline and
    // begins at 0.
    EXPECT_EQ(frames[0].sequence, 1u);
    EXPECT_EQ(frames[0].date, series->startDate);
    EXPECT_EQ(session->latestFrame(), 0);

    EXPECT_EQ(series->format, hd1080());
    EXPECT_EQ(series->audio, (AudioFormat{48000, 8, 24}));
    EXPECT_EQ(series->codec, RecordingCodec::proRes422HQ);
    EXPECT_EQ(series->deviceName, "Cam A");
    EXPECT_EQ(series->inputName, "HDMI");
    ASSERT_EQ(seriesChanges.size(), 1u);
    EXPECT_EQ(seriesChanges[0], *series);
    // Log lines name a series by the first eight characters of its ID.
    std::string prefix = series->id.toString().substr(0, 8);
    EXPECT_TRUE(log.contains("Series " + prefix +
                             " started: 1920 × 1080 p25 YCbCr 4:2:2 8-bit, audio 8 ch · 48 kHz · 24-bit, codec "
                             "ProRes 422 HQ"));
    // Shows the placing of the first picture: stream frame 500 at 25 fps, host time and timeline
    // start both at 1.0 s, and -1 as the last index because nothing was placed before.
    EXPECT_TRUE(log.contains("place: stream 500/25 host 1.0 tlStart 1.0 last -1"));
    EXPECT_TRUE(first->allOnOneThread());
    EXPECT_TRUE(input->received().empty());
}

TEST_F(CaptureSessionTest, SwitcherFramesReachTheInputSinkAfterTheSinks) {
    auto order = std::make_shared<std::vector<std::string>>();
    auto ordered = std::make_shared<FakeSink>("sink", order);
    auto input = std::make_shared<FakeInputSink>(order);
    auto orderedConnection = session->connect(ordered);
    auto inputConnection = session->connectInputSink(input);
    start();
    auto frame = makeFrame(hd1080(), 0, hostAt(FrameRate(1, 25), 0));
    // The single input frame reuses the picture's own buffer, so the later comparison of buffers
    // can tell sharing from copying.
    frame.inputFrames.push_back({Uuid::random(), 1, "Cam 1", frame.pixelBuffer, std::nullopt});
    device->deliver(frame);
    device->deliverAudio(makePacket(MediaTime::make(0, 25), frame.hostTime));
    settle();
    session->stop();
    settle();
    // For one picture the sinks come first and the input sink second. Sound goes to the sink
    // alone, and the end again follows the order of connection kinds.
    EXPECT_EQ(*order, (std::vector<std::string>{"sink.start", "input.start", "sink.frame", "input.frames",
                                                "sink.audio", "sink.end", "input.end"}));
    auto received = input->received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].frameIndex, 0);
    EXPECT_EQ(received[0].sequence, 1u);
    EXPECT_EQ(received[0].frames[0].pixelBuffer, frame.pixelBuffer);  // shared, not copied
}

TEST_F(CaptureSessionTest, PicturesWithoutSignalAreHeldBackForFiveSecondsBeforeASeriesBegins) {
    start();
    const FrameRate rate(1, 25);
    // The third argument marks the picture as having no signal. This first one starts the hold,
    // and the others are measured from its host time.
    deliver(0, 0, false);
    deliver(1, 50, false);    // 2 s
    deliver(2, 124, false);   // 4.96 s
    settle();
    EXPECT_FALSE(session->series());
    EXPECT_TRUE(sink->kinds().empty());
    // Held pictures are counted although no series exists and no sink has seen them.
    EXPECT_EQ(session->statistics().noSignalFrames, 3u);

    // The limit is inclusive: 125 frames at 25 fps are exactly 5.0 s, and that picture begins the
    // series.
    deliver(3, 125, false);  // 5.0 s after the first
    settle();
    ASSERT_TRUE(session->series());
    auto stats = session->statistics();
    // The counts begin afresh with the series. The three held pictures are gone from them, and the
    // one that opened the series counts both as received and as without signal.
    EXPECT_EQ(stats.framesReceived, 1u);
    EXPECT_EQ(stats.noSignalFrames, 1u);
    EXPECT_EQ(sink->frames().size(), 1u);

    // While a series is current, a picture without signal is placed like any other.
    deliver(4, 126, false);
    settle();
    stats = session->statistics();
    // A picture without signal counts in both totals, so the two numbers overlap and must not be
    // added.
    EXPECT_EQ(stats.framesReceived, 2u);
    EXPECT_EQ(stats.noSignalFrames, 2u);
    EXPECT_EQ(sink->frames().back().frameIndex, 1);
    EXPECT_EQ(stats.lastFrameHostTime, HostTime::toMediaTime(hostAt(rate, 126)));

    // A picture with signal ends a hold: the next hold starts afresh.
    session->stop();
    start();
    deliver(0, 200, false);
    // The hold begun at host frame 200 was one frame old, far below five seconds, so it is the
    // signal and not the waiting time that begins this series.
    deliver(1, 201, true);
    deliver(2, 202, false);
    deliver(3, 203, false);
    settle();
    EXPECT_EQ(sink->started().size(), 2u);  // the valid picture began the second series at once
}

TEST_F(CaptureSessionTest, BackPressureDropsTheNinthWaitingPictureQuietly) {
    Gate gate;
    gate.close();
    // Only the first picture is held at the gate. The later ones pass straight through once the
    // queue moves again.
    sink->onFrame = [&](const TimedFrame& f) {
        if (f.frameIndex == 0) gate.passOrWait();
    };
    start();
    deliver(0, 0);
    // The first picture must be in the sink before the rest are sent. If it were still waiting it
    // would take one of the eight places, and two pictures would be dropped instead of one.
    ASSERT_TRUE(gate.waitUntilSomeoneWaits());  // the queue is now blocked in the sink

    auto linesBefore = log.messages().size();
    // Pictures 1 to 8 fill the eight waiting places and the ninth finds none.
    for (int i = 1; i <= 9; ++i) deliver(i, i);
    device->flush();
    // Read while the queue is blocked in the sink, so statistics() must answer without waiting for
    // that queue; otherwise the test would hang here.
    EXPECT_EQ(session->statistics().framesDroppedBackpressure, 1);
    EXPECT_EQ(log.messages().size(), linesBefore);

    gate.open();
    settle();
    linesBefore = log.messages().size();
    auto frames = sink->frames();
    // The picture held at the gate plus the eight that waited. Picture 9 was dropped, so the last
    // index is 8.
    ASSERT_EQ(frames.size(), 9u);
    EXPECT_EQ(frames.back().frameIndex, 8);
    EXPECT_EQ(session->statistics().framesReceived, 9u);

    // A picture from a device the session does not run is dropped silently.
    auto stranger = std::make_shared<FakeDevice>(fakeInfo("Stranger"));
    // Set by hand, so the pictures really arrive and it is the session that has to turn them away.
    stranger->setDelegate(session);
    stranger->deliver(makeFrame(hd1080(), 20, hostAt(FrameRate(1, 25), 20)));
    stranger->deliverAudio(makePacket(MediaTime::make(20, 25), HostTime::toMediaTime(hostAt(FrameRate(1, 25), 20))));
    stranger->flush();
    settle();
    EXPECT_EQ(sink->kinds().size(), 10u);  // start + 9 frames
    EXPECT_EQ(log.messages().size(), linesBefore);
}

TEST_F(CaptureSessionTest, APictureOfAnotherSizeOrRateEndsTheSeriesAndBeginsANewOneInTheSameStep) {
    start();
    deliver(0, 0);
    deliver(1, 1);
    // The same size and rate with another scan mode. On a picture this difference is ignored,
    // whereas a format reported by the device ends the series for it.
    CaptureFormat scanOnly = hd1080(FrameRate(1, 25), ScanMode::interlacedUpperFieldFirst);
    deliver(2, 2, true, scanOnly);  // scan mode alone does not count
    CaptureFormat smaller = hd1080();
    smaller.height = 720;
    deliver(3, 3, true, smaller);
    settle();

    EXPECT_EQ(sink->kinds(), (std::vector<std::string>{"start", "frame", "frame", "frame", "end", "start", "frame"}));
    auto started = sink->started();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(sink->ended(), std::vector<Uuid>{started[0].id});
    // The value the sink saw when the second series started: the last index of the first series
    // must already be cleared by then.
    EXPECT_EQ(sink->latestFrameAtStart.load(), -1);  // between the two series
    EXPECT_EQ(started[1].format.height, 720);
    EXPECT_EQ(sink->frames().back().frameIndex, 0);
    EXPECT_TRUE(log.contains("Series " + started[0].id.toString().substr(0, 8) + " ended"));
    // Three pictures went into the first series, so the first of the second has sequence 4
    // although its frameIndex is 0 again.
    EXPECT_EQ(sink->frames().back().sequence, 4u);  // the running number goes on across series

    // Keeps the reduced height, so the frame rate is the one difference that can end the series.
    CaptureFormat otherRate = smaller;
    otherRate.frameRate = FrameRate(1, 50);
    device->deliver(makeFrame(otherRate, 4, hostAt(FrameRate(1, 25), 4)));
    settle();
    EXPECT_EQ(sink->started().size(), 3u);
}

TEST_F(CaptureSessionTest, ADetectedFormatEndsTheSeriesWhenItsScanModeDiffers) {
    // A frame lasts 1001/30000 s, about 29.97 frames per second. The expected log line names the
    // interlaced format by its fields, 59.94, and the progressive one by its frames.
    const FrameRate ntsc(1001, 30000);
    CaptureFormat interlaced = hd1080(ntsc, ScanMode::interlacedUpperFieldFirst);
    start();
    device->deliver(makeFrame(interlaced, 0, hostAt(ntsc, 0)));
    device->reportFormat(interlaced);  // the same format: nothing happens
    settle();
    ASSERT_TRUE(session->series());

    // Size and rate match the current series and the scan mode alone differs, which is enough when
    // the device reports it.
    device->reportFormat(hd1080(ntsc, ScanMode::progressive));
    settle();
    EXPECT_TRUE(log.contains("Format changed 1080i59.94 → 1080p29.97: starting a new series"));
    // Unlike a differing picture, a reported format only ends the series; the next one has to wait
    // for a picture.
    EXPECT_FALSE(session->series());
    EXPECT_EQ(session->latestFrame(), -1);
    EXPECT_EQ(sink->kinds(), (std::vector<std::string>{"start", "frame", "end"}));

    // No series current: a detected format changes nothing; the next picture begins one.
    device->reportFormat(hd1080());
    device->deliver(makeFrame(hd1080(ntsc, ScanMode::progressive), 1, hostAt(ntsc, 1)));
    settle();
    EXPECT_EQ(sink->started().size(), 2u);
}

TEST_F(CaptureSessionTest, GapsAndRepeatsAreCountedAndLongGapsLogged) {
    start();
    deliver(0, 0);
    deliver(1, 1);
    deliver(3, 3);  // one missing: counted only
    deliver(6, 6);  // two missing: logged
    // The stream number repeats while host time moves on by one frame, so the picture takes the
    // next index, 7, and counts as a duplicate.
    deliver(6, 7);  // repeat
    settle();
    auto frames = sink->frames();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[3].frameIndex, 6);
    EXPECT_EQ(frames[4].frameIndex, 7);
    auto stats = session->statistics();
    // One missing before frame 3 and two before frame 6 make three. Only the second gap reaches
    // the two frames from which a gap is logged.
    EXPECT_EQ(stats.deviceGapFrames, 3);
    EXPECT_EQ(stats.duplicateFrames, 1);
    EXPECT_TRUE(log.contains("Device skipped 2 frame(s) before frame 6"));
    EXPECT_FALSE(log.contains("Device skipped 1 frame(s) before frame 3"));
    // Index 7 at 25 fps is 7 × 40 ms = 280 ms after the start, so the date follows the place on
    // the timeline.
    EXPECT_EQ(frames[4].date, sink->started()[0].startDate + std::chrono::milliseconds(280));
}

TEST_F(CaptureSessionTest, PicturesLostInTheBridgeAreMissingFramesButNoDeviceGap) {
    start();
    deliver(0, 0);
    // Announces two lost pictures ahead of the next delivery, which lets the session tell its own
    // side's losses from numbers the device skipped.
    device->loseFrames(2);
    deliver(3, 3);  // after the two lost: missing frames, no gap
    device->loseFrames(1);
    // Indexes 4, 5 and 6 are missing. One is covered by the announced loss, so two are left as the
    // device's gap, enough to be logged.
    deliver(7, 7);  // one lost, and two the device did not send
    settle();
    auto frames = sink->frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].frameIndex, 3);
    EXPECT_EQ(frames[2].frameIndex, 7);
    auto stats = session->statistics();
    EXPECT_EQ(stats.framesLostInDevice, 3);
    // Only the two from the last delivery: the first hole, indexes 1 and 2, was fully explained by
    // announced losses.
    EXPECT_EQ(stats.deviceGapFrames, 2);
    EXPECT_FALSE(log.contains("Device skipped 2 frame(s) before frame 3"));
    EXPECT_TRUE(log.contains("Device skipped 2 frame(s) before frame 7"));
}

TEST_F(CaptureSessionTest, AStartFailureLeavesTheSessionInErrorWithTheDeviceKept) {
    struct Case {
        std::function<void()> arrange;
        std::string message;
    };
    auto other = std::make_shared<FakeDevice>(fakeInfo("Broken"));
    const Case cases[] = {
        {[&] { device->failNextStarts({CaptureError::startFailed("No cable")}); }, "Recording could not start: No cable"},
        {[&] { device->failNextStarts({CaptureError::deviceBusy()}); },
         "The input device is in use by another application."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        c.arrange();
        start();
        EXPECT_EQ(session->state(), CaptureState::error(c.message));
        EXPECT_TRUE(log.contains("Capture start failed: " + c.message));
        EXPECT_EQ(session->device(), device);
        // After a failed start the device stays wanted, in contrast to an error during capture,
        // which clears the wanted ID.
        EXPECT_EQ(session->wantedDeviceID(), device->info().id);
        EXPECT_EQ(device->delegate(), session);
    }
    // A new start releases the kept device first.
    int stopsBefore = device->stops;
    session->start(other, configuration(), RecordingCodec::proRes422);
    settle();
    other->flush();
    // The failed device is stopped and loses its delegate, so it can no longer report into a
    // session that runs another one.
    EXPECT_EQ(device->stops, stopsBefore + 1);
    EXPECT_EQ(device->delegate(), nullptr);
    EXPECT_EQ(session->state(), CaptureState::capturing());
}

TEST_F(CaptureSessionTest, StopEndsTheSeriesQuietlyThenRunsTheCompletion) {
    std::vector<SignalStatus> signals;
    auto signalConnection = session->connectSignalChange([&](const SignalStatus& s) { signals.push_back(s); });
    std::vector<bool> seriesPresent;
    // Records whether series and timeline are both present, so a change that carried one without
    // the other would show up as false.
    auto seriesConnection = session->connectSeriesChange([&](const auto& series, const auto& timeline) {
        seriesPresent.push_back(series.has_value() && timeline != nullptr);
    });
    start();
    device->reportSignal(SignalStatus::locked(hd1080()));
    deliver(0, 0);
    settle();
    EXPECT_EQ(session->signal(), SignalStatus::locked(hd1080()));
    auto seriesID = session->series()->id;

    // The values are captured inside the completion itself. Reading them afterwards would not
    // prove that the series had ended and the state was idle before it ran.
    std::promise<std::tuple<CaptureState, SignalStatus, std::vector<std::string>>> atCompletion;
    session->stop([&] { atCompletion.set_value({session->state(), session->signal(), sink->kinds()}); });
    auto [state, signal, kinds] = atCompletion.get_future().get();
    EXPECT_EQ(state, CaptureState::idle());
    EXPECT_EQ(signal, SignalStatus::unknown());
    EXPECT_EQ(kinds, (std::vector<std::string>{"start", "frame", "end"}));
    EXPECT_EQ(sink->ended(), std::vector<Uuid>{seriesID});
    // A requested stop tells the sink that the series ended but writes no line for it, unlike the
    // end caused by a change of picture size.
    EXPECT_FALSE(log.contains("Series " + seriesID.toString().substr(0, 8) + " ended"));
    EXPECT_TRUE(log.contains("Capture stopped"));
    EXPECT_EQ(device->stops, 1);
    EXPECT_EQ(device->delegate(), nullptr);
    EXPECT_FALSE(session->wantedDeviceID());
    EXPECT_FALSE(session->series());
    EXPECT_EQ(session->latestFrame(), -1);
    // Each change is reported once, and the return to unknown comes from the stop, not from the
    // device.
    EXPECT_EQ(signals, (std::vector<SignalStatus>{SignalStatus::locked(hd1080()), SignalStatus::unknown()}));
    EXPECT_EQ(seriesPresent, (std::vector<bool>{true, false}));
}

TEST_F(CaptureSessionTest, SoundIsPlacedOnTheSeriesTimelineAndNeverReachesTheInputSink) {
    auto input = std::make_shared<FakeInputSink>();
    auto inputConnection = session->connectInputSink(input);
    start();
    const FrameRate rate(1, 25);
    // Before the first picture: dropped.
    device->deliverAudio(makePacket(rate.time(99), HostTime::toMediaTime(hostAt(rate, -1))));
    deliver(100, 0);
    // The stream clock anchors frame 0 at stream frame 100 (4 s): 4.5 s is 0.5 s into the series.
    auto packet = makePacket(MediaTime::make(4500, 1000), HostTime::toMediaTime(hostAt(rate, 30)));
    device->deliverAudio(packet);
    settle();
    auto audio = sink->audio();
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].timelineTime, MediaTime::make(1, 2));
    EXPECT_EQ(audio[0].packet.data, packet.data);  // shared, not copied
    EXPECT_EQ(input->calls.load(), 1);  // only its series start
}

TEST_F(CaptureSessionTest, SeriesAudioIsNoneWithoutConfiguredChannelsOrDeviceAudio) {
    struct Case {
        // The series gets the smaller of the two channel counts, 2 out of 16 in the last case, and
        // no audio format when either count is zero or the configured one is negative.
        int64_t configuredChannels;
        int64_t deviceChannels;
        std::optional<AudioFormat> audio;
        std::string logged;
    };
    const Case cases[] = {
        {0, 8, std::nullopt, "audio none"},
        {-1, 8, std::nullopt, "audio none"},
        {2, 0, std::nullopt, "audio none"},
        {2, 16, AudioFormat{48000, 2, 24}, "audio 2 ch · 48 kHz · 24-bit"},
    };
    // Runs on through the cases so that each new device continues in host time where the last one
    // ended.
    int64_t host = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        auto cam = std::make_shared<FakeDevice>(fakeInfo("Cam", CaptureManufacturer::usb, c.deviceChannels));
        session->start(cam, configuration(c.configuredChannels), RecordingCodec::h264Intra);
        settle();  // the device delivers only once the session became its delegate
        cam->deliver(makeFrame(hd1080(), host, hostAt(FrameRate(1, 25), host)));
        ++host;
        cam->flush();
        settle();
        auto series = session->series();
        ASSERT_TRUE(series);
        EXPECT_EQ(series->audio, c.audio);
        EXPECT_TRUE(log.contains(fmt::format("Series {} started: 1920 × 1080 p25 YCbCr 4:2:2 8-bit, {}, codec H.264 "
                                             "(all-intra)",
                                             series->id.toString().substr(0, 8), c.logged)));
        session->stop();
        settle();
    }
}

TEST_F(CaptureSessionTest, TheRateWindowCountsItsFirstPictureOnlyOnce) {
    start();
    // Delivered one at a time: a burst of more than 8 would meet the back-pressure limit.
    for (int i = 0; i <= 25; ++i) deliver(i, i), settle();  // 26 pictures over exactly 1 s
    // The first window closes when the picture at 1 s arrives and includes the pictures at both
    // ends, 0 and 25, hence 26 in one second.
    EXPECT_DOUBLE_EQ(session->statistics().measuredFPS, 26.0);
    for (int i = 26; i <= 50; ++i) deliver(i, i), settle();  // the next 25 over the next second
    // Picture 25 closed the first window and is not counted again, so pictures 26 to 50 give 25.
    EXPECT_DOUBLE_EQ(session->statistics().measuredFPS, 25.0);
    deliver(51, 51);
    settle();
    EXPECT_DOUBLE_EQ(session->statistics().measuredFPS, 25.0);  // kept until a window closes
}

TEST(CaptureSessionLifetime, ADeviceDeliveringWhileItsSessionIsReleasedNeverReachesAFreedSession) {
    // The release races with the driver thread, so it is repeated to let it fall at different
    // points of a delivery.
    for (int round = 0; round < 20; ++round) {
        auto device = std::make_shared<FakeDevice>(fakeInfo("Cam A"));
        auto session = CaptureSession::create();
        auto sink = std::make_shared<FakeSink>();
        auto connection = session->connect(sink);
        session->start(device, configuration(), RecordingCodec::proRes422);
        std::atomic<bool> stop{false};
        std::atomic<int64_t> delivered{0};
        // A driver thread of its own that keeps delivering, as a card's capture thread does.
        std::thread driver([&] {
            for (int64_t i = 0; !stop; ++i) {
                // The local pointer keeps the session alive for the length of the call, even if
                // the owner lets go in the middle of it.
                if (auto d = device->delegate()) d->didReceiveFrame(*device, makeFrame(hd1080(), i, hostAt(FrameRate(1, 25), i)));
                delivered = i;
            }
        });
        ASSERT_TRUE(waitFor([&] { return !sink->frames().empty(); }));
        // Watches the session without keeping it alive, so expiry shows that neither the device
        // nor pending work still holds it.
        std::weak_ptr<CaptureSession> watch = session;
        session.reset();  // the owner lets go while the driver is mid-delivery
        ASSERT_TRUE(waitFor([&] { return watch.expired(); }));
        int64_t after = delivered;
        // The driver must get at least ten rounds further after the session is gone, so that
        // deliveries to a vanished delegate are really exercised.
        ASSERT_TRUE(waitFor([&] { return delivered > after + 10; }));  // still delivering, to nobody
        stop = true;
        driver.join();
        EXPECT_EQ(device->delegate(), nullptr);
    }
}

TEST_F(CaptureSessionTest, SynchronousCallsFromTheSessionsOwnQueueAreRefusedInsteadOfDeadlocking) {
    auto late = std::make_shared<FakeSink>("late");
    // Declared outside the callback so that the connection made inside it lasts beyond the first
    // picture.
    Connection lateConnection;
    std::promise<bool> refused;
    sink->onFrame = [&](const TimedFrame& frame) {
        // The callback runs again for the second picture, and setting the promise twice would
        // throw.
        if (frame.frameIndex != 0) return;
        lateConnection = session->connect(late);  // connecting needs no wait: it works here too
        // Handing into the switcher waits for the session's queue. Called on that queue it would
        // wait for itself, so it has to return false at once.
        refused.set_value(!session->adoptIntoSwitcher(
            std::make_shared<FakeSwitcherDevice>(fakeInfo("Switcher")), Uuid::random(), "Cam"));
    };
    start();
    deliver(0, 0);
    // The time limit makes a deadlock a failed assertion instead of an endless wait.
    ASSERT_EQ(refused.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    deliver(1, 1);
    settle();
    EXPECT_TRUE(log.contains("CaptureSession.adoptIntoSwitcher called on the capture queue itself; ignored"));
    // The late sink gets no start for the series already running, and the picture being handed out
    // when it connected does not reach it either.
    EXPECT_EQ(late->kinds(), std::vector<std::string>{"frame"});  // from the picture after it connected
}
