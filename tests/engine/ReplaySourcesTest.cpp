// Markers saved with the footage, camera angles, earlier recordings and clips, through the
// coordinator over a test model.
#include <algorithm>
#include <atomic>
#include <fstream>

#include <fmt/format.h>

#include "ReplayFixture.h"
#include "EngineCoordinatorTestAccess.h"
#include "app/AppState.h"
#include "base/Json.h"
#include "clips/ClipExporter.h"
#include "replayservice/MarkersFile.h"
#include "recording/ArchivedRecording.h"
#include "recording/RecordingEngine.h"
#include "recording/support/SampleSeries.h"
#include "settings/AppSettings.h"
#include "replayservice/ReplayTransportService.h"
#include "clipservice/RecordingsAndClipsService.h"

namespace velmorant::test {
namespace {

namespace fs = std::filesystem;
using State = RecordingSegment::State;

/// A session folder as the recorder leaves it: frames first…last in segments of 250, with
/// placeholder movie bytes (finished segments are trusted by size when a folder opens).
RecordingSeries writeSession(const fs::path& folder, FrameRate rate, int64_t first, int64_t last) {
    fs::create_directories(folder);
    RecordingSeries series = sampleSeries(rate);
    // A fresh id for each session, so that markers and clip requests can be matched to one
    // particular session.
    series.id = Uuid::random();
    SegmentIndex index(series);
    // Frames 0…599 become 0…249, 250…499 and 500…599: the minimum shortens the last segment when
    // the range is no multiple of 250.
    for (int64_t from = first; from <= last; from += 250) {
        RecordingSegment s = sampleSegment(series, folder, index.nextIndex(), from, std::min(from + 249, last));
        // Must equal the number of bytes written two lines below, because a finished segment is
        // accepted by its size when the folder is opened.
        s.byteSize = 1000;
        s.state = State::complete;
        std::ofstream(s.url) << std::string(1000, 'x');
        index.upsert(s);
    }
    // Both files are needed: a folder without a usable series.json or index.json is refused by
    // openArchive, as the damaged folder cases show.
    writeJsonAtomically(folder / "series.json", toJson(series));
    index.write(folder);
    return series;
}

/// Frames 0…999 of a recording nobody writes to: what an angle's replay reads.
class StillSource final : public FrameSource {
public:
    // One complete segment whose movie path does not exist. Engines can be asked for their mode,
    // speed and target frame on it, but there is no picture to decode.
    explicit StillSource(RecordingSeries series) {
        RecordingSegment s;
        s.id = Uuid::random();
        s.seriesID = series.id;
        s.index = 1;
        s.url = "/nonexistent/segment_000001.mov";
        s.format = series.format;
        s.firstFrame = 0;
        s.lastFrame = 999;
        s.byteSize = 1000;
        s.state = State::complete;
        // The series is moved here, after its id and format have been copied into the segment.
        // Moving it earlier would leave those copies reading from an emptied object.
        index_ = std::make_shared<const SegmentIndex>(SegmentIndex(std::move(series), {s}));
    }
    std::shared_ptr<const SegmentIndex> index() const override { return index_; }
    // No frames are held in memory, so this source offers nothing beyond the segment in its index.
    std::optional<FrameRange> ringRange() const override { return std::nullopt; }
    std::optional<EncodedSample> ringSample(int64_t) const override { return std::nullopt; }
    std::vector<TimedAudioPacket> audioPackets(const MediaTime&, const MediaTime&) const override { return {}; }
    double segmentSeconds() const override { return 4; }
    // Nothing cleans up these segments, so protecting them has no work to do.
    void protect(const std::unordered_set<Uuid>&) override {}
    void unprotect(const std::unordered_set<Uuid>&) override {}

private:
    std::shared_ptr<const SegmentIndex> index_;
};

// Every call draws a new id, so two markers made for the same frame are still different. A test
// that compares with a saved file keeps the marker it made.
ReplayMarker aMarker(int64_t frame, const Uuid& series) {
    ReplayMarker m;
    m.id = Uuid::random();
    m.seriesID = series;
    m.frame = frame;
    m.date = *Json::parseDate("2025-03-01T18:04:09Z");
    m.category = MarkerCategory::goal;
    m.label = "GOAL";
    m.colorHex = "#34C759";
    return m;
}

class ReplaySourcesTest : public ReplayFixture {
protected:
    // Builds the coordinator before the constructors of the derived fixtures run, since those
    // already install calls on it.
    ReplaySourcesTest() { build(); }

    // The empty task returns after the work queued before it, so the status reflects the requests
    // made so far. A null engine fails the test and gives a default status instead of being
    // dereferenced.
    ReplayEngineStatus settled(ReplayEngine* engine) {
        EXPECT_NE(engine, nullptr);
        if (!engine) return {};
        engine->queue().sync([] {});
        return engine->status();
    }

    /// Opens `folder` and waits for it to be attached.
    void open(const fs::path& folder) {
        // Opening is asynchronous, hence the wait. A failed ASSERT returns from this helper and
        // not from the calling test, and it needs a function that returns void.
        coordinator->openArchive(folder.string());
        ASSERT_TRUE(drainUntil([&] { return coordinator->archive() != nullptr; }));
    }

    fs::path sessionFolder(const std::string& name = "Session 2025-03-01 18.30.05") const {
        return folder.path() / "recordings" / name;
    }

