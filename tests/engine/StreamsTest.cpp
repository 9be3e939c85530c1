// The main stream and the extra destinations driven through the coordinator with fake
// services, their status in the model, and the alerts and log lines they raise.
#include <algorithm>

#include <gtest/gtest.h>

#include "CoordinatorFixture.h"
#include "FakeStreamingService.h"
#include "app/AppState.h"
#include "base/HostTime.h"
#include "capture/CaptureSession.h"
#include "capture/MockCaptureDevice.h"
#include "capture/MockCaptureProvider.h"
#include "mediaservice/MediaStatusFigures.h"
#include "streamservice/StreamAlerts.h"
#include "program/ProgramBus.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"
#include "recordingservice/RecordingService.h"
#include "streamservice/StreamsService.h"

namespace velmorant {
namespace {

using test::FakeStreamingService;
using Severity = OperatorAlert::Severity;

// Handed straight to the fake service by goLive(). The log and alert checks search for this exact
// text, so use the constant instead of retyping it.
constexpr const char* secretKey = "sk-live-7f3a9c1e";

// Complete enough to start once a key is given. The credential ID is derived from the name, so two
// presets in one test need different names to have separate keys.
StreamPreset rtmpPreset(const std::string& name) {
    StreamPreset preset;
    preset.name = name;
    preset.destination = StreamDestinationKind::customRTMP;
    preset.serverURL = "rtmp://127.0.0.1:1935/live";
    preset.credentialID = "key-" + name;
    // Written as the length of one frame, 1001/60000 s, which is 60000 / 1001 = 59.94 frames a
    // second. The GO LIVE log line is expected to show it as 1080p59.94.
    preset.frameRate = FrameRate{1001, 60000};
    return preset;
}

StreamPreset srtPreset(const std::string& name) {
    // Starts from the RTMP preset, so the frame rate and the "key-" credential ID are the same in
    // both kinds; only the destination kind and the address differ.
    StreamPreset preset = rtmpPreset(name);
    preset.destination = StreamDestinationKind::srt;
    preset.serverURL = "srt://127.0.0.1:9000";
    return preset;
}

// Drives a real coordinator whose clock and streaming services are fakes. Time moves only through
// advance(), status is published by tick(), and each started service can be looked up in the
// factory by its order of creation.
class StreamsTest : public test::CoordinatorFixture {
protected:
    void SetUp() override {
        // The clock and the service maker have to be in place before build() creates the
        // coordinator that works with them.
        clock = &hostClock;
        makeStreamService = factory.maker();
        build();
        // Runs what the construction queued, so a test begins with an empty queue and its own
        // drains run just its own work.
        executor.drain();
    }

    /// Installs `presets`, the first one as the main preset.
    void usePresets(std::vector<StreamPreset> list) {
        // The fixture keeps its own copy before the list is moved into the model. Tests that later
        // rename or delete a preset in the model can still use presets[i].id. The list must not be
        // empty, because front() is read below.
        presets = list;
        state->streamPresets.set(std::move(list));
        state->settings().selectedStreamPresetID.set(presets.front().id);
        // Called last, so that the coordinator sees the new list and the new selection together.
        coordinator->streamConfigurationChanged();
    }
    // Passes the key directly and stores nothing in the credentials. A test that needs a stored
    // key, as reconnecting after a failure does, has to store it itself.
    void goLive(bool keepProgram = true) { coordinator->goLiveOnStream(presets.front(), secretKey, keepProgram); }
    // Index 0 is the first service started in the test, whether main or extra. at() throws when
    // fewer were made. The returned pointer is one more owner, so ownership checks read
    // factory.made[i].use_count() instead.
    std::shared_ptr<FakeStreamingService> made(size_t index) const { return factory.made.at(index); }
    std::vector<OperatorAlert> alerts() const { return state->alertsModel.alerts(); }
    std::vector<std::string> titles() const {
        std::vector<std::string> list;
        for (const OperatorAlert& alert : alerts()) list.push_back(alert.title);
        return list;
    }
    // Compares whole titles, so a title that merely contains the text is not counted.
    size_t count(const std::string& title) const {
        const std::vector<std::string> list = titles();
        return size_t(std::count(list.begin(), list.end(), title));
    }
    /// Reports `state` from the service's thread and runs the main-thread hop.
    void report(FakeStreamingService& service, const StreamState& state) {
        service.report(state);
        executor.drain();
    }
    // The host clock counts nanoseconds: advance(0.25) adds 250,000,000. The five-second test
    // relies on 4.9 s and 0.1 s adding up to exactly 5,000,000,000.
    void advance(double seconds) { hostClock.advance(int64_t(seconds * 1e9)); }
    // One status tick. It does not move the clock, so two ticks without an advance() between them
    // happen at the same instant.
    void tick() {
        coordinator->publishStatus();
        executor.drain();
    }
    // Counts how often the fake recorded a call of this name, such as "start", "stop" or
    // "reconnect".
    static size_t callCount(const FakeStreamingService& service, const std::string& call) {
        const std::vector<std::string> calls = service.calls();
        return size_t(std::count(calls.begin(), calls.end(), call));
    }

