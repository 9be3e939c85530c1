/*
 * Feeds hand-made snapshots, alerts and tick readings to the app's domain states and alert list,
 * and checks what they hold afterwards. The tests of following go through a local signal and a
 * Connection, so they cover the wiring as well as the result; the others call the model's
 * functions directly. In the tick tests a reading goes into take together with a ClocksSnapshot
 * that take fills in, and both the state and the clocks are then compared. Expectations are read
 * straight after each call, so delivery has to be synchronous. Table-driven tests build a fresh
 * model for each case, so no case depends on an earlier one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "app/AlertsModel.h"
#include "app/FollowSnapshots.h"
#include "app/ListingsState.h"
#include "app/OutputsState.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/RecordingTick.h"
#include "app/ReplayState.h"
#include "app/StatusPublication.h"
#include "base/Connection.h"
#include "clipservice/RecordingsAndClipsSnapshot.h"
#include "delaychannel/DelayChannelSnapshot.h"
#include "outputservice/OutputsSnapshot.h"
#include "capture/RecordingSeries.h"
#include "overlayservice/OverlaySnapshot.h"
#include "recording/ArchiveStatus.h"
#include "recordingservice/RecordingSnapshot.h"
#include "replayservice/ReplayTransportSnapshot.h"
#include "streamservice/StreamsSnapshot.h"
#include "switcherservice/SwitcherAlert.h"

namespace velmorant {
namespace {

// Publishes snapshots of one type the way a service does, on the calling (main) thread.
template <class Snapshot>
struct Publisher {
    // Listeners get a shared pointer to a const snapshot, so one that keeps it shares the object
    // and cannot change it for the others.
    Signal<const std::shared_ptr<const Snapshot>&> snapshots;

    // followSnapshots is handed a Publisher as its service, so this name and signature have to fit
    // what it calls. The caller must hold the returned Connection, because following lasts only as
    // long as it does.
    [[nodiscard]] Connection connectSnapshot(std::function<void(const std::shared_ptr<const Snapshot>&)> listener) {
        return snapshots.connect(std::move(listener));
    }
    // Wraps the value in a new shared object for each call, so a snapshot published earlier is
    // never altered by a later one.
    void publish(Snapshot snapshot) { snapshots.emit(std::make_shared<const Snapshot>(std::move(snapshot))); }
};

// The domain states that follow a service, held together as the model holds them.
struct Model : OutputsState, ProgramState, ListingsState {};

// One publisher for each domain state under test, kept together so that every case in the table
// can share the same function signatures.
struct Publishers {
    Publisher<OutputsSnapshot> outputs;
    Publisher<OverlaySnapshot> overlays;
    Publisher<RecordingsAndClipsSnapshot> lists;
};

// Every name and count is derived from n, so two numbers never give equal snapshots: 2 gives "Card
// 2", "Program 2", two receivers and "device-2". Both states are running for any n, which a
// freshly built model does not show.
OutputsSnapshot outputsNumbered(int n) {
    OutputsSnapshot outputs;
    outputs.hardware.state = HardwareProgramOutputStatus::State::running;
    outputs.hardware.deviceName = "Card " + std::to_string(n);
    outputs.ndi.state = NDIProgramOutput::Status::State::running;
    outputs.ndi.sourceName = "Program " + std::to_string(n);
    outputs.ndi.receivers = n;
    outputs.devices = {HardwareOutputDevice{"device-" + std::to_string(n), "Card " + std::to_string(n)}};
    return outputs;
}

// The hardware status and the device list are compared whole with a rebuilt snapshot. The NDI
// status is compared field by field, because the model holds it as its own NDIOutputStatus rather
// than as the type in the snapshot.
bool showsOutputs(const Model& model, int n) {
    const NDIOutputStatus& ndi = model.ndiOutput();
    return model.hardwareOutput() == outputsNumbered(n).hardware && ndi.state == OutputState::running() &&
           ndi.sourceName == "Program " + std::to_string(n) && ndi.receivers == n &&
           model.hardwareOutputDevices() == outputsNumbered(n).devices;
}

// The first snapshot lists a session; the second saves a clip, which the model's own list takes.
RecordingsAndClipsSnapshot listsNumbered(int n) {
    RecordingsAndClipsSnapshot lists;
    // Only 1 gives a listing of recordings; any other number gives a saved clip. The two kinds of
    // change therefore follow each other on one connection.
    if (n == 1) {
        lists.change = RecordingsAndClipsSnapshot::Change::recordingsListed;
        lists.recordings.push_back(RecordingSessionInfo{.id = "session-1", .name = "Session 1"});
    } else {
        lists.change = RecordingsAndClipsSnapshot::Change::clipSaved;
        // The clip is put in changedClip and also in the service's own list, as a snapshot after a
        // save would carry it. ClipChangesApplyToTheModelsOwnListNotTheServicesCopy leaves that
        // list empty and the clip still arrives, so changedClip is the one that counts.
        lists.changedClip.name = "Clip " + std::to_string(n);
        lists.clips = {lists.changedClip};
    }
    return lists;
}

// Looks at a different list depending on n, matching listsNumbered. Checking only the first clip
// is enough because a saved clip goes to the front. The size and empty checks come first, so a new
// model gives false instead of an index out of range.
bool showsLists(const Model& model, int n) {
    if (n == 1) return model.recordings().size() == 1 && model.recordings()[0].name == "Session 1";
    return !model.clips().empty() && model.clips()[0].name == "Clip " + std::to_string(n);
}

TEST(ServiceSnapshots, EachDomainStateTakesItsServicesSnapshotsUntilItsConnectionEnds) {
    struct Case {
        const char* name;
        // Returns the Connection to the test, which decides when following ends.
        std::function<Connection(Publishers&, Model&)> follow;
        std::function<void(Publishers&, int)> publish;
        std::function<bool(const Model&, int)> shows;
    };
    // Each row pairs a publisher with the state that follows it, and n must give a different
    // result each time. For overlays, 1, 2 and 3 publish the sets {1, 3}, {2, 4} and {3, 5}, so a
    // stale set can't pass for a new one.
    const Case cases[] = {
        {"outputs", [](Publishers& p, Model& m) { return followSnapshots<OutputsState>(p.outputs, m); },
         [](Publishers& p, int n) { p.outputs.publish(outputsNumbered(n)); }, showsOutputs},
        {"overlays on air", [](Publishers& p, Model& m) { return followSnapshots<ProgramState>(p.overlays, m); },
         [](Publishers& p, int n) { p.overlays.publish(OverlaySnapshot{{n, n + 2}}); },
         [](const Model& m, int n) { return m.overlaysOn() == std::set<int>{n, n + 2}; }},
        {"recordings and clips", [](Publishers& p, Model& m) { return followSnapshots<ListingsState>(p.lists, m); },
         [](Publishers& p, int n) { p.lists.publish(listsNumbered(n)); }, showsLists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model model;
        Publishers publishers;
        // A new model must not already look like the first snapshot, or the check after publishing
        // would prove nothing.
        EXPECT_FALSE(c.shows(model, 1));
        {
            // The Connection needs a name to live until the end of the block; an unnamed temporary
            // would end following before the first publish. The model and publishers are declared
            // outside the block and so outlive it.
            const Connection following = c.follow(publishers, model);
            c.publish(publishers, 1);
            EXPECT_TRUE(c.shows(model, 1));
            c.publish(publishers, 2);
            EXPECT_TRUE(c.shows(model, 2));
        }
        // Once the connection has ended the model keeps what it last took.
        c.publish(publishers, 3);
        EXPECT_TRUE(c.shows(model, 2));
        // Snapshot 3 differs from 2 in every case, so this fails if the publish after the block
        // still reached the model.
        EXPECT_FALSE(c.shows(model, 3));
    }
}

// The snapshot's own clips list stays empty here. If the model copied that list instead of
// applying the change, "Kept" would be lost.
TEST(ServiceSnapshots, ClipChangesApplyToTheModelsOwnListNotTheServicesCopy) {
    ListingsState listings;
    ReplayClip kept;
    kept.name = "Kept";
    listings.clips.set({kept});
    RecordingsAndClipsSnapshot saved;
    saved.change = RecordingsAndClipsSnapshot::Change::clipSaved;
    saved.changedClip.name = "New";
    listings.take(saved);
    ASSERT_EQ(listings.clips().size(), 2u);
    // A saved clip is inserted at the front and the clips already there move down.
    EXPECT_EQ(listings.clips()[0].name, "New");
    EXPECT_EQ(listings.clips()[1].name, "Kept");
    // A snapshot that changed nothing of the lists leaves the model's alone.
    RecordingsAndClipsSnapshot none;
    none.change = RecordingsAndClipsSnapshot::Change::none;
    // The recording is filled in although change is none, to show that the change value decides
    // what is taken, not the contents of the lists.
    none.recordings.push_back(RecordingSessionInfo{.id = "unlisted"});
    listings.take(none);
    EXPECT_TRUE(listings.recordings().empty());
    EXPECT_EQ(listings.clips().size(), 2u);
}

// Raises one service's alerts the way it does, on the calling (main) thread.
template <class Alert>
struct Raiser {
    // Alerts are passed by plain reference, not by shared pointer, so a listener has to copy
    // whatever it wants to keep.
    Signal<const Alert&> alerts;

    // Has the name and shape that followAlerts needs of a service. As with snapshots, the alerts
    // stop when the returned Connection ends.
    [[nodiscard]] Connection connectAlert(std::function<void(const Alert&)> listener) {
        return alerts.connect(std::move(listener));
    }
};

// Raises `alert` through a service's alert signal that `model` follows.
template <class Alert>
std::function<void(AlertsModel&)> raising(Alert alert) {
    // The alert is captured by value because the closure sits in a case table and runs long after
    // the argument of raising is gone. The raiser and its connection last for one call only, so
    // the alert must be in the model by the time emit returns.
    return [alert](AlertsModel& model) {
        Raiser<Alert> raiser;
        const Connection following = followAlerts(raiser, model);
        raiser.alerts.emit(alert);
    };
}

TEST(ServiceSnapshots, EachServicesAlertsReachTheAlertListAtTheirSeverityWithTheirTexts) {
    using Severity = OperatorAlert::Severity;
    struct Case {
        const char* name;
        std::function<void(AlertsModel&)> raise;
        Severity severity;
    };
    // Outputs, overlay and switcher alerts are built without a severity, so the expected one is
    // fixed by their type: critical, info and warning. Clips, streams and delay channel alerts
    // carry their own, and each value must come through as the matching OperatorAlert severity.
    const Case cases[] = {
        {"outputs", raising(OutputsAlert{"Title", "Detail"}), Severity::critical},
        {"overlays", raising(OverlayAlert{"Title", "Detail"}), Severity::info},
        {"switcher", raising(SwitcherAlert{"Title", "Detail"}), Severity::warning},
        {"clips, warning", raising(ClipsAlert{ClipsAlert::Severity::warning, "Title", "Detail"}), Severity::warning},
        {"clips, info", raising(ClipsAlert{ClipsAlert::Severity::info, "Title", "Detail"}), Severity::info},
        {"streams, critical", raising(StreamsAlert{StreamsAlert::Severity::critical, "Title", "Detail"}),
         Severity::critical},
        {"streams, warning", raising(StreamsAlert{StreamsAlert::Severity::warning, "Title", "Detail"}),
         Severity::warning},
        {"streams, info", raising(StreamsAlert{StreamsAlert::Severity::info, "Title", "Detail"}), Severity::info},
        {"delay channel, warning",
         raising(DelayChannelAlert{DelayChannelAlert::Severity::warning, "Title", "Detail"}), Severity::warning},
        {"delay channel, info", raising(DelayChannelAlert{DelayChannelAlert::Severity::info, "Title", "Detail"}),
         Severity::info},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertsModel model;
        c.raise(model);
        // Exactly one alert is expected. ASSERT stops the test here, so the lines below never
        // index an empty list.
        ASSERT_EQ(model.alerts().size(), 1u);
        EXPECT_EQ(model.alerts()[0].severity, c.severity);
        EXPECT_EQ(model.alerts()[0].title, "Title");
        EXPECT_EQ(model.alerts()[0].detail, "Detail");
    }
}

TEST(ServiceSnapshots, TheRecordingsAlertsReachTheAlertListAtTheirSeverityWithTheirTexts) {
    using Severity = OperatorAlert::Severity;
    const CaptureDeviceID camera{CaptureManufacturer::blackmagic, "camera-1"};
    // Differs from the camera in its manufacturer and in its "media:" prefix. The same
    // inputMissing kind must give "Missing from Media" for this device and "Device not connected"
    // for the camera.
    const CaptureDeviceID clip{CaptureManufacturer::mock, "media:1b4e28ba-2fa1-11d2-883f-0016d3cca427"};
    struct Case {
        const char* name;
        std::function<void(AlertsModel&)> raise;
        // Empty when the case must raise no alert at all; title and detail are then unused.
        std::optional<Severity> severity;
        std::string title, detail;
    };
    // Each of these helpers returns a closure that copies its arguments, since the table outlives
    // the expressions that made them. "Cam A" is passed with every alert, but only a missing input
    // shows it; an unavailable drive shows the path.
    const auto alert = [](RecordingAlert::Kind kind, CaptureDeviceID id, std::filesystem::path drive) {
        return [=](AlertsModel& model) { model.take(RecordingAlert{kind, id, drive}, "Cam A"); };
    };
    // Of the states in the table, reconnecting and error raise an alert, while capturing and idle
    // raise none. The text given to error becomes the alert's detail.
    const auto state = [](CaptureState captureState) {
        return [=](AlertsModel& model) { model.takeCaptureState(captureState, "Cam A"); };
    };
    // The flag changes the title and the advice added after the message, but the severity stays
    // warning and the detail still starts with "No packets."
    const auto warning = [](bool switcherRunning) {
        return [=](AlertsModel& model) { model.takeCaptureWarning("No packets.", switcherRunning); };
    };
    const Case cases[] = {
        {"device missing", alert(RecordingAlert::Kind::inputMissing, camera, {}), Severity::warning,
         "Device not connected", "Cam A"},
        {"media input missing", alert(RecordingAlert::Kind::inputMissing, clip, {}), Severity::warning,
         "Missing from Media", "Cam A"},
        {"drive unavailable", alert(RecordingAlert::Kind::driveUnavailable, camera, "/media/show"), Severity::critical,
         "Vazaro drive unavailable", "/media/show"},
        {"without input 1", alert(RecordingAlert::Kind::recordingWithoutInputOne, camera, {}), Severity::warning,
         "Input 1 is not connected", "Recording the other inputs. Input 1 joins the switcher when it is plugged in."},
        {"reconnecting", state(CaptureState::reconnecting()), Severity::warning, "Input disconnected",
         "Waiting for Cam A to reconnect. Recording resumes when it does."},
        {"error", state(CaptureState::error("Disk gone")), Severity::critical, "Recording error", "Disk gone"},
        {"capturing", state(CaptureState::capturing()), std::nullopt, "", ""},
        {"idle", state(CaptureState::idle()), std::nullopt, "", ""},
        {"warning with a switcher", warning(true), Severity::warning, "Switcher input problem",
         "No packets. Recording continues; cut to another input if it is Live."},
        {"warning without a switcher", warning(false), Severity::warning, "Waiting for the network input",
         "No packets. Velmorant Vazaro keeps trying."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertsModel model;
        c.raise(model);
        ASSERT_EQ(model.alerts().size(), c.severity ? 1u : 0u);
        // Nothing was raised, so there is no alert to look at and no severity to read from the
        // empty optional.
        if (!c.severity) continue;
        EXPECT_EQ(model.alerts()[0].severity, *c.severity);
        EXPECT_EQ(model.alerts()[0].title, c.title);
        EXPECT_EQ(model.alerts()[0].detail, c.detail);
    }
}

TEST(ServiceSnapshots, ARecordingStartClearsOnlyTheFailuresOfEarlierStarts) {
    AlertsModel model;
    // Only this alert has both the "Recording error" title and the text about a failed start. The
    // next one shares just the title and the third just the text, so clearing by either one alone
    // would remove too much.
    model.post(OperatorAlert::Severity::critical, "Recording error", "Recording could not start: no device");
    model.post(OperatorAlert::Severity::critical, "Recording error", "The drive is full");
    model.post(OperatorAlert::Severity::warning, "Other", "Recording could not start: elsewhere");
    model.clearRecordingStartFailures();
    ASSERT_EQ(model.alerts().size(), 2u);
    // The alerts that remain keep the order in which they were posted, so the second and third are
    // now at 0 and 1.
    EXPECT_EQ(model.alerts()[0].detail, "The drive is full");
    EXPECT_EQ(model.alerts()[1].title, "Other");
}

TEST(ServiceSnapshots, TheRecordingStateTakesTheSeriesAndKeepsItsFormatWhenItEnds) {
    using namespace std::chrono;
    for (const FrameRate rate : {FrameRate(1001, 60000), FrameRate(1001, 30000)}) {
        // Both rates have a duration of 1001, so the timescale is what tells a failing pass apart.
        SCOPED_TRACE(rate.timescale);
        RecordingState state;
        // Set beforehand because a series carries no oldest frame: taking one must leave the 12
        // alone, and only the end of the series may clear it.
        state.engine.mutate([](EngineStatus& status) { status.oldestFrame = 12; });
        RecordingSeries series;
        series.id = Uuid::random();
        series.format.width = 1920;
        series.format.height = 1080;
        series.format.frameRate = rate;
        // Set to a value, even a default one, so that its return to empty at the end of the series
        // can be seen.
        series.audio = AudioFormat{};
        series.startDate = sys_days{year{2026} / 3 / 1};
        state.takeSeries(series);
        EXPECT_EQ(state.engine().seriesID, series.id);
        EXPECT_EQ(state.engine().seriesStartDate, series.startDate);
        EXPECT_EQ(state.engine().format, series.format);
        EXPECT_EQ(state.engine().frameRate, rate);
        EXPECT_EQ(state.engine().audioFormat, series.audio);
        EXPECT_EQ(state.engine().oldestFrame, 12);

        // An empty optional means that the series has ended. Its id, start date, audio format and
        // oldest frame are cleared, while the format and frame rate stay as they were last known.
        state.takeSeries(std::nullopt);
        EXPECT_EQ(state.engine().seriesID, std::nullopt);
        EXPECT_EQ(state.engine().seriesStartDate, std::nullopt);
        EXPECT_EQ(state.engine().audioFormat, std::nullopt);
        EXPECT_EQ(state.engine().oldestFrame, std::nullopt);
        EXPECT_EQ(state.engine().format, series.format);
        EXPECT_EQ(state.engine().frameRate, rate);
    }
}

TEST(ServiceSnapshots, TheRecordingStateTellsWhetherTheStateBeforeWasActive) {
    RecordingState state;
    // The result is about the state being replaced, not the new one. A new RecordingState is not
    // active, so the first call gives false although it passes capturing.
    EXPECT_FALSE(state.takeCaptureState(CaptureState::capturing()));
    EXPECT_TRUE(state.takeCaptureState(CaptureState::reconnecting()));
    EXPECT_EQ(state.engine().captureState, CaptureState::reconnecting());
    // Reconnecting still counts as active, so replacing it gives true. An error does not, so the
    // next call gives false.
    EXPECT_TRUE(state.takeCaptureState(CaptureState::error("x")));
    EXPECT_FALSE(state.takeCaptureState(CaptureState::idle()));
}

TEST(ServiceSnapshots, TheRecordingStateMakesTheTicksStatusFromItsReading) {
    using namespace std::chrono;
    const Date start = sys_days{year{2026} / 3 / 1};
    struct Case {
        const char* name;
        FrameRate rate;
        // Frames are numbered from 0, and -1 means that none has been written yet.
        int64_t latest;
        std::optional<int64_t> oldest;
    };
    // The two cases with frames cover the same time at different rates: 600 frames of 1001/60000 s
    // and 300 frames of 1001/30000 s are both 10.01 s.
    const Case cases[] = {
        {"59.94, frames", FrameRate(1001, 60000), 599, 100},
        {"29.97, frames", FrameRate(1001, 30000), 299, std::nullopt},
        {"29.97, no frame yet", FrameRate(1001, 30000), -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingState state;
        AlertsModel alerts;
        state.engine.mutate([&](EngineStatus& status) {
            status.captureState = CaptureState::capturing();
            status.seriesStartDate = start;
            status.frameRate = c.rate;
        });
        RecordingTick tick;
        tick.statistics.isRecording = true;
        tick.statistics.segmentCount = 3;
        // Set while isRecording is true, so the checks below can show that a failure takes
        // precedence over that flag.
        tick.statistics.failure = "The drive went away.";
        tick.latestFrame = c.latest;
        tick.oldestFrame = c.oldest;
        ClocksSnapshot clocks;
        const EngineStatus status = state.take(tick, 10.0, clocks, alerts);

        const double frameSeconds = double(c.rate.duration) / double(c.rate.timescale);
        const bool frames = c.latest >= 0;
        EXPECT_EQ(status.hasFrames, frames);
        EXPECT_EQ(status.segmentCount, 3);
        EXPECT_EQ(status.oldestFrame, c.oldest);
        EXPECT_EQ(clocks.oldestFrame, c.oldest);
        // The cast gives both branches of the conditional one type; a plain integer and nullopt
        // have none in common.
        EXPECT_EQ(clocks.liveFrame, frames ? std::optional<int64_t>(c.latest) : std::nullopt);
        if (frames) {
            // The live date is where the latest frame starts, so frame 599 at 59.94 lies 599 frame
            // lengths after the start. The duration_cast cuts the result to the ticks of Date,
            // which lets the dates be compared exactly.
            EXPECT_EQ(clocks.liveDate,
                      start + duration_cast<Date::duration>(duration<double>(double(c.latest) * frameSeconds)));
            // One more than the latest frame number, because the recorded length includes that
            // frame: 599 means 600 frames, or 10.01 s. Compared with a tolerance since it is a
            // floating-point sum of frame lengths.
            EXPECT_NEAR(clocks.recordedSeconds, double(c.latest + 1) * frameSeconds, 1e-9);
        } else {
            EXPECT_EQ(clocks.liveDate, std::nullopt);
            EXPECT_EQ(clocks.recordedSeconds, 0);
        }
        // The failure is written into the model at once, with its one alert.
        EXPECT_EQ(state.engine(), status);
        // The tick itself said isRecording was true; the failure made the model store false.
        EXPECT_FALSE(state.engine().isRecording);
        EXPECT_EQ(state.engine().recordingFailure, "The drive went away.");
        ASSERT_EQ(alerts.alerts().size(), 1u);
        EXPECT_EQ(alerts.alerts()[0].severity, OperatorAlert::Severity::critical);
        // The same reading again raises nothing more.
        state.take(tick, 10.05, clocks, alerts);
        EXPECT_EQ(alerts.alerts().size(), 1u);
    }
}

TEST(ServiceSnapshots, WritingAgainEndsTheAlertsThatSaidTheRecordingStoppedOrPaused) {
    struct Case {
        const char* name;
        // Changes an otherwise healthy tick into one in which recording has stopped or paused.
        std::function<void(RecordingTick&)> stop;
        const char* raised;
    } cases[] = {
        {"a failure", [](RecordingTick& t) { t.statistics.failure = "The drive went away."; }, "Not recording"},
        {"a full drive", [](RecordingTick& t) { t.statistics.storageHalted = true; },
         "Recording paused: the drive is full"},
        {"a drive gone",
         [](RecordingTick& t) {
             // The halt is the same as for a full drive; the added warning is what changes the
             // title to say that the drive is not available.
             t.statistics.storageHalted = true;
             t.disk.warnings = {StorageWarning::unavailable};
         },
         "Recording paused: the recording drive is not available"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingState state;
        AlertsModel alerts;
        // An unrelated alert posted first, to show that resuming removes only the alert about the
        // stop.
        alerts.post(OperatorAlert::Severity::warning, "Input disconnected", "Reconnect it.");
        state.engine.mutate([](EngineStatus& status) { status.captureState = CaptureState::capturing(); });
        RecordingTick tick;
        tick.statistics.isRecording = true;
        tick.disk.isAvailable = true;
        c.stop(tick);
        ClocksSnapshot clocks;
        state.take(tick, 10.0, clocks, alerts);
        // Reads the alert list anew at each call, so the same helper serves before and after
        // recording resumes.
        const auto titles = [&] {
            std::vector<std::string> list;
            for (const OperatorAlert& alert : alerts.alerts()) list.push_back(alert.title);
            return list;
        };
        EXPECT_EQ(titles(), (std::vector<std::string>{"Input disconnected", c.raised}));
        // Built from scratch instead of reusing the first tick, so it carries no failure, halt or
        // drive warning from the stop.
        RecordingTick writing;
        writing.statistics.isRecording = true;
        writing.disk.isAvailable = true;
        state.take(writing, 10.05, clocks, alerts);
        // The other alert stays; the one that the recording stopped is over.
        EXPECT_EQ(titles(), (std::vector<std::string>{"Input disconnected", "Recording again"}));
    }
}

// One tick's reading of a replay engine showing `frame`, playing at double speed.
ReplayEngineStatus playingAt(int64_t frame) {
    ReplayEngineStatus engine;
    engine.mode = ProgramMode::replay;
    engine.isPlaying = true;
    // The state must turn this number into its own speed value, ReplaySpeed::double_.
    engine.speed = 2.0;
    engine.currentFrame = frame;
    // Can be represented exactly as a double, so the test may compare the returned decode time for
    // equality.
    engine.decodeMilliseconds = 3.5;
    return engine;
}

TEST(ServiceSnapshots, TheReplayStateTakesTheTransportsReadingsOnlyForThePlayersShowing) {
    using namespace std::chrono;
    const Date start = sys_days{year{2026} / 3 / 1};
    struct Case {
        const char* name;
        ProgramMode mode;
        bool reviewing;
        // Whether the transport carries a reading of each engine. This is separate from reviewing,
        // so a reading can be present while it must be ignored.
        bool hasActive, hasReview;
        FrameRate rate;
        // What take must do. When the replay is neither written nor cleared, its clocks have to
        // keep the previous values.
        bool replayWritten, replayCleared, reviewWritten;
    };
    const FrameRate r5994(1001, 60000), r2997(1001, 30000);
    const Case cases[] = {
        {"replay and review, 59.94", ProgramMode::replay, true, true, true, r5994, true, false, true},
        {"replay and review, 29.97", ProgramMode::replay, true, true, true, r2997, true, false, true},
        {"live: the replay reading is ignored", ProgramMode::live, false, true, false, r5994, false, true, false},
        {"replay before a reading keeps the clocks", ProgramMode::replay, false, false, false, r2997, false, false,
         false},
        {"a review reading while not reviewing", ProgramMode::replay, false, true, true, r5994, true, false, false},
        // Reviewing, but the review engine has not been read: its positions stay.
        {"reviewing without a review reading", ProgramMode::delayedLive, true, true, false, r2997, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayState state;
        state.replay.mutate([&](ReplayStatus& status) { status.mode = c.mode; });
        ReplayTransportSnapshot transport;
        if (c.hasActive) transport.activeStatus = playingAt(600);
        if (c.hasReview) transport.reviewStatus = playingAt(300);
        // What the previous tick left in the clocks.
        ClocksSnapshot clocks;
        // Both differ from the 600 and 300 of the readings and from empty, so written, cleared and
        // kept can be told apart.
        clocks.replayFrame = 1;
        clocks.reviewFrame = 2;
        // The last value is the frame that offsets are measured from. Replay at frame 600 is thus
        // 600 frames behind: 10.01 s at 59.94 and 20.02 s at 29.97.
        const StatusPublication::Footage footage{start, c.rate, 1200};
        // The first footage dates the replay and the second the review; they are the same here. In
        // the live case the result is empty although the reading has a decode time, because that
        // reading is not used.
        const std::optional<double> decode = state.take(transport, c.reviewing, footage, footage, 10.0, clocks);
        // The diagnostics show the decode time of a replay engine that was read.
        EXPECT_EQ(decode, c.replayWritten ? std::optional(3.5) : std::nullopt);

        const double frameSeconds = double(c.rate.duration) / double(c.rate.timescale);
        // A new state is not playing and every reading is, so this flag shows whether the reading
        // was written.
        EXPECT_EQ(state.replay().isPlaying, c.replayWritten);
        if (c.replayWritten) {
            // The mode comes from the state, not from the reading. The engine always reports
            // replay here, yet the delayedLive case must stay delayedLive.
            EXPECT_EQ(state.replay().mode, c.mode);
            EXPECT_EQ(state.replay().speed, ReplaySpeed::double_);
            EXPECT_EQ(state.replay().currentFrame, 600);
            EXPECT_EQ(clocks.replayFrame, 600);
            EXPECT_EQ(clocks.replayDate, start + duration_cast<Date::duration>(duration<double>(600 * frameSeconds)));
            EXPECT_NEAR(clocks.replayOffsetFromLiveSeconds, -600 * frameSeconds, 1e-9);
        } else {
            // Live mode empties the clock. Replay mode without a reading keeps the 1 from the
            // previous tick, so the display does not go blank while the first reading is awaited.
            EXPECT_EQ(clocks.replayFrame, c.replayCleared ? std::nullopt : std::optional<int64_t>(1));
        }
        EXPECT_EQ(state.review().isPlaying, c.reviewWritten);
        if (c.reviewWritten) {
            EXPECT_EQ(state.review().mode, ProgramMode::replay);
            EXPECT_EQ(state.review().currentFrame, 300);
            EXPECT_EQ(clocks.reviewFrame, 300);
            EXPECT_EQ(clocks.reviewDate, start + duration_cast<Date::duration>(duration<double>(300 * frameSeconds)));
        } else if (c.reviewing) {
            // Still reviewing, so a tick without a review reading keeps the old position.
            EXPECT_EQ(clocks.reviewFrame, 2);
        } else {
            // When not reviewing, the review clocks are emptied even if the transport carries a
            // review reading.
            EXPECT_EQ(clocks.reviewFrame, std::nullopt);
            EXPECT_EQ(clocks.reviewDate, std::nullopt);
        }
    }
}

TEST(ServiceSnapshots, ReplayOfAnOpenEarlierRecordingIsDatedAndMeasuredByThatRecording) {
    using namespace std::chrono;
    const Date liveStart = sys_days{year{2026} / 3 / 1}, archiveStart = sys_days{year{2025} / 11 / 7};
    EngineStatus live;
    live.seriesStartDate = liveStart;
    live.frameRate = FrameRate(1001, 60000);
    // Far from the end of the archive's range, so measuring against the wrong recording gives a
    // clearly different offset.
    live.liveFrame = 100'000;
    ArchiveStatus archive;
    archive.startDate = archiveStart;
    archive.format.frameRate = FrameRate(1, 25);
    // Replay of this recording is measured from the end of the range: frame 600 is 400 frames
    // before 1000, which at 25 frames a second is -16 s.
    archive.range = FrameRange{0, 1000};
    struct Case {
        const char* name;
        // Null when no earlier recording is open, in which case replayFootage describes the live
        // one.
        const ArchiveStatus* archive;
        Date start;
        double frameSeconds;
        int64_t reference;
    };
    const Case cases[] = {
        {"an earlier recording", &archive, archiveStart, 1.0 / 25, 1000},
        {"the live recording", nullptr, liveStart, 1001.0 / 60000, 100'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayState state;
        // Without this the reading might not be used: in live mode the state ignores the replay
        // engine.
        state.replay.mutate([](ReplayStatus& status) { status.mode = ProgramMode::replay; });
        ReplayTransportSnapshot transport;
        transport.activeStatus = playingAt(600);
        transport.reviewStatus = playingAt(300);
        ClocksSnapshot clocks;
        // The review always plays the live recording.
        state.take(transport, true, StatusPublication::replayFootage(live, c.archive),
                   StatusPublication::replayFootage(live, nullptr), 10.0, clocks);
        // Frame 600 lies 24 s after the archive's start, but 10.01 s after the live start, so both
        // the date and the frame rate must come from the same recording.
        EXPECT_EQ(clocks.replayDate, c.start + duration_cast<Date::duration>(duration<double>(600 * c.frameSeconds)));
        EXPECT_NEAR(clocks.replayOffsetFromLiveSeconds, double(600 - c.reference) * c.frameSeconds, 1e-9);
        // Expected from the live start and rate in both cases, 5.005 s in, so opening an earlier
        // recording must not move the review.
        EXPECT_EQ(clocks.reviewDate,
                  liveStart + duration_cast<Date::duration>(duration<double>(300 * 1001.0 / 60000)));
    }
}

}  // namespace
}  // namespace velmorant