    // Counts repeats of a title, which hasAlert cannot tell from a single alert.
    size_t alertCount(const std::string& title) const {
        const auto titles = alertTitles();
        return size_t(std::count(titles.begin(), titles.end(), title));
    }
};

// ---- Markers.

TEST_F(ReplaySourcesTest, MarkersWithoutFootageWriteNothing) {
    // No series runs and no session is open, so there is no folder the markers could belong to.
    coordinator->markersChanged({aMarker(1, Uuid::random())});
    // Waiting for the writer and draining the executor come before the checks. Otherwise a file or
    // an alert that was merely late would go unnoticed.
    coordinator->replayTransport().waitForMarkerWrites();
    executor.drain();
    EXPECT_FALSE(fs::exists(folder.path() / "recordings"));
    EXPECT_TRUE(alertTitles().empty());
}

TEST_F(ReplaySourcesTest, MarkersGoToTheOpenSessionAndTheNewestListWins) {
    const auto series = writeSession(sessionFolder(), FrameRate{1001, 30000}, 0, 599);
    open(sessionFolder());
    const std::vector<ReplayMarker> one{aMarker(10, series.id)};
    std::vector<ReplayMarker> two = one;
    two.push_back(aMarker(20, series.id));
    // The two lists are handed over without a wait in between. Whether both get written or just
    // the second, the file must end up with two markers.
    coordinator->markersChanged(one);
    coordinator->markersChanged(two);
    coordinator->replayTransport().waitForMarkerWrites();
    EXPECT_EQ(MarkersFile::decode(Json::readFile(sessionFolder() / "markers.json")), two);
}

TEST_F(ReplaySourcesTest, FailedMarkerSavesAreLoggedEachTimeAndAlertedOncePerRun) {
    writeSession(sessionFolder(), FrameRate{1001, 60000}, 0, 599);
    open(sessionFolder());
    // A folder in the file's place: the replacing rename fails.
    fs::create_directories(sessionFolder() / "markers.json" / "inside");
    LogCapture log;
    // Two separate changes give two failing saves, so the log must have two lines while the
    // operator sees one alert.
    coordinator->markersChanged({aMarker(1, Uuid::random())});
    coordinator->markersChanged({aMarker(2, Uuid::random())});
    coordinator->replayTransport().waitForMarkerWrites();
    executor.drain();
    size_t logged = 0;
    // starts_with counts as 1 or 0, so this adds up the messages with that opening whatever reason
    // follows it.
    for (const auto& message : log.messages()) logged += message.starts_with("Cannot save markers: ");
    EXPECT_EQ(logged, 2u);
    EXPECT_EQ(alertCount("Markers not saved"), 1u);
    EXPECT_TRUE(fs::is_directory(sessionFolder() / "markers.json"));  // nothing stored was lost
}

// ---- Camera angles.

class AngleTest : public ReplaySourcesTest {
protected:
    // Sets up a running show with frames 0…999 and two cameras that each have a recording of the
    // same length. The recorders are replaced by lookups in `sources`, so tests decide which
    // inputs have a recording.
    AngleTest() {
        show = startSeries();
        giveFootage(999);
        for (const Uuid& input : {cameraA, cameraB}) {
            // Shares the show's format but has its own id, which lets the clip test tell an
            // angle's recording from the show's.
            RecordingSeries own = show;
            own.id = Uuid::random();
            sources[input] = std::make_shared<StillSource>(own);
        }
        EngineCoordinator::ReplaySourceCalls calls;
        // The map is read on every call, so a test can swap an entry later on. An input without an
        // entry gives no recording, which is how `unrecorded` comes to be refused.
        calls.angleRecording = [this](const Uuid& input) -> std::optional<EngineCoordinator::AngleRecording> {
            auto found = sources.find(input);
            if (found == sources.end()) return std::nullopt;
            return EngineCoordinator::AngleRecording{found->second, found->second->index()->series};
        };
        // A fixed answer for tests that do not play to the end of an angle. The test that does
        // installs its own.
        calls.lastDelivered = [](const Uuid&) -> int64_t { return -1; };
        coordinator->setReplaySourceCalls(calls);
        state->replayModel.replayAngles.set({{cameraA, 2, "Camera 2"}, {cameraB, 3, "Camera 3"}});
    }

    // Changes the model and no engine. Selecting an angle takes the mode, the speed, whether it
    // plays and the replay frame from there, so this has to be called before selectReplayAngle.
    void replaying(bool playing, ReplaySpeed speed, std::optional<int64_t> at) {
        state->replay.mutate([&](ReplayStatus& replay) {
            replay.mode = ProgramMode::replay;
            replay.isPlaying = playing;
            replay.speed = speed;
        });
        ClocksSnapshot clocks = state->clocks.snapshot();
        clocks.replayFrame = at;
        state->clocks.apply(clocks);
    }

    RecordingSeries show;
    const Uuid cameraA = Uuid::random(), cameraB = Uuid::random(), unrecorded = Uuid::random();
    // What each input's recorder is recording. Putting a new source under the same key stands for
    // the recorder having started another recording of that input.
    std::map<Uuid, std::shared_ptr<StillSource>> sources;
};

TEST_F(AngleTest, SwitchingKeepsPositionModeAndSpeed) {
    // Paused in replay: the new angle enters paused at the same frame.
    replaying(false, ReplaySpeed::normal, 500);
    // The model says paused at 500, so the new angle's engine must have frame 500 as its target
    // without playing.
    coordinator->selectReplayAngle(cameraA);
    EXPECT_EQ(state->replayAngle(), cameraA);
    auto status = settled(coordinator->replayTransport().angle());
    EXPECT_EQ(status.mode, ProgramMode::replay);
    EXPECT_FALSE(status.isPlaying);
    EXPECT_EQ(status.targetFrame, 500);

    // Playing at 2×: it goes on playing at 2× on the next angle; the old angle is sent to live.
    ReplayEngine* first = coordinator->replayTransport().angle();
    replaying(true, ReplaySpeed::double_, 300);
    coordinator->selectReplayAngle(cameraB);
    status = settled(coordinator->replayTransport().angle());
    // The pointers are compared by address to show that a second engine was built. The first one
    // is not used again.
    EXPECT_NE(coordinator->replayTransport().angle(), first);
    EXPECT_EQ(status.mode, ProgramMode::replay);
    EXPECT_TRUE(status.isPlaying);
    EXPECT_EQ(status.speed, 2.0);

    // Delayed live stays delayed live.
    state->replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::delayedLive; });
    coordinator->selectReplayAngle(cameraA);
    EXPECT_EQ(settled(coordinator->replayTransport().angle()).mode, ProgramMode::delayedLive);