    TestHostClock hostClock;
    test::FakeStreamFactory factory;
    std::vector<StreamPreset> presets;
};

// ---- Go Live.

TEST_F(StreamsTest, PresetsComeFromThePresetsFolderAndOutliveTheCoordinator) {
    // A first launch lists the built-in presets and selects the first.
    const std::vector<StreamPreset> launched = state->streamPresets();
    ASSERT_FALSE(launched.empty());
    EXPECT_EQ(state->settings().selectedStreamPresetID(), launched.front().id);

    // Saving a preset goes through the model to the coordinator, so the model needs it as its
    // services here. It is detached again below, before the coordinator is destroyed.
    state->services.set(coordinator);
    const StreamPreset own = rtmpPreset("Chapel");
    state->savePreset(own);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "presets" / StreamPresetStore::fileName));
    state->services.set(nullptr);

    // The next launch reads what was saved.
    coordinator.reset();
    // Emptied so that the list checked below can come only from the new coordinator and not from
    // what the model still held.
    state->streamPresets.set({});
    executor.drain();
    build();
    executor.drain();
    const std::vector<StreamPreset> relaunched = state->streamPresets();
    // One more than at first launch: the saved preset joins the built-in ones instead of replacing
    // them.
    EXPECT_EQ(relaunched.size(), launched.size() + 1);
    EXPECT_TRUE(std::any_of(relaunched.begin(), relaunched.end(),
                            [&](const StreamPreset& preset) { return preset.id == own.id && preset.name == "Chapel"; }));
}