    // Back to the show: the angle engine goes.
    coordinator->selectReplayAngle(std::nullopt);
    // No selection means the show, which needs no engine of its own among the angles.
    EXPECT_EQ(coordinator->replayTransport().angle(), nullptr);
    EXPECT_EQ(state->replayAngle(), std::nullopt);

    // While live only the selection changes.
    state->replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::live; });
    // The engine for the angle is made but stays in live mode. Choosing a camera must not take
    // Program into replay.
    coordinator->selectReplayAngle(cameraA);
    EXPECT_EQ(settled(coordinator->replayTransport().angle()).mode, ProgramMode::live);
    EXPECT_EQ(state->replayAngle(), cameraA);
}

TEST_F(AngleTest, ANewOrEndedSeriesEndsTheAngleReplay) {
    // The angle was recorded with the series that ends: replay goes back to the show.
    for (const bool ends : {false, true}) {
        SCOPED_TRACE(ends);
        // Set again in each pass, because the pass before ended the angle. The entries in
        // `sources` remain, so camera A can be selected a second time.
        replaying(false, ReplaySpeed::normal, 500);
        coordinator->selectReplayAngle(cameraA);
        ASSERT_NE(coordinator->replayTransport().angle(), nullptr);
        ASSERT_EQ(state->replayAngle(), cameraA);
        if (ends)
            EngineCoordinatorTestAccess::seriesChanged(*coordinator, std::nullopt);
        else
            startSeries();
        // The engine, the input it belongs to and the selection in the model must go together. One
        // left over would name an angle that no longer plays.
        EXPECT_EQ(coordinator->replayTransport().angle(), nullptr);
        EXPECT_EQ(coordinator->replayTransport().angleInput(), std::nullopt);
        EXPECT_EQ(state->replayAngle(), std::nullopt);
    }
}

TEST_F(AngleTest, AnInputNotRecordedIsRefusedAndTheAngleStays) {
    coordinator->selectReplayAngle(cameraA);
    ReplayEngine* engine = coordinator->replayTransport().angle();
    // The refusal must come before anything of the current angle is taken down, so the checks
    // below expect the same engine object as before.
    coordinator->selectReplayAngle(unrecorded);
    EXPECT_TRUE(hasAlert("That input is not being recorded"));
    EXPECT_EQ(state->replayAngle(), cameraA);
    EXPECT_EQ(coordinator->replayTransport().angle(), engine);
    EXPECT_EQ(coordinator->replayTransport().angleInput(), cameraA);
}

TEST_F(AngleTest, AnglesAreRefusedSilentlyWhileAnEarlierRecordingIsOpen) {
    writeSession(sessionFolder(), FrameRate{1001, 60000}, 0, 599);
    open(sessionFolder());
    // Camera A does have a recording, so the open session is the reason that no angle is built
    // here.
    coordinator->selectReplayAngle(cameraA);
    EXPECT_EQ(coordinator->replayTransport().angle(), nullptr);
    EXPECT_EQ(state->replayAngle(), std::nullopt);
}

TEST_F(AngleTest, ReachingTheEndOfAnAngleTellsLiveFromAStoppedRecording) {
    // Kept off so that replay holds at the end of the footage, which the last checks of each ended
    // row rely on.
    state->settings().returnToLiveAtBufferEnd.set(false);
    // Live is frame 0 here (nothing captured): the angle is live when its recorder was handed a
    // frame at most half a second (truncated) before, and never fewer than 5 frames.
    const std::string ended = "This angle's recording ends here";
    struct Case {
        FrameRate rate;
        // The last frame handed to the angle's recorder. With live at frame 0 it is negative: -12
        // means 12 frames behind live.
        int64_t delivered;
        bool sameRecording;
        std::string alert;
    };
    const std::string live = "Vazaro reached live";
    // Half a second at 25 fps is 12.5 frames, cut to 12, so -12 is live and -13 has ended. At
    // 59.94 fps the limit is 29 and at 29.97 fps it is 14. At 5 fps it would be 2, so the minimum
    // of 5 applies. The last row is level with live but has ended, since its recording was
    // replaced.
    const Case cases[] = {
        {FrameRate{1, 25}, -12, true, live},
        {FrameRate{1, 25}, -13, true, ended},
        {FrameRate{1001, 60000}, -29, true, live},
        {FrameRate{1001, 60000}, -30, true, ended},
        {FrameRate{1001, 30000}, -14, true, live},
        {FrameRate{1001, 30000}, -15, true, ended},
        {FrameRate{1, 5}, -5, true, live},
        {FrameRate{1, 5}, -6, true, ended},
        {FrameRate{1001, 60000}, 0, false, ended},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} fps, delivered {}", c.rate.fps(), c.delivered));
        // The limit is counted at the rate in the model. The sources keep the 59.94 fps of the
        // show in every row.
        state->engine.mutate([&](EngineStatus& status) { status.frameRate = c.rate; });
        state->alertsModel.alerts.set({});
        // Returning to the show drops the engine of the previous row. Selecting the same angle
        // again would otherwise keep that engine and its old source.
        coordinator->selectReplayAngle(std::nullopt);
        sources[cameraA] = std::make_shared<StillSource>(sources[cameraA]->index()->series);
        EngineCoordinator::ReplaySourceCalls calls;
        calls.angleRecording = [this](const Uuid& input) -> std::optional<EngineCoordinator::AngleRecording> {
            return EngineCoordinator::AngleRecording{sources[input], sources[input]->index()->series};
        };
        // Refers to this row's `c`, so the calls are installed anew for each row.
        calls.lastDelivered = [&](const Uuid&) { return c.delivered; };
        coordinator->setReplaySourceCalls(calls);
        // One frame before the last frame, 999, so that a few ticks are enough to reach the end.
        replaying(true, ReplaySpeed::normal, 998);
        coordinator->selectReplayAngle(cameraA);
        // The recording the angle plays was replaced by another of the same input.
        if (!c.sameRecording) sources[cameraA] = std::make_shared<StillSource>(sources[cameraA]->index()->series);
        ReplayEngine* engine = coordinator->replayTransport().angle();
        // The engine is ticked by hand on its own queue, as its timer would do, until the first
        // alert comes up.
        ASSERT_TRUE(drainUntil([&] {
            engine->queue().sync([&] { engine->tick(); });
            return !alertTitles().empty();
        }));
        // Compares the whole list, so a row that raised both messages would fail.
        EXPECT_EQ(alertTitles(), std::vector<std::string>{c.alert});
        if (c.alert != ended) continue;
        // The angle's end holds replay there and names the deck's angle keys.
        EXPECT_EQ(state->alertsModel.alerts().front().detail,
                  "That camera stopped being recorded. Choose another angle (Meta+1\u2013Meta+8) or the show "
                  "(Meta+0).");
        EXPECT_FALSE(settled(engine).isPlaying);
        EXPECT_EQ(state->replay().mode, ProgramMode::replay);
    }
}

TEST_F(AngleTest, EachSwitchIsLoggedAndTheSameAngleAgainBuildsNothing) {
    test::LogCapture log;
    coordinator->selectReplayAngle(cameraA);
    ReplayEngine* engine = coordinator->replayTransport().angle();
    // Selecting what is already selected must keep the engine and add no line to the log.
    coordinator->selectReplayAngle(cameraA);
    EXPECT_EQ(coordinator->replayTransport().angle(), engine);
    coordinator->selectReplayAngle(std::nullopt);
    // An angle recorded on its own but no longer listed is named as the show.
    state->replayModel.replayAngles.set({});
    // Camera B still has an entry in `sources`, so it is accepted and logged even though the list
    // of names is empty.
    coordinator->selectReplayAngle(cameraB);
    coordinator->selectReplayAngle(unrecorded);
    std::vector<std::string> angles;
    for (const auto& message : log.messages())
        if (message.starts_with("Vazaro angle: ")) angles.push_back(message);
    // Five selections give three lines: the repeated camera A and the refused input add none. The
    // second "the show" is camera B without a listed name.
    EXPECT_EQ(angles, (std::vector<std::string>{"Vazaro angle: Camera 2", "Vazaro angle: the show",
                                                "Vazaro angle: the show"}));
}

TEST_F(AngleTest, ClipsOfTheLiveSeriesComeFromTheAngleOnlyWhileReplaying) {
    struct Export {
        ClipExporter* exporter;
        ClipExportRequest request;
        Uuid series;
        std::function<void(const ClipExportResult&)> completion;
    };
    std::vector<Export> exports;
    EngineCoordinator::ReplaySourceCalls calls;
    calls.angleRecording = [this](const Uuid& input) -> std::optional<EngineCoordinator::AngleRecording> {
        auto found = sources.find(input);
        if (found == sources.end()) return std::nullopt;
        return EngineCoordinator::AngleRecording{found->second, found->second->index()->series};
    };
    // The series was announced to the coordinator without a recorder writing it, so the live
    // series has to be supplied here.
    calls.liveSeries = [this] { return std::make_shared<const RecordingSeries>(show); };
    // Nothing is exported. The request is noted and its completion kept, so the test chooses when
    // the export ends and with what result.
    calls.runExport = [&](ClipExporter& exporter, const ClipExportRequest& request, const RecordingSeries& series,
                          std::function<void(const ClipExportResult&)> completion) {
        exports.push_back({&exporter, request, series.id, std::move(completion)});
    };
    coordinator->setReplaySourceCalls(calls);
    coordinator->selectReplayAngle(cameraA);
    ClipExportRequest request;
    request.id = Uuid::random();
    // The request names the show's series in all three exports. Whether the footage comes from the
    // show or the angle is the coordinator's decision.
    request.seriesID = show.id;
    request.inFrame = 100;
    request.outFrame = 160;
    request.name = "Save";

    // Live: the show, even with an angle chosen.
    coordinator->exportClip(request);
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0].exporter, coordinator->listings().liveExporter());
    EXPECT_EQ(exports[0].request, request);
    EXPECT_EQ(exports[0].series, show.id);

    // Replaying the angle: its own recording, named after it, the frames as asked.
    replaying(false, ReplaySpeed::normal, 120);
    coordinator->exportClip(request);
    ASSERT_EQ(exports.size(), 2u);
    EXPECT_NE(exports[1].exporter, coordinator->listings().liveExporter());
    EXPECT_EQ(exports[1].exporter->clipDirectory(), folder.path() / "clips");
    EXPECT_EQ(exports[1].request.name, "Save · Camera 2");
    // The in and out frames must pass through unchanged: the angle is cut at the same frame
    // numbers as the show.
    EXPECT_EQ(exports[1].request.inFrame, 100);
    EXPECT_EQ(exports[1].request.outFrame, 160);
    EXPECT_EQ(exports[1].series, sources[cameraA]->index()->series.id);
    // The request went straight to the coordinator and was not listed by the model, so it is
    // listed by hand. The failed export then has something to remove.
    state->replayModel.pendingExports.set({request});
    // The outcome reaches the model through the executor, so the list and the alert are checked
    // after draining it.
    exports[1].completion(ClipExportError::noSegments());
    executor.drain();
    EXPECT_TRUE(state->replayModel.pendingExports().empty());
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Clip export failed");

    // An angle the recorders do not list adds no name.
    state->replayModel.replayAngles.set({});
    coordinator->exportClip(request);
    ASSERT_EQ(exports.size(), 3u);
    EXPECT_EQ(exports[2].request.name, "Save");
}