TEST_F(StreamsTest, APresetsFileThatCannotBeReadRaisesAnAlertAndIsNotSavedOver) {
    // The coordinator made in SetUp has already read the folder. It has to go before the file is
    // tampered with, so that the next build() meets the unreadable one.
    coordinator.reset();
    executor.drain();
    const auto file = folder.path() / "presets" / StreamPresetStore::fileName;
    std::filesystem::remove_all(file);
    // A folder in the file's place makes reading fail with "Is a directory". Its child keeps it
    // from being empty, so the check at the end can tell whether anything replaced or cleared it.
    std::filesystem::create_directories(file / "inside");
    test::LogCapture log;
    build();
    EXPECT_EQ(state->streamPresets(), StreamPreset::builtIn());
    const auto alerts = state->alertsModel.alerts();
    const auto alert = std::find_if(alerts.begin(), alerts.end(),
                                    [](const OperatorAlert& a) { return a.title == "Stream presets could not be read"; });
    // Stops the test when the alert is missing, since the lines below dereference the iterator.
    ASSERT_NE(alert, alerts.end());
    EXPECT_EQ(alert->severity, OperatorAlert::Severity::warning);
    EXPECT_EQ(alert->detail, "stream-presets.json cannot be read: Is a directory. The built-in presets are used, and "
                             "preset changes are not saved over the file.");
    EXPECT_TRUE(log.contains("Alert: Stream presets could not be read \u2014 " + alert->detail));
    EXPECT_TRUE(log.contains("Stream presets could not be read (stream-presets.json cannot be read: Is a directory); "
                             "the file is left as it is, using the built-in presets, and preset changes are not saved"));

    state->services.set(coordinator);
    // A save after the failed read must leave the disk alone; otherwise the built-in list plus
    // this preset would take the place of whatever the user had there.
    state->savePreset(rtmpPreset("Chapel"));
    state->services.set(nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
    EXPECT_TRUE(log.contains("Cannot save stream presets: stream-presets.json could not be read and is not replaced"));
}

TEST_F(StreamsTest, GoLiveWhileTheStreamRunsChangesNothing) {
    usePresets({rtmpPreset("Main"), srtPreset("Relay")});
    // Makes goLive() start Relay as well, so the loop covers a second press with both a main
    // stream and an extra running.
    state->settings().alsoStreamToPresetIDs.set({presets[1].id});
    goLive();
    ASSERT_EQ(factory.made.size(), 2u);  // the main stream and the extra destination
    for (const StreamState& running : {StreamState::connecting(), StreamState::waiting(9000),
                                       StreamState::reconnecting(2), StreamState::live({})}) {
        SCOPED_TRACE(running.label());
        made(0)->setState(running);
        made(1)->setState(running);
        // Opened after the first goLive(), so its GO LIVE line is not captured and a line found
        // here could come only from the repeated call.
        test::LogCapture log;
        goLive();
        EXPECT_EQ(factory.made.size(), 2u);
        EXPECT_FALSE(log.contains(StreamAlerts::goLiveLine(presets[0])));
        // The running service is neither replaced nor stopped in any of the four states, including
        // while it is still connecting or waiting.
        EXPECT_EQ(callCount(*made(0), "stop"), 0u);
    }
}

TEST_F(StreamsTest, GoLiveAfterAFailureStopsAndLetsGoOfTheFailedServiceFirst) {
    usePresets({rtmpPreset("Main")});
    goLive();
    // A failed service stays in place until the next Go Live or reconnect, which is why the stop
    // is counted only after the second goLive().
    report(*made(0), StreamState::failed("Connection timed out"));
    goLive();
    // Asserted, not expected, because made(1) below would throw without a second service.
    ASSERT_EQ(factory.made.size(), 2u);
    EXPECT_EQ(callCount(*made(0), "stop"), 1u);
    // Neither the clock nor the coordinator holds the failed service any more.
    EXPECT_EQ(factory.made[0].use_count(), 1);
    EXPECT_EQ(coordinator->streams().mainService(), made(1).get());
    // The whole call list is compared, so a stray stop or reconnect on the fresh service would
    // fail here too.
    EXPECT_EQ(made(1)->calls(), std::vector<std::string>{"start"});
}

TEST_F(StreamsTest, GoLiveLogsTheDestinationAndNeverTheKey) {
    usePresets({rtmpPreset("Main"), srtPreset("Relay")});
    // Stored so that reconnectStream() further down finds a key after the failure and really
    // starts again; that puts the restart's log lines under the check as well.
    credentials->store(secretKey, presets[0].credentialID);
    // The main preset is listed among the extras on purpose. With two presets the count below must
    // be two services, not three.
    state->settings().alsoStreamToPresetIDs.set({presets[0].id, presets[1].id});
    test::LogCapture log;
    goLive();
    // The key does reach the service, so its absence from the log is not because it was lost on
    // the way.
    EXPECT_EQ(made(0)->key(), secretKey);
    EXPECT_TRUE(log.contains("GO LIVE: Custom RTMP 1080p59.94 6.0 Mbps (network)"));
    EXPECT_TRUE(log.contains("Also streaming to Relay (SRT)"));
    // The main preset is not streamed twice.
    EXPECT_EQ(factory.made.size(), 2u);
    report(*made(0), StreamState::reconnecting(1));
    report(*made(0), StreamState::failed("Destination refused the stream 3 times: " + std::string(secretKey).substr(0, 3)));
    coordinator->reconnectStream();
    executor.drain();
    coordinator->endStream();
    // Scanned after going live, losing the connection, failing, reconnecting and ending, so the
    // messages of all these steps are covered.
    for (const std::string& message : log.messages()) EXPECT_EQ(message.find(secretKey), std::string::npos) << message;
    for (const OperatorAlert& alert : alerts()) {
        EXPECT_EQ(alert.title.find(secretKey), std::string::npos);
        EXPECT_EQ(alert.detail.find(secretKey), std::string::npos);
    }
}

TEST_F(StreamsTest, GoLivePreparesProgramUnlessKeptAsItIs) {
    usePresets({rtmpPreset("Main")});
    ProgramBus& bus = *coordinator->programBus();
    // Program is moved off live and the replay mode is set by hand, so that both have something to
    // lose when the stream starts.
    coordinator->setProgramSource(ProgramSource::media, TransitionStyle::cut());
    executor.drain();
    ASSERT_EQ(bus.current(), ProgramSource::media);
    state->replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::replay; });

    // Keeping Program leaves both the bus source and the replay mode alone.
    goLive(true);
    executor.drain();
    EXPECT_EQ(bus.current(), ProgramSource::media);
    EXPECT_EQ(state->replay().mode, ProgramMode::replay);

    // Go Live is ignored while the stream runs, so the service is put offline first; otherwise the
    // second call would do nothing.
    made(0)->setState(StreamState::offline());
    // The delay is on but there is no delay engine: Program goes live.
    state->settings().programDelayEnabled.set(true);
    // Without keeping Program, the bus returns to the live source and replay mode ends.
    goLive(false);
    executor.drain();
    EXPECT_EQ(bus.current(), ProgramSource::live);
    EXPECT_EQ(state->replay().mode, ProgramMode::live);
}

// ---- The states the main service reports.