// ---- Earlier recordings.

TEST_F(ReplaySourcesTest, AnOpenedSessionIsShownPausedAtItsFirstFrame) {
    // Starts at 100 and not at 0, so that opening at the session's first frame can be told from
    // opening at frame zero.
    const auto series = writeSession(sessionFolder(), FrameRate{1001, 30000}, 100, 699);
    writeJsonAtomically(sessionFolder() / "markers.json", nlohmann::json::parse(MarkersFile::encode({aMarker(150, series.id)})));
    // A marker of the live recording. It has to give way to the session's marker at 150 while the
    // session is open and return afterwards.
    state->replayModel.markers.set({aMarker(5, Uuid::random())});
    open(sessionFolder());

    EXPECT_EQ(state->replay().mode, ProgramMode::replay);
    EXPECT_EQ(state->replay().speed, ReplaySpeed::normal);
    EXPECT_FALSE(state->replay().isPlaying);
    EXPECT_EQ(state->sidebar(), SidebarItem::replay);
    ASSERT_TRUE(state->replayModel.archive());
    EXPECT_EQ(state->replayModel.archive()->range, (FrameRange{100, 699}));
    ASSERT_EQ(state->replayModel.markers().size(), 1u);
    EXPECT_EQ(state->replayModel.markers()[0].frame, 150);
    // The model's state was checked above. This checks that the session's engine was given the
    // same position, frame 100, and is paused.
    const auto status = settled(coordinator->replayTransport().archiveEngine());
    EXPECT_EQ(status.mode, ProgramMode::replay);
    EXPECT_FALSE(status.isPlaying);
    EXPECT_EQ(status.targetFrame, 100);

    // Closing brings the live markers back.
    LogCapture log;
    // Closing must empty the archive in both the coordinator and the model, and put the marker at
    // frame 5 back in place of the one at 150.
    coordinator->detachArchive();
    EXPECT_EQ(coordinator->archive(), nullptr);
    EXPECT_FALSE(state->replayModel.archive());
    ASSERT_EQ(state->replayModel.markers().size(), 1u);
    EXPECT_EQ(state->replayModel.markers()[0].frame, 5);
    EXPECT_TRUE(log.contains("Closed archive Session 2025-03-01 18.30.05"));
}

TEST_F(ReplaySourcesTest, AnOpenedSessionCountsOnlyTheMarkersAndEditsItCanRead) {
    // Well-formed lists whose records are not markers or edit decisions read as no lists: the
    // session then shows and logs none, as it loads none.
    writeSession(sessionFolder(), FrameRate{1, 25}, 0, 99);
    // Valid JSON, but the first record has a frame and nothing else and the second has a label and
    // no frame. Neither can be read as a marker.
    test::writeText(sessionFolder() / "markers.json", R"([{"frame": 12}, {"label": "Goal"}])");
    test::writeText(sessionFolder() / "edits.json", R"([{"action": "remove"}])");
    // Started before the session is opened, as the line under test is written while opening.
    LogCapture log;
    open(sessionFolder());
    ASSERT_TRUE(state->replayModel.archive());
    EXPECT_EQ(state->replayModel.archive()->markerCount, 0);
    EXPECT_EQ(state->replayModel.archive()->editCount, 0);
    EXPECT_TRUE(state->replayModel.markers().empty());
    const auto messages = log.messages();
    // Exactly one opening line is expected, and its counts must agree with the zeros in the model.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) {
                                return m.starts_with("Opened archive ") && m.ends_with(" segments, 0 markers, 0 edits");
                            }),
              1)
        << "the opening line counts what was read";
}

TEST_F(ReplaySourcesTest, PlayingToTheEndPausesThereAndStaysOnTheSession) {
    // Switched on deliberately: even so, a session that has ended must stay on screen and not jump
    // to live.
    state->settings().returnToLiveAtBufferEnd.set(true);
    writeSession(sessionFolder(), FrameRate{1001, 60000}, 0, 299);
    open(sessionFolder());
    ReplayEngine* engine = coordinator->replayTransport().archiveEngine();
    // Enters at 299, the last frame of the session, so the end is reached without playing through
    // the footage.
    engine->enter(299, false);
    ASSERT_TRUE(drainUntil([&] {
        engine->queue().sync([&] { engine->tick(); });
        return hasAlert("End of recording");
    }));
    EXPECT_FALSE(settled(engine).isPlaying);
    EXPECT_EQ(state->replay().mode, ProgramMode::replay);
    // The same engine is still attached, so the operator can go on moving within the session.
    EXPECT_EQ(coordinator->replayTransport().archiveEngine(), engine);
}

TEST_F(ReplaySourcesTest, ClosingWithNothingOpenStillTellsTheModel) {
    // Puts a backup of live markers and an In point in place as an open session would leave them,
    // although none is open.
    state->replayModel.liveMarkersBackup.set(std::vector<ReplayMarker>{aMarker(7, Uuid::random())});
    state->replayModel.inPoint.set(12);
    LogCapture log;
    coordinator->detachArchive();
    // The log line has no session name to add here. What counts is that the model still restores
    // its markers and clears the In point.
    EXPECT_TRUE(log.contains("Closed archive "));
    ASSERT_EQ(state->replayModel.markers().size(), 1u);
    EXPECT_EQ(state->replayModel.markers()[0].frame, 7);
    EXPECT_EQ(state->replayModel.inPoint(), std::nullopt);
}

TEST_F(ReplaySourcesTest, DamagedOrHostileSessionFoldersAreRefusedWithTheirReason) {
    // Holds an intact session for the links to point at. A linked file is therefore refused for
    // where it lies and not for what it contains.
    TemporaryFolder outside;
    writeSession(outside.path() / "elsewhere", FrameRate{1, 25}, 0, 249);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        std::string detail;
    };
    // The detail names what the session lacks, not how it was damaged. A linked or 64 MiB
    // series.json reads the same as a missing one, and an index that is cut off or has impossible
    // numbers the same as no index.
    const Case cases[] = {
        {"no series.json", [](const fs::path& f) { fs::remove(f / "series.json"); },
         "The folder has no series.json; it is not a Velmorant Vazaro session."},
        {"series.json is a link out of the folder",
         [&](const fs::path& f) {
             fs::remove(f / "series.json");
             fs::create_symlink(outside.path() / "elsewhere" / "series.json", f / "series.json");
         },
         "The folder has no series.json; it is not a Velmorant Vazaro session."},
        {"index.json is a link out of the folder",
         [&](const fs::path& f) {
             fs::remove(f / "index.json");
             fs::create_symlink(outside.path() / "elsewhere" / "index.json", f / "index.json");
         },
         "The session has no index.json, so its segments cannot be located."},
        {"segment files are links out of the folder",
         [&](const fs::path& f) {
             // Frames 0…499 make two segments, and both are replaced so that no complete one is
             // left in the folder.
             for (int i = 1; i <= 2; ++i) {
                 const auto name = fmt::format("segment_{:06d}.mov", i);
                 fs::remove(f / name);
                 // The target is also 1000 bytes long, the size the index expects, so the size
                 // check alone would not turn it down.
                 fs::create_symlink(outside.path() / "elsewhere" / "segment_000001.mov", f / name);
             }
         },
         "The session holds no complete segments."},
        {"segments named in another folder",
         [&](const fs::path& f) {
             auto json = Json::readFile(f / "index.json");
             const std::string there = "file://" + (outside.path() / "elsewhere" / "segment_000001.mov").string();
             for (auto& segment : json["segments"]) segment["url"] = there;
             std::ofstream(f / "index.json") << json.dump();
             // The session's own movies are removed as well, so the segments cannot be found under
             // their names in the folder either.
             for (int i = 1; i <= 2; ++i) fs::remove(f / fmt::format("segment_{:06d}.mov", i));
         },
         "The session holds no complete segments."},
        {"frame numbers beyond any recording",
         [](const fs::path& f) {
             auto json = Json::readFile(f / "index.json");
             // One above the smallest 64-bit number. A single such segment makes the whole index
             // unreadable, although the second segment is intact.
             json["segments"][0]["firstFrame"] = -9223372036854775807LL;
             std::ofstream(f / "index.json") << json.dump();
         },
         "The session has no index.json, so its segments cannot be located."},
        {"hand-edited index.json", [](const fs::path& f) { std::ofstream(f / "index.json") << "{\"segments\": [{"; },
         "The session has no index.json, so its segments cannot be located."},
        {"a huge series.json",
         [](const fs::path& f) { fs::resize_file(f / "series.json", 64ull << 20); },
         "The folder has no series.json; it is not a Velmorant Vazaro session."},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets its own folder, from 2025-03-01 upwards. The name has room for one digit,
        // so the table can have nine rows at most.
        const fs::path session = sessionFolder(fmt::format("Session 2025-03-0{} 18.30.05", ++n));
        writeSession(session, FrameRate{1001, 60000}, 0, 499);
        c.spoil(session);
        // Each row waits for the same alert title. Without clearing the list, the alert of the
        // previous row would end the wait too early.
        state->alertsModel.alerts.set({});
        coordinator->openArchive(session.string());
        ASSERT_TRUE(drainUntil([&] { return hasAlert("Cannot open session"); }));
        EXPECT_EQ(state->alertsModel.alerts().back().detail, c.detail);
        EXPECT_EQ(coordinator->archive(), nullptr);
    }
    // The folder outside was never touched.
    EXPECT_TRUE(fs::exists(outside.path() / "elsewhere" / "series.json"));
}