TEST_F(StreamsTest, MainStreamStatesReachTheModelWithOneAlertPerOutage) {
    usePresets({rtmpPreset("Main")});
    goLive();
    // A plain reference is enough: the factory holds the service for the whole test.
    FakeStreamingService& service = *made(0);
    report(service, StreamState::connecting());
    report(service, StreamState::live({}));
    EXPECT_EQ(state->stream().state.kind, StreamState::Kind::live);
    EXPECT_TRUE(alerts().empty());
    // Attempts 1 to 3 belong to one outage and raise a single alert, not one for each attempt.
    for (int attempt = 1; attempt <= 3; ++attempt) report(service, StreamState::reconnecting(attempt));
    EXPECT_EQ(count("Stream connection lost"), 1u);
    report(service, StreamState::live({}));
    EXPECT_EQ(count("Stream reconnected"), 1u);
    report(service, StreamState::reconnecting(1));
    EXPECT_EQ(count("Stream connection lost"), 1u);  // the same alert again replaces the first
    // The model follows each report even when no further alert appears, so it shows the new outage
    // at attempt 1.
    EXPECT_EQ(state->stream().state, StreamState::reconnecting(1));
}

TEST_F(StreamsTest, ReportsOfAReplacedOrStoppedServiceChangeNothing) {
    usePresets({rtmpPreset("Main")});
    goLive();
    // Kept by the test so that it can still report after the coordinator has let go of it.
    std::shared_ptr<FakeStreamingService> old = made(0);
    report(*old, StreamState::failed("Connection timed out"));
    goLive();
    // The current service is left in an outage. A late "offline" or "failed" from the old one
    // would then visibly change the state or add an alert.
    report(*made(1), StreamState::reconnecting(1));
    const std::vector<OperatorAlert> before = alerts();
    // The old service's late reports: none reaches the model or the alerts.
    old->report(StreamState::offline());
    old->report(StreamState::failed("Connection refused"));
    executor.drain();
    EXPECT_EQ(state->stream().state, StreamState::reconnecting(1));
    EXPECT_EQ(alerts(), before);
    // And the recovery of the current one is still told.
    report(*made(1), StreamState::live({}));
    // The reconnected alert depends on the outage still being remembered, so this also shows that
    // the late reports did not wipe that memory.
    EXPECT_EQ(count("Stream reconnected"), 1u);

    coordinator->endStream();
    const std::vector<OperatorAlert> ended = alerts();
    // The same rule after End Stream: the service is no longer current, so its failure may not
    // turn the offline state into an error.
    made(1)->report(StreamState::failed("Connection reset"));
    executor.drain();
    EXPECT_EQ(state->stream().state, StreamState::offline());
    EXPECT_EQ(alerts(), ended);
}

// ---- Reconnect.

TEST_F(StreamsTest, ReconnectAfterAFailureStartsAFreshServiceOnlyWithAKey) {
    usePresets({rtmpPreset("Main"), srtPreset("Relay")});
    goLive();
    report(*made(0), StreamState::failed("Connection timed out"));
    // No key stored for an RTMP preset: nothing at all.
    coordinator->reconnectStream();
    // Without a key the failed service is not even stopped. The key is looked up before anything
    // is torn down.
    EXPECT_EQ(factory.made.size(), 1u);
    EXPECT_EQ(callCount(*made(0), "stop"), 0u);

    // Differs from the key used to go live, which shows that a reconnect after a failure reads the
    // stored key and does not reuse the earlier one.
    credentials->store("other-key", presets[0].credentialID);
    coordinator->reconnectStream();
    ASSERT_EQ(factory.made.size(), 2u);
    EXPECT_EQ(callCount(*made(0), "stop"), 1u);
    EXPECT_EQ(factory.made[0].use_count(), 1);
    EXPECT_EQ(made(1)->key(), "other-key");

    // In any other state the service reconnects by itself.
    made(1)->setState(StreamState::live({}));
    coordinator->reconnectStream();
    // The existing service gets the call and no new one is made, so a live stream keeps its
    // service.
    EXPECT_EQ(callCount(*made(1), "reconnect"), 1u);
    EXPECT_EQ(factory.made.size(), 2u);

    // An SRT preset without a key streams unencrypted.
    coordinator->endStream();
    // Started without a stored key. made(2) is this first SRT service and made(3) its replacement,
    // which gives the four services counted below.
    coordinator->goLiveOnStream(presets[1], "", true);
    report(*made(2), StreamState::failed("Connection timed out"));
    coordinator->reconnectStream();
    ASSERT_EQ(factory.made.size(), 4u);
    EXPECT_EQ(made(3)->key(), "");
}

// ---- End Stream.