TEST_F(ReplaySourcesTest, AFinishedRecordingIsKeptOnlyWhileCaptureStaysIdle) {
    writeSession(sessionFolder(), FrameRate{1001, 60000}, 0, 599);
    state->engine.mutate([](EngineStatus& status) { status.captureState = CaptureState::capturing(); });
    // Capture is running again by the time the finished recording would be shown, so it must not
    // be opened over the live picture.
    EngineCoordinatorTestAccess::keepFinishedRecording(*coordinator, sessionFolder());
    // Folders are read one after another: once a later open has answered, the kept one has too.
    coordinator->openArchive((folder.path() / "missing").string());
    // The missing folder always fails to open, so its alert marks the point at which the earlier
    // request has been dealt with. Checking sooner could not tell refused from not yet read.
    ASSERT_TRUE(drainUntil([&] { return hasAlert("Cannot open session"); }));
    EXPECT_EQ(coordinator->archive(), nullptr);
    EXPECT_FALSE(coordinator->keptRecordingURL());

    state->engine.mutate([](EngineStatus& status) { status.captureState = CaptureState::idle(); });
    // Saved before the recording is opened, since opening changes the zoom and closing must bring
    // back exactly this value.
    const double zoom = state->delayEditsModel.timelineZoomSeconds();
    EngineCoordinatorTestAccess::keepFinishedRecording(*coordinator, sessionFolder());
    ASSERT_TRUE(drainUntil([&] { return coordinator->archive() != nullptr; }));
    EXPECT_EQ(coordinator->keptRecordingURL(), coordinator->archive()->directory());
    // 600 frames at 59.94 fps: 10.01 s, fitted with a margin.
    EXPECT_NEAR(state->delayEditsModel.timelineZoomSeconds(), 600 / (60000.0 / 1001) * 1.06 + 1, 1e-9);
    coordinator->detachArchive();
    EXPECT_EQ(state->delayEditsModel.timelineZoomSeconds(), zoom);
}

TEST_F(ReplaySourcesTest, AnOpenSessionIsSparedByTheRecordersCleaning) {
    writeSession(sessionFolder(), FrameRate{1001, 60000}, 0, 599);
    open(sessionFolder());
    // The coordinator's own recorder is used, so its cleaning runs with the session the
    // coordinator has open.
    RecordingEngine& recorder = *coordinator->recorder();
    // The cleaning keeps the newest other session and this show's: four older sessions go.
    for (int day = 2; day <= 5; ++day)
        writeSession(sessionFolder(fmt::format("Session 2025-03-0{} 18.30.05", day)), FrameRate{1, 25}, 0, 249);
    // Dated after every other session, so the recorder sees a new show with older folders beside
    // it. The open session of 1 March is the oldest of all and would be the first to go.
    RecordingSeries series = sampleSeries(FrameRate{1001, 60000});
    series.id = Uuid::random();
    series.startDate = *Json::parseDate("2025-03-09T10:00:00Z");
    // The configuration comes first, since it tells the recorder where the sessions lie. The show
    // must then have begun before a series can start in it.
    recorder.update(coordinator->recordingConfiguration(state->settings()));
    recorder.beginShow();
    recorder.startSeries(series);
    recorder.endSeries(series.id);
    // Set on the writer's queue, read on this thread.
    std::atomic<bool> idle = false;
    recorder.whenWriterIdle([&] { idle = true; });
    // Waits until the session of 2 March has gone. This proves that the cleaning ran, without
    // which the check below would hold for no reason.
    ASSERT_TRUE(drainUntil([&] { return idle && !fs::exists(sessionFolder("Session 2025-03-02 18.30.05")); }));
    EXPECT_TRUE(fs::exists(sessionFolder() / "series.json"));
}

// ---- Clips.

class ClipSourceTest : public ReplaySourcesTest {
protected:
    // Replaces exporting and the write speed test with lists of what was asked. Tests finish each
    // job by calling the completion kept under the same index.
    ClipSourceTest() {
        EngineCoordinator::ReplaySourceCalls calls;
        calls.runExport = [this](ClipExporter& exporter, const ClipExportRequest& request,
                                 const RecordingSeries& series,
                                 std::function<void(const ClipExportResult&)> completion) {
            // The clip folder is read at the moment of the export, so the test sees the one in
            // force then, whatever is set on the exporter later.
            exports.push_back({&exporter, request, series, exporter.clipDirectory()});
            completions.push_back(std::move(completion));
        };
        calls.measureWriteSpeed = [this](std::function<void(WriteSpeedResult)> completion) {
            speedTests.push_back(std::move(completion));
        };
        coordinator->setReplaySourceCalls(calls);
    }

    /// A clip named "Save" whose movie is in the clip folder.
    ReplayClip savedClip() {
        // The clip is returned but not put into the model's list. A test that needs it listed has
        // to add it.
        fs::create_directories(folder.path() / "clips");
        ReplayClip clip;
        clip.id = Uuid::random();
        clip.name = "Save";
        clip.url = folder.path() / "clips" / "Save.mov";
        std::ofstream(clip.url) << "movie";
        return clip;
    }

    // Also lists the request as pending, as the model does when a clip is saved. Tests can then
    // check that the coordinator takes it off again on success, failure or refusal.
    ClipExportRequest request(const Uuid& series) {
        ClipExportRequest r;
        r.id = Uuid::random();
        r.seriesID = series;
        r.inFrame = 10;
        r.outFrame = 80;
        r.name = "Save";
        state->replayModel.pendingExports.mutate([&](auto& pending) { pending.push_back(r); });
        return r;
    }

    struct Export {
        ClipExporter* exporter;
        ClipExportRequest request;
        RecordingSeries series;
        fs::path directory;
    };
    std::vector<Export> exports;
    std::vector<std::function<void(const ClipExportResult&)>> completions;
    std::vector<std::function<void(WriteSpeedResult)>> speedTests;
};

TEST_F(ClipSourceTest, ARangeOfNoAvailableSeriesIsRefusedAtOnce) {
    // A random series belongs neither to an open session nor to a live recording, so no footage
    // can be found for it.
    const auto r = request(Uuid::random());
    coordinator->exportClip(r);
    EXPECT_TRUE(exports.empty());
    // Checked without draining the executor: the refusal has to happen within the exportClip call
    // itself.
    EXPECT_TRUE(state->replayModel.pendingExports().empty());
    EXPECT_TRUE(hasAlert("Clip range is from a previous session"));
}