TEST_F(StreamsTest, EndStreamWithOnlyExtrasStopsThemAndNothingElse) {
    usePresets({rtmpPreset("Main"), srtPreset("Relay")});
    coordinator->startExtraStream(presets[1].id);
    // The extra is the only service, so it has index 0 here although no main stream exists.
    ASSERT_EQ(factory.made.size(), 1u);
    test::LogCapture log;
    coordinator->endStream();
    EXPECT_EQ(callCount(*made(0), "stop"), 1u);
    EXPECT_TRUE(log.contains("Stopped streaming to Relay"));
    // That line belongs to the main stream, which never ran; the extra is reported with its own
    // line above.
    EXPECT_FALSE(log.contains("END STREAM"));
    EXPECT_TRUE(coordinator->streams().extraServices().empty());
}

TEST_F(StreamsTest, EndStreamResetsTheStatusAndTheClock) {
    usePresets({rtmpPreset("Main")});
    goLive();
    report(*made(0), StreamState::live({}));
    StreamHealth health;
    health.quality = StreamConnectionQuality::good;
    health.measuredBitrate = 6e6;
    // The health, the live state and the elapsed time must be non-default before the end, or the
    // reset checks below would pass without any reset.
    made(0)->setHealth(health);
    made(0)->setState(StreamState::live({}));
    tick();
    advance(3);
    tick();
    // The first tick sees the stream live and the second comes 3 s later. The limit of 2.9 leaves
    // a little room instead of asking for exactly 3.
    ASSERT_GT(state->clocks.streamElapsedSeconds(), 2.9);
    // An empty post-show playlist plays nothing.
    state->settings().autoStartPostShow.set(true);
    test::LogCapture log;
    coordinator->endStream();
    EXPECT_TRUE(log.contains("END STREAM"));
    EXPECT_EQ(callCount(*made(0), "stop"), 1u);
    EXPECT_EQ(coordinator->streams().mainService(), nullptr);
    EXPECT_EQ(state->stream().state, StreamState::offline());
    EXPECT_EQ(state->stream().durationSeconds, 0);
    EXPECT_EQ(state->streamHealth(), StreamHealth{});
    EXPECT_EQ(state->clocks.streamElapsedSeconds(), 0);
    // The post-show setting is on but has nothing to play, so Program must not be left on the
    // media source.
    EXPECT_EQ(state->program().source, ProgramSource::live);
}

TEST_F(StreamsTest, EndStreamStopsTheRecordingOnlyWhenSetAndQuittingNever) {
    const std::shared_ptr<MockCaptureDevice> pattern = state->mockProvider->patternDevice();
    const CaptureDeviceID patternID = pattern->info().id;
    state->settings().selectedDeviceID.set(patternID);
    // A stopped recording hands its inputs to the monitor and says so; quitting stops them without that.
    state->settings().monitorInputsWhenIdle.set(true);
    state->syncEngineInputFromSettings();
    usePresets({rtmpPreset("Main")});
    // One row for each way out. The quit row shows that the setting does not count when the whole
    // coordinator shuts down.
    struct Case {
        const char* name;
        bool stopRecordingAfterStream, quit, stopsRecording;
    };
    const Case cases[] = {
        {"End Stream with the setting on", true, false, true},
        {"End Stream with the setting off", false, false, false},
        {"quit with the setting on", true, true, false},  // last: the coordinator is done after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->settings().stopRecordingAfterStream.set(c.stopRecordingAfterStream);
        // Each round records afresh, because the round before has ended its recording one way or
        // the other.
        coordinator->startCapture(patternID, state->settings().captureConfiguration());
        // Waits for the capturing state and for the session's series, so that the stream ends over
        // a recording that is really under way.
        ASSERT_TRUE(drainUntil([&] {
            return state->engine().captureState == CaptureState::capturing() && coordinator->recording().session()->series();
        }));
        goLive();
        // Every round starts another service, so the newest is taken instead of a fixed index.
        report(*factory.made.back(), StreamState::live({}));

        test::LogCapture log;
        if (c.quit) {
            // Shutdown finishes later and reports through the callback. The counter, not a flag,
            // is compared with 1 when the wait ends.
            int completions = 0;
            coordinator->shutdown([&] { ++completions; });
            ASSERT_TRUE(drainUntil([&] { return completions == 1; }));
        } else {
            coordinator->endStream();
        }
        EXPECT_TRUE(log.contains("END STREAM"));
        // In the quit round the recording does end, but without the handover to the monitor, so
        // this line must be missing.
        EXPECT_EQ(log.contains("Recording stopped; the inputs keep running"), c.stopsRecording);
        // The coordinator has been shut down in this round, so its recording is not asked about
        // any further.
        if (c.quit) continue;
        EXPECT_EQ(coordinator->recording().idleSessionRunning(), c.stopsRecording);
        if (c.stopsRecording) {
            // The stop takes effect some time after endStream() returns, so it is awaited. The
            // other branch expects capturing to go on and stops it by hand for the next round.
            EXPECT_TRUE(drainUntil([&] { return state->engine().captureState != CaptureState::capturing(); }));
        } else {
            EXPECT_EQ(state->engine().captureState, CaptureState::capturing());
            coordinator->stopCapture();
        }
        executor.drain();
    }
}

// ---- Extra destinations.

TEST_F(StreamsTest, ExtraDestinationsStartOnlyWhenSetUp) {
    // Has a valid kind but an address that cannot be parsed, which separates a bad address from a
    // missing key.
    StreamPreset broken = rtmpPreset("Broken");
    broken.serverURL = "not a url";
    usePresets({rtmpPreset("Main"), rtmpPreset("Backup"), srtPreset("Relay"), broken});
    coordinator->startExtraStream(Uuid::random());  // names no preset: silent
    coordinator->startExtraStream(presets[1].id);   // RTMP without a key
    coordinator->startExtraStream(presets[3].id);   // invalid address
    EXPECT_TRUE(factory.made.empty());
    // Exactly two alerts in the order of the calls, so the unknown ID in the first call raised
    // nothing.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Backup is not set up", "Broken is not set up"}));
    EXPECT_EQ(alerts().front().detail,
              "Choose it as the preset in Stream, enter its server and stream key, then start it.");

    coordinator->startExtraStream(presets[2].id);  // SRT without a key: unencrypted
    ASSERT_EQ(factory.made.size(), 1u);
    EXPECT_EQ(made(0)->key(), "");
    // From here the same preset is started twice more. While connecting, the call is ignored;
    // after a failure it stops the old service, releases it and makes a second one.
    made(0)->setState(StreamState::connecting());
    coordinator->startExtraStream(presets[2].id);  // runs already
    EXPECT_EQ(factory.made.size(), 1u);
    made(0)->setState(StreamState::failed("Connection refused"));
    coordinator->startExtraStream(presets[2].id);
    EXPECT_EQ(factory.made.size(), 2u);
    EXPECT_EQ(callCount(*made(0), "stop"), 1u);
    EXPECT_EQ(factory.made[0].use_count(), 1);
}

TEST_F(StreamsTest, ExtraDestinationStatesRaiseAlertsUnderTheirStartName) {
    usePresets({rtmpPreset("Main"), srtPreset("Relay")});
    coordinator->startExtraStream(presets[1].id);
    FakeStreamingService& service = *made(0);
    // Renamed while it runs: the alerts keep the name it started with.
    state->streamPresets.mutate([](std::vector<StreamPreset>& list) { list[1].name = "Renamed"; });
    // As with the main stream, three attempts in one outage raise one alert; the title list below
    // would otherwise hold more entries.
    for (int attempt = 1; attempt <= 3; ++attempt) report(service, StreamState::reconnecting(attempt));
    report(service, StreamState::live({}));
    report(service, StreamState::failed("Peer closed the connection"));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Relay lost its connection", "Relay reconnected", "Relay stream error"}));
    EXPECT_EQ(alerts().back().detail, "Peer closed the connection");
    EXPECT_EQ(alerts().back().severity, Severity::critical);

    // Deleted, then stopped: a late report raises nothing and leaves no row state behind.
    state->streamPresets.mutate([](std::vector<StreamPreset>& list) { list.pop_back(); });
    test::LogCapture log;
    coordinator->stopExtraStream(presets[1].id);
    // The name for this line is looked up when the stream is stopped, and the preset is gone by
    // then, so the general wording is used.
    EXPECT_TRUE(log.contains("Stopped streaming to a destination"));
    const std::vector<OperatorAlert> before = alerts();
    // The factory still owns the stopped service, so the reference is valid and the late report
    // can be made.
    service.report(StreamState::failed("Connection reset"));
    executor.drain();
    EXPECT_EQ(alerts(), before);
    EXPECT_TRUE(state->extraStreams().empty());
}