TEST_F(ClipSourceTest, TheOpenSessionExportsIntoTheCurrentClipFolderAndReports) {
    const auto series = writeSession(sessionFolder(), FrameRate{1001, 30000}, 0, 599);
    open(sessionFolder());
    // Changed after the session was opened. The export must follow the setting as it is now and
    // not the folder known at opening.
    state->settings().clipDirectoryURL.set(folder.path() / "other clips");
    const auto saved = request(series.id);
    coordinator->exportClip(saved);
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0].exporter, coordinator->replayTransport().archiveExporter());
    EXPECT_EQ(exports[0].series.id, series.id);
    EXPECT_EQ(exports[0].directory, folder.path() / "other clips");
    EXPECT_EQ(exports[0].request, saved);

    ReplayClip clip;
    clip.id = Uuid::random();
    clip.name = "Save";
    // One clip is already listed, so the check below can tell that the new clip goes to the front
    // and the old one is kept.
    state->clips.set({ReplayClip{}});
    completions[0](clip);
    executor.drain();
    ASSERT_EQ(state->clips().size(), 2u);
    EXPECT_EQ(state->clips().front().id, clip.id);
    EXPECT_TRUE(state->replayModel.pendingExports().empty());
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Clip saved");
    EXPECT_EQ(state->alertsModel.alerts().back().detail, "Save");

    // A second request with an id of its own, finished through the completion at index 1. Its
    // failure must leave the two listed clips as they are.
    const auto failing = request(series.id);
    coordinator->exportClip(failing);
    completions[1](ClipExportError::noSegments());
    executor.drain();
    EXPECT_TRUE(state->replayModel.pendingExports().empty());
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Clip export failed");
    EXPECT_EQ(state->alertsModel.alerts().back().detail, "The requested range is no longer in the buffer.");
    EXPECT_EQ(state->clips().size(), 2u);
}

TEST_F(ClipSourceTest, TheWriteSpeedIsReportedInWholeMegabytes) {
    coordinator->testWriteSpeed();
    // The first alert is there before the test has finished, as its completion is still waiting in
    // the list.
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Testing write speed…");
    EXPECT_TRUE(state->alertsModel.alerts().back().detail.starts_with("Writing 512 MB to "));
    ASSERT_EQ(speedTests.size(), 1u);
    // Megabytes are counted as 1,000,000 bytes: 123,456,789 bytes a second gives 123. With
    // 1,048,576 bytes it would be 117.
    speedTests[0](123'456'789.0);
    executor.drain();
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Write speed: 123 MB/s");
    EXPECT_EQ(state->alertsModel.alerts().back().detail, "");

    coordinator->testWriteSpeed();
    // For a storage error the detail is the error's own text, which tells the operator what to do
    // about the drive.
    speedTests[1](StorageError(std::make_error_code(std::errc::no_space_on_device), "The drive is full."));
    executor.drain();
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Write speed test failed");
    EXPECT_EQ(state->alertsModel.alerts().back().detail, "The drive is full.");
}

TEST_F(ClipSourceTest, ACopyRunsOffTheMainThreadAndACancelledPanelCopiesNothing) {
    const ReplayClip clip = savedClip();
    // Read by reference when the copy is asked for, so each step below sets it beforehand. While
    // empty it stands for a panel that was cancelled.
    std::optional<fs::path> destination;
    EngineCoordinator::ReplaySourceCalls calls;
    calls.chooseCopyDestination = [&](const ReplayClip&) { return destination; };
    // Installs a new set of calls in place of the fixture's. This test neither exports nor
    // measures, so it needs the destination alone.
    coordinator->setReplaySourceCalls(calls);

    coordinator->exportClipCopy(clip);
    // The copy runs on another thread and reports through the executor, so the wait has to come
    // first and the drain second.
    coordinator->listings().waitForClipCopies();
    executor.drain();
    EXPECT_TRUE(alertTitles().empty());

    destination = folder.path() / "Desktop copy.mov";
    coordinator->exportClipCopy(clip);
    coordinator->listings().waitForClipCopies();
    executor.drain();
    EXPECT_EQ(readText(*destination), "movie");
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Clip exported");
    EXPECT_EQ(state->alertsModel.alerts().back().detail, "Desktop copy.mov");

    // The parent folder does not exist, so the copy cannot be created and the failure must be
    // reported.
    destination = folder.path() / "no such folder" / "copy.mov";
    coordinator->exportClipCopy(clip);
    coordinator->listings().waitForClipCopies();
    executor.drain();
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Clip export failed");
}

TEST_F(ClipSourceTest, RenamingAClipNoLongerListedLeavesTheListAlone) {
    const ReplayClip clip = savedClip();
    ReplayClip other;
    other.id = Uuid::random();
    other.name = "Other";
    // The list has another clip in it, so the renamed one is on disk but not in the model.
    state->clips.set({other});
    // The movie is still renamed on disk. The list must gain no entry, and the other clip must
    // keep its name.
    coordinator->renameClip(clip, "Great save");
    EXPECT_TRUE(fs::exists(folder.path() / "clips" / "Great save.mov"));
    ASSERT_EQ(state->clips().size(), 1u);
    EXPECT_EQ(state->clips()[0].name, "Other");

    // A clip whose movie is gone cannot be deleted and stays listed.
    ReplayClip gone = other;
    gone.url = folder.path() / "clips" / "Gone.mov";
    // Has the same id as the listed clip but a movie that does not exist. If the entry were
    // removed before the file was deleted, the list would end up empty.
    coordinator->deleteClip(gone);
    EXPECT_EQ(state->alertsModel.alerts().back().title, "Could not delete clip");
    EXPECT_EQ(state->clips().size(), 1u);
}

}  // namespace
}  // namespace velmorant::test