TEST_F(StreamsTest, ExtraStreamRowsLeaveOutTheMainPresetUnlessItRunsAsAnExtra) {
    usePresets({rtmpPreset("Main"), rtmpPreset("Backup"), srtPreset("Relay")});
    credentials->store(secretKey, presets[1].credentialID);
    state->settings().alsoStreamToPresetIDs.set({presets[2].id});
    // Storing a key or changing the settings does not by itself promise new rows; this call
    // rebuilds them before they are read.
    coordinator->streamConfigurationChanged();
    std::vector<ExtraStreamStatus> rows = state->extraStreams();
    // Three presets less the main one. The rows keep the order of the preset list.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Backup");
    EXPECT_TRUE(rows[0].isConfigured);
    EXPECT_FALSE(rows[0].isIncluded);
    EXPECT_EQ(rows[1].name, "Relay");
    EXPECT_TRUE(rows[1].isConfigured);  // SRT without a key
    EXPECT_TRUE(rows[1].isIncluded);

    // Backup is RTMP and counts as set up only while its key is stored, unlike Relay, which needs
    // none.
    credentials->remove(presets[1].credentialID);
    coordinator->streamConfigurationChanged();
    EXPECT_FALSE(state->extraStreams()[0].isConfigured);

    // The main preset gets a row only while an extra service runs for it.
    credentials->store(secretKey, presets[0].credentialID);
    // Backup is selected for a moment so that Main can be started as an extra. Selecting Main
    // again then gives a main preset that also has an extra service.
    state->settings().selectedStreamPresetID.set(presets[1].id);
    coordinator->startExtraStream(presets[0].id);
    state->settings().selectedStreamPresetID.set(presets[0].id);
    made(0)->setState(StreamState::live({}));
    coordinator->streamConfigurationChanged();
    rows = state->extraStreams();
    ASSERT_EQ(rows.size(), 3u);
    // The row for Main takes its place from the preset list, so it comes first although it was
    // started last.
    EXPECT_EQ(rows[0].name, "Main");
    EXPECT_EQ(rows[0].state.kind, StreamState::Kind::live);
}

// ---- The status tick.

TEST_F(StreamsTest, ASteadyLiveStreamIsNotRewrittenWhileItsTimeGrows) {
    usePresets({rtmpPreset("Main")});
    goLive();
    StreamHealth health;
    health.quality = StreamConnectionQuality::excellent;
    health.targetBitrate = 6.16e6;
    health.measuredBitrate = 6.1e6;
    made(0)->setHealth(health);
    report(*made(0), StreamState::live({}));
    // This tick writes the first live figures to the model. The counters are connected after it,
    // so they see only later writes.
    tick();
    int streamWrites = 0, healthWrites = 0;
    Connection a = state->stream.connect([&](const StreamStatus&) { ++streamWrites; });
    Connection b = state->streamHealth.connect([&](const StreamHealth&) { ++healthWrites; });
    double last = state->clocks.streamElapsedSeconds();
    // Five ticks 0.05 s apart. The elapsed time has a value of its own in the clocks, so it can
    // grow at each tick without a write to the stream status.
    for (int i = 0; i < 5; ++i) {
        advance(0.05);
        tick();
        EXPECT_GT(state->clocks.streamElapsedSeconds(), last);
        last = state->clocks.streamElapsedSeconds();
    }
    EXPECT_EQ(streamWrites, 0);
    EXPECT_EQ(healthWrites, 0);

    // The measured bitrate alone waits for the throttle; a new warning shows at once.
    health.measuredBitrate = 5.9e6;
    made(0)->setHealth(health);
    tick();
    // No time has passed since the last tick, so the changed bitrate is held back; after another
    // 0.25 s it is written once.
    EXPECT_EQ(healthWrites, 0);
    advance(0.25);
    tick();
    EXPECT_EQ(healthWrites, 1);
    health.warnings = {StreamWarning::network};
    made(0)->setHealth(health);
    // Again without an advance: a changed warning list skips the wait that a changed bitrate has
    // to sit out.
    tick();
    EXPECT_EQ(healthWrites, 2);
    EXPECT_EQ(state->stream().health.warnings, health.warnings);
}

TEST_F(StreamsTest, AWarningIsToldOnceItHasLastedFiveSeconds) {
    usePresets({rtmpPreset("Main")});
    goLive();
    report(*made(0), StreamState::live({}));
    StreamHealth health;
    health.quality = StreamConnectionQuality::poor;
    // Two warnings at once, of which only the network one leads to an alert.
    health.warnings = {StreamWarning::network, StreamWarning::connection};
    made(0)->setHealth(health);
    test::LogCapture log;
    // The five seconds count from the tick that first sees the warning, here at 0 s. At 4.9 s
    // there is no alert yet, and at 5.0 s there is one.
    tick();
    advance(4.9);
    tick();
    EXPECT_EQ(count("Stream: the connection is struggling"), 0u);
    advance(0.1);
    tick();
    EXPECT_EQ(count("Stream: the connection is struggling"), 1u);
    EXPECT_TRUE(log.contains("Stream warning has lasted 5 s: NETWORK UNSTABLE"));
    EXPECT_EQ(alerts().size(), 1u);  // the connection warning raises nothing

    // Gone and back: told again after another five seconds.
    state->alertsModel.alerts.set({});
    made(0)->setHealth(StreamHealth{});
    advance(0.05);
    // A tick has to see the healthy state, or the warning would look as if it had never gone away.
    tick();
    made(0)->setHealth(health);
    advance(0.05);
    // Seen again at 5.10 s, so the new wait runs from there: silent at 10.00 s, told at 10.10 s. A
    // timer that was not restarted would raise the alert already at this tick.
    tick();
    advance(4.9);
    tick();
    EXPECT_TRUE(alerts().empty());
    advance(0.1);
    tick();
    EXPECT_EQ(count("Stream: the connection is struggling"), 1u);
}

TEST_F(StreamsTest, EncoderRestartsBetweenTwoTicksRaiseOneAlert) {
    usePresets({rtmpPreset("Main")});
    goLive();
    report(*made(0), StreamState::live({}));
    StreamHealth health;
    // The service reports a running total. It goes from 0 to 2 between ticks and raises one alert,
    // not two; the second tick finds the total unchanged.
    health.encoderRestarts = 2;
    made(0)->setHealth(health);
    tick();
    tick();
    EXPECT_EQ(count("Stream encoder restarted"), 1u);
    EXPECT_EQ(alerts().back().detail,
              "The stream's video encoder stopped working and was started again. Viewers lost the picture for a "
              "moment.");
}

TEST_F(StreamsTest, TheBusTakesTheProgramTransitionSettingWhenItDiffers) {
    ProgramBus& bus = *coordinator->programBus();
    state->settings().programTransition.set(TransitionStyle::dissolve(0.5));
    // The tick carries the setting over to the bus and from there into the model's Program status.
    // Nothing else is called after the setting changes.
    tick();
    EXPECT_EQ(bus.defaultTransition(), TransitionStyle::dissolve(0.5));
    EXPECT_EQ(state->program().transition, TransitionStyle::dissolve(0.5));
    state->settings().programTransition.set(TransitionStyle::cut());
    tick();
    EXPECT_EQ(bus.defaultTransition(), TransitionStyle::cut());
}

// Checks the pure function that works out the media figures from the playlist and the player's
// place in it, without a coordinator.
TEST(MediaStatusFigures, FollowThePlaylistAndItsPlace) {
    MediaPlaylist playlist;
    playlist.name = "Holding";
    // Valid indexes are 0 to 2. Only item 1 loops by itself, which the fourth row depends on.
    playlist.items.resize(3);
    playlist.items[1].loop = true;
    playlist.endAction = PlaylistEndAction::holdLastFrame;
    struct Case {
        int index;
        bool loopAll, autoAdvance;
        bool hasNext, advances, loops;
    };
    // At index 2 a next item exists only if the whole list loops. At index 1 there is one, but the
    // looping item keeps it from advancing. Index 7 is outside the list and gives nothing, while
    // -1 means no item yet, so the first is still to come.
    const Case cases[] = {
        {2, false, true, false, false, false},  // the last item, no looping
        {2, true, true, true, true, false},
        {2, true, false, true, false, false},
        {1, false, true, true, false, true},  // the item loops
        {7, false, true, false, false, false},
        {-1, false, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        playlist.loopAll = c.loopAll;
        playlist.autoAdvance = c.autoAdvance;
        MediaPlayerStatus player;
        player.itemIndex = c.index;
        const MediaStatus media = mediaStatusFigures({}, player, PlaylistKind::holding, &playlist);
        EXPECT_EQ(media.playlistName, "Holding");
        EXPECT_EQ(media.itemCount, 3);
        EXPECT_EQ(media.hasNextItem, c.hasNext);
        EXPECT_EQ(media.autoAdvances, c.advances);
        EXPECT_EQ(media.itemLoops, c.loops);
    }
    MediaStatus previous = mediaStatusFigures({}, {}, PlaylistKind::holding, &playlist);
    // Set to something else so that the check below can tell a carried-over end action from a
    // fresh one.
    previous.endAction = PlaylistEndAction::backToDelay;
    // With no playlist to look at, the name and the count are kept from the previous status, while
    // the end action and the three flags are not.
    const MediaStatus lost = mediaStatusFigures(previous, {}, std::nullopt, nullptr);
    EXPECT_EQ(lost.playlistName, "Holding");
    EXPECT_EQ(lost.itemCount, 3);
    EXPECT_EQ(lost.endAction, PlaylistEndAction::holdLastFrame);
    EXPECT_FALSE(lost.hasNextItem || lost.autoAdvances || lost.itemLoops);
}

}  // namespace
}  // namespace velmorant
