// The operator's replay through the model, over fake services: which footage the actions work
// on, what they ask of the engines, the marks and settings they leave, and the texts the
// operator reads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AppTestSupport.h"
#include "capture/TimeFormatter.h"
#include "replay/ReplayInputDevice.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using Calls = std::vector<std::string>;
// Shared bad input: zoomTimeline has to ignore it, and setDelay has to turn it into 0.
const double nan = std::numeric_limits<double>::quiet_NaN();

// Holds an AppState over FakeServices, which logs each request as text, so a test can compare the
// whole list of calls, including their order. The fakes do not publish results back; a test that
// needs an engine's answer writes it into the state or the clocks itself.
class ReplayActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_shared<test::RecordingDefaultsStore>();
        state = test::makeState(store);
        services = std::make_shared<FakeServices>();
        // The calls are cleared right after the services are put in place, so that anything asked
        // during set-up does not show up in a test's expected list.
        state->services.forceSet(services);
        services->clearCalls();
    }

    AppSettings& settings() { return state->settings(); }
    ReplayActionsModel& model() { return state->replayModel; }

    /// A live series at `rate` whose frames `oldest`…`live` are recorded.
    void giveLiveFootage(int64_t oldest, int64_t live, FrameRate rate = FrameRate{1001, 30000}) {
        // A FrameRate is the length of one frame as a fraction of a second: {1001, 30000} is about
        // 29.97 frames a second and {1, 25} is 25.
        state->engine.mutate([&](EngineStatus& engine) {
            engine.captureState = CaptureState::capturing();
            engine.hasFrames = true;
            engine.seriesID = liveSeries;
            engine.seriesStartDate = seriesStart;
            engine.frameRate = rate;
        });
        // Starting from the current snapshot keeps the clock fields that are not set here, such as
        // replayFrame and programFrame, as an earlier step left them.
        ClocksSnapshot clocks = state->clocks.snapshot();
        clocks.oldestFrame = oldest;
        clocks.liveFrame = live;
        state->clocks.apply(clocks);
    }
    // Edits a copy of the clocks and applies it whole, so a test names just the fields it changes
    // and the others keep their values.
    template <class Change>
    void changeClocks(Change&& change) {
        ClocksSnapshot clocks = state->clocks.snapshot();
        change(clocks);
        state->clocks.apply(clocks);
    }
    // The series ID is random and so differs from liveSeries, which lets a test tell whose footage
    // was used. The start date is the same as the live one, and the rate is fixed at 25 frames a
    // second to make dates easy to work out.
    ArchiveStatus archive(const char* name, int64_t oldest, int64_t newest) {
        ArchiveStatus status;
        status.name = name;
        status.url = std::string("/recordings/") + name;
        status.seriesID = Uuid::random();
        status.startDate = seriesStart;
        status.format = settings().mockFormat();
        status.format.frameRate = FrameRate{1, 25};
        status.range = FrameRange{oldest, newest};
        return status;
    }
    // The marker carries the live series even where a test hands it to an archive; those tests
    // tell markers apart by label.
    ReplayMarker marker(int64_t frame, const char* label) {
        ReplayMarker m;
        m.id = Uuid::random();
        m.seriesID = liveSeries;
        m.frame = frame;
        m.label = label;
        return m;
    }
    std::vector<std::string> labels() {
        std::vector<std::string> result;
        for (const auto& m : model().markers()) result.push_back(m.label);
        return result;
    }
    const std::vector<OperatorAlert>& alerts() { return state->alertsModel.alerts(); }
    // Finds the marker by its ID, because the list is sorted by frame and a new marker need not be
    // last. If the ID is missing, the test fails and the first marker is returned so that the
    // caller has something to read; the list must not be empty.
    const ReplayMarker& selectedMarker() {
        const auto& markers = model().markers();
        auto found = std::find_if(markers.begin(), markers.end(),
                                  [&](const ReplayMarker& m) { return m.id == model().selectedMarkerID(); });
        EXPECT_NE(found, markers.end());
        return found != markers.end() ? *found : markers.front();
    }

    const Uuid liveSeries = Uuid::random();
    // Expected marker and footage dates are this date plus the frame number times the frame
    // length.
    const Date seriesStart = *Json::parseDate("2025-03-14T18:00:00Z");
    std::shared_ptr<test::RecordingDefaultsStore> store;
    std::unique_ptr<AppState> state;
    std::shared_ptr<FakeServices> services;
};

// ---- Timeline framing.

TEST_F(ReplayActionsTest, TimelineZoomFitAndCloseRestoreTheZoomBeforeTheFirstFit) {
    auto& zoom = state->delayEditsModel.timelineZoomSeconds;
    // The factor divides the seconds shown: 2 leaves 30 here, and 0.5 further down turns 30 into
    // 60.
    state->zoomTimeline(2);
    EXPECT_EQ(zoom(), 30);
    int told = 0;
    Connection listening = zoom.connect([&](const double&) { ++told; });
    // Zero, negative, NaN and infinite factors must leave the value alone and also not notify
    // listeners, which is why told is checked besides the zoom.
    for (double ignored : {0.0, -2.0, nan, std::numeric_limits<double>::infinity()}) state->zoomTimeline(ignored);
    EXPECT_EQ(zoom(), 30);
    EXPECT_EQ(told, 0);

    // Both fitted values follow length × 1.06 + 1: 600 seconds give 637, and 1 second gives 2.06.
    state->fitTimelineToKeptRecording(600);
    EXPECT_DOUBLE_EQ(zoom(), 637);
    // A second fit must not replace the remembered zoom. The close below returns to 30, the value
    // from before the first fit, and not to 637.
    state->fitTimelineToKeptRecording(1);
    EXPECT_DOUBLE_EQ(zoom(), 2.06);
    state->archiveDidOpen(archive("A", 0, 100), {});
    state->archiveDidClose();
    EXPECT_EQ(zoom(), 30);
    // The remembered zoom is spent: a later close leaves the zoom alone.
    state->zoomTimeline(0.5);
    state->archiveDidClose();
    EXPECT_EQ(zoom(), 60);
}

TEST_F(ReplayActionsTest, PanningMovesTheRightEdgeAndFollowsLiveOnReachingIt) {
    auto& edits = state->delayEditsModel;
    state->panTimeline(-300);  // no live frame yet
    EXPECT_EQ(edits.timelineRightEdge(), 0);
    EXPECT_TRUE(edits.timelineFollowsLive());

    giveLiveFootage(4'000, 10'000);
    // The steps are worked out against the range 4,000 to 10,000. From 9,500, a pan of 600 would
    // reach 10,100 and stops at the live frame, which turns following back on; a pan of −20,000
    // stops at the oldest frame.
    state->panTimeline(-500);
    EXPECT_EQ(edits.timelineRightEdge(), 9'500);
    EXPECT_FALSE(edits.timelineFollowsLive());
    state->panTimeline(600);
    EXPECT_EQ(edits.timelineRightEdge(), 10'000);
    EXPECT_TRUE(edits.timelineFollowsLive());
    state->panTimeline(-20'000);
    EXPECT_EQ(edits.timelineRightEdge(), 4'000);
    EXPECT_FALSE(edits.timelineFollowsLive());
}

// ---- Archive and footage.

TEST_F(ReplayActionsTest, ArchivesSetTheLiveMarkersAsideOnceAndBringThemBackOnClose) {
    model().markers.set({marker(10, "LIVE")});
    model().inPoint.set(5);
    model().outPoint.set(9);
    model().selectedMarkerID.set(model().markers()[0].id);

    state->archiveDidOpen(archive("A", 0, 500), {marker(300, "A2"), marker(20, "A1")});
    EXPECT_EQ(labels(), (std::vector<std::string>{"A1", "A2"}));  // sorted by frame
    EXPECT_FALSE(model().inPoint() || model().outPoint() || model().selectedMarkerID());

    // Points and a selection are set again while A is open, so that opening B has something of A's
    // to clear.
    model().inPoint.set(30);
    model().outPoint.set(40);
    model().selectedMarkerID.set(model().markers()[0].id);
    // B opens straight over A. The live markers were already set aside, so A's list must not
    // overwrite that backup, or the close would bring back A1 and A2 instead of LIVE.
    state->archiveDidOpen(archive("B", 0, 500), {marker(7, "B")});
    EXPECT_EQ(labels(), (std::vector<std::string>{"B"}));
    model().inPoint.set(1);
    model().selectedMarkerID.set(model().markers()[0].id);

    state->archiveDidClose();
    EXPECT_EQ(labels(), (std::vector<std::string>{"LIVE"}));
    EXPECT_FALSE(model().archive() || model().liveMarkersBackup());
    EXPECT_FALSE(model().inPoint() || model().outPoint() || model().selectedMarkerID());

    // An empty live list comes back empty, not as the archive's.
    model().markers.set({});
    state->archiveDidOpen(archive("C", 0, 500), {marker(7, "C")});
    // The backup is an optional list: holding an empty list means there were no live markers,
    // while holding nothing means no archive set them aside. The close needs that difference to
    // know that it must empty the list.
    ASSERT_TRUE(model().liveMarkersBackup());
    EXPECT_TRUE(model().liveMarkersBackup()->empty());
    state->archiveDidClose();
    EXPECT_TRUE(model().markers().empty());
}

TEST(ReplayArchiveActionsTest, ClosingTheArchiveAndClearingPreviewNeedServicesAndClosingAnArchive) {
    // Built without the fixture because the first calls need a state that has no services yet.
    auto model = test::makeState();
    model->clearMediaPreview();
    model->closeArchive();  // no services: nothing, and no crash
    auto services = std::make_shared<FakeServices>();
    model->services.set(services);
    model->closeArchive();
    EXPECT_TRUE(services->calls().empty());
    ArchiveStatus archive;
    archive.name = "Tuesday";
    model->replayModel.archive.set(archive);
    model->closeArchive();
    model->clearMediaPreview();
    // The first two calls both come from the one closeArchive, in this order. The
    // clearMediaPreview made before there were services is not made up for later.
    EXPECT_EQ(services->calls(), (std::vector<std::string>{"detachArchive()", "leaveReplay(true)", "clearMediaPreview()"}));
}

TEST_F(ReplayActionsTest, OpeningTheLiveSessionIsRefusedAndAnotherIsAskedFor) {
    RecordingSessionInfo session;
    session.url = "/recordings/Session 2025-03-14 18.00.00";
    session.isCurrent = true;
    // The refusal rests on isCurrent alone: the same URL with the flag off is passed to the
    // services below.
    state->openArchive(session);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].severity, OperatorAlert::Severity::info);
    EXPECT_EQ(alerts()[0].title, "That is the live session");
    EXPECT_EQ(alerts()[0].detail, "Use REPLAY to review it.");
    EXPECT_TRUE(services->calls().empty());

    session.isCurrent = false;
    state->openArchive(session);
    EXPECT_EQ(services->calls(), (Calls{"openArchive(\"/recordings/Session 2025-03-14 18.00.00\")"}));
}

TEST_F(ReplayActionsTest, FootageIsTheOpenArchiveWhateverTheLiveClocksSay) {
    giveLiveFootage(0, 50);
    EXPECT_EQ(state->footageLiveFrame(), 50);
    EXPECT_EQ(state->footageOldestFrame(), 0);
    EXPECT_EQ(state->footage().seriesID, liveSeries);
    EXPECT_TRUE(state->hasRecording());

    // The archive's range, 120 to 8120, shares no frame with the live 0 to 50, so a value taken
    // from the wrong source cannot pass by chance.
    const ArchiveStatus opened = archive("A", 120, 8120);
    state->archiveDidOpen(opened, {});
    EXPECT_EQ(state->footageLiveFrame(), 8120);
    EXPECT_EQ(state->footageOldestFrame(), 120);
    EXPECT_EQ(state->footage().seriesID, opened.seriesID);
    EXPECT_EQ(state->footage().frameRate, (FrameRate{1, 25}));
    // Frame 8120 at 25 frames a second is 324.8 seconds. The date counts from frame 0, not from
    // the oldest kept frame 120.
    EXPECT_EQ(state->footageLiveDate(), seriesStart + std::chrono::milliseconds(324'800));
    // With no replay frame in the clocks, the head falls back to the newest frame of the footage;
    // a replay frame, once there, wins.
    EXPECT_EQ(state->replayHead(), 8120);
    changeClocks([](ClocksSnapshot& c) { c.replayFrame = 700; });
    EXPECT_EQ(state->replayHead(), 700);

    state->archiveDidClose();
    // The replay frame set above belongs to the clocks, not to the archive. It is cleared here so
    // that the head falls back to the live frame 50.
    changeClocks([](ClocksSnapshot& c) { c.replayFrame.reset(); });
    EXPECT_EQ(state->replayHead(), 50);
    state->engine.mutate([](EngineStatus& engine) { engine.seriesID.reset(); });
    EXPECT_FALSE(state->hasRecording());
}

TEST_F(ReplayActionsTest, AnArchiveWithADamagedRateCountsAtOneFrameASecondAndDatesNow) {
    ArchiveStatus damaged = archive("A", 0, 8120);
    // A timescale of 0 leaves no usable frame length, as it would mean dividing by zero.
    damaged.format.frameRate.timescale = 0;
    state->archiveDidOpen(damaged, {});
    const Date before = std::chrono::system_clock::now();
    const auto date = state->footageLiveDate();
    ASSERT_TRUE(date);
    EXPECT_GE(*date, before);

    // At the fallback of one frame a second, ten seconds back is ten frames: 8120 − 10 = 8110.
    state->seekRelative(-10);
    EXPECT_EQ(services->calls(), (Calls{"seek(8110)"}));
    // Markers date from now rather than from frame × ∞.
    settings().programDelayEnabled.set(false);
    // The program delay is off for this step: with it on, marking while an archive is open can be
    // refused, as the test of the refusals shows.
    state->addMarker(MarkerCategory::goal);
    ASSERT_EQ(model().markers().size(), 1u);
    EXPECT_GE(model().markers()[0].date, before);
}

TEST_F(ReplayActionsTest, KeepWholeShowOffDeletesOnlyAWholeSecondOrMore) {
    struct Row {
        bool capturing, keepWhole;
        double held, buffer;
        std::optional<double> deletes;
    };
    // The answer is the time held beyond the buffer. 1800.4 against 1800 is only 0.4 seconds over
    // and gives nothing, 1801 gives 1, and 3600 gives 1800. It also needs capture to be running
    // and the whole recording to be kept.
    const Row table[] = {
        {true, true, 1800.4, 1800, std::nullopt}, {true, true, 1801, 1800, 1.0},   {true, true, 3600, 1800, 1800.0},
        {true, false, 3600, 1800, std::nullopt},  {false, true, 3600, 1800, std::nullopt},
    };
    for (const Row& row : table) {
        state->engine.mutate([&](EngineStatus& engine) {
            engine.captureState = row.capturing ? CaptureState::capturing() : CaptureState::idle();
        });
        settings().keepWholeRecording.set(row.keepWhole);
        settings().bufferDurationSeconds.set(row.buffer);
        changeClocks([&](ClocksSnapshot& c) { c.bufferHeldSeconds = row.held; });
        EXPECT_EQ(state->keepWholeShowOffDeletesSeconds(), row.deletes) << row.held << " " << row.keepWhole;
    }
}

TEST_F(ReplayActionsTest, EstimateCountsTheCurrentRecordingOnlyOnItsOwnDrive) {
    // This folder lies under /mnt/showdrive, which makes that drive the one the current recording
    // is on.
    settings().recordingRootURL.set("/mnt/showdrive/Ombrel Recordings");
    settings().minimumFreeSpaceGB.set(2.5);
    settings().bufferDurationSeconds.set(900);
    settings().recordProgramOutput.set(true);
    CaptureFormat testInput = settings().mockFormat();
    testInput.width = 1280;
    testInput.height = 720;
    testInput.frameRate = FrameRate{1, 25};
    settings().mockFormat.set(testInput);
    // The figures of the running recording are taken from the estimate published last, so they are
    // planted there and looked for in the new inputs.
    RecordingEstimate published;
    published.inputs.currentISOBytes = 7'000;
    published.inputs.reclaimableBytes = 3'000;
    published.inputs.bufferHeldSeconds = 42;
    state->recordingEstimate.set(published);
    state->engine.mutate([](EngineStatus& engine) { engine.captureState = CaptureState::capturing(); });

    const RecordingDrive showDrive{"/mnt/showdrive", "Show", 500'000, 0, false, true, false};
    const RecordingDrive otherDrive{"/mnt/other", "Other", 900'000, 0, false, true, false};
    RecordingEstimate::Inputs inputs = state->estimate(RecordingCodec::proRes422, otherDrive, std::nullopt).inputs;
    // Free space comes from the drive passed in, while the minimum comes from the settings in
    // decimal gigabytes: 2.5 becomes 2,500,000,000 bytes.
    EXPECT_EQ(inputs.freeBytes, 900'000);
    EXPECT_EQ(inputs.minimumFreeBytes, 2'500'000'000);
    EXPECT_EQ(inputs.bufferSeconds, 900);
    EXPECT_TRUE(inputs.recordsProgram);
    // No capture format yet: the test input's.
    EXPECT_EQ(inputs.bytesPerSecond, double(estimatedBytesPerSecond(RecordingCodec::proRes422, testInput)));
    // What the current recording has written, could give back or holds in its buffer lies on the
    // show drive, so none of it may count towards another one.
    EXPECT_EQ(inputs.currentISOBytes, 0);
    EXPECT_EQ(inputs.reclaimableBytes, 0);
    EXPECT_FALSE(inputs.bufferHeldSeconds);

    inputs = state->estimate(RecordingCodec::proRes422, showDrive, std::nullopt).inputs;
    EXPECT_EQ(inputs.currentISOBytes, 7'000);
    EXPECT_EQ(inputs.reclaimableBytes, 3'000);
    EXPECT_EQ(inputs.bufferHeldSeconds, 42);

    // The input's format, then a format asked for, win over the test input's.
    const CaptureFormat input = settings().captureConfiguration().format;
    state->engine.mutate([&](EngineStatus& engine) { engine.format = input; });
    EXPECT_EQ(state->estimate(RecordingCodec::h264Intra, showDrive, std::nullopt).inputs.bytesPerSecond,
              double(estimatedBytesPerSecond(RecordingCodec::h264Intra, input)));
    // The engine still has its own format at this point. The format passed as the last argument
    // must win over it, so that a format not in use yet can be estimated.
    EXPECT_EQ(state->estimate(RecordingCodec::h264Intra, showDrive, testInput).inputs.bytesPerSecond,
              double(estimatedBytesPerSecond(RecordingCodec::h264Intra, testInput)));
}

// ---- Replay and review transport.

TEST_F(ReplayActionsTest, ShuttleSetsTheNextSpeedAndPlaysOnlyWhenPaused) {
    struct Row {
        bool forward;
        ReplaySpeed speed;
        bool playing;
        Calls calls;
    };
    // The forward ladder ends at 8× and the reverse one at −4×: at the end no speed is asked for,
    // only play() if paused. A press against the current direction starts at 1× or −1×, whatever
    // the old speed was, and setSpeed comes before play().
    const Row table[] = {
        {true, ReplaySpeed::octuple, false, {"play()"}},
        {true, ReplaySpeed::octuple, true, {}},
        {true, ReplaySpeed::quadruple, true, {"setSpeed(8×)"}},
        {true, ReplaySpeed::reverse2x, false, {"setSpeed(1×)", "play()"}},
        {false, ReplaySpeed::half, true, {"setSpeed(\u22121×)"}},
        {false, ReplaySpeed::reverse4x, false, {"play()"}},
        {false, ReplaySpeed::reverse1x, false, {"setSpeed(\u22122×)", "play()"}},
    };
    for (const Row& row : table) {
        // The speed and play state are written for each row, because the fake services do not
        // apply what the row before asked for.
        state->replay.mutate([&](ReplayStatus& replay) {
            replay.speed = row.speed;
            replay.isPlaying = row.playing;
        });
        services->clearCalls();
        row.forward ? state->shuttleForward() : state->shuttleReverse();
        EXPECT_EQ(services->calls(), row.calls) << title(row.speed) << (row.forward ? " forward" : " reverse");
    }
}

TEST_F(ReplayActionsTest, ReviewShuttleAlternatesBetweenItsTwoRungs) {
    ASSERT_EQ(state->review().speed, ReplaySpeed::normal);
    std::vector<std::string> asked;
    for (int press = 0; press < 3; ++press) {
        services->clearCalls();
        state->reviewShuttleReverse();
        // The last call is taken because the first press also has to open the review, which is
        // logged before the speed.
        const std::string last = services->calls().back();
        asked.push_back(last);
        // The review engine publishes the speed back.
        const ReplaySpeed set = last == "reviewSetSpeed(\u22122×)" ? ReplaySpeed::reverse2x : ReplaySpeed::reverse1x;
        // Without this step the speed would stay at normal and each press would ask for −1× again.
        // From −1× the next is −2×, and from −2× it returns to −1×.
        state->review.mutate([&](ReplayStatus& review) { review.speed = set; });
    }
    EXPECT_EQ(asked, (Calls{"reviewSetSpeed(\u22121×)", "reviewSetSpeed(\u22122×)", "reviewSetSpeed(\u22121×)"}));

    services->clearCalls();
    // The review runs at −1× here, so the first forward press turns round to 1×; only the one
    // after that reaches 2×.
    state->reviewShuttleForward();
    EXPECT_EQ(services->calls(), (Calls{"reviewSetSpeed(1×)"}));
    state->review.mutate([&](ReplayStatus& review) { review.speed = ReplaySpeed::normal; });
    services->clearCalls();
    state->reviewShuttleForward();
    EXPECT_EQ(services->calls(), (Calls{"reviewSetSpeed(2×)"}));
}

TEST_F(ReplayActionsTest, ReviewActionsOpenTheReviewFirstAndExitClearsTheCutPreview) {
    changeClocks([](ClocksSnapshot& c) { c.programFrame = 640; });
    state->reviewStep(1);
    // The review opens at the frame on Program, 640, as the clocks give it.
    EXPECT_TRUE(model().isReviewing());
    EXPECT_EQ(services->calls(), (Calls{"reviewEnter(640)"}));
    services->clearCalls();
    state->reviewSetSpeed(ReplaySpeed::half);  // already open: no second entry
    EXPECT_EQ(services->calls(), (Calls{"reviewSetSpeed(0.5×)"}));

    // Set by hand so that the exit has a cut preview to clear.
    state->delayEditsModel.isPreviewingCut.set(true);
    services->clearCalls();
    state->exitReview();
    EXPECT_FALSE(model().isReviewing());
    EXPECT_FALSE(state->delayEditsModel.isPreviewingCut());
    EXPECT_EQ(services->calls(), (Calls{"reviewExit()"}));

    // Without services the review still opens; nothing is asked.
    state->services.forceSet(nullptr);
    state->reviewTogglePlayPause();
    EXPECT_TRUE(model().isReviewing());
}

TEST_F(ReplayActionsTest, SeekRelativeMovesFromTheReplayHead) {
    state->seekRelative(-10);  // no head, no footage
    EXPECT_TRUE(services->calls().empty());

    giveLiveFootage(0, 5000, FrameRate{1, 50});
    changeClocks([](ClocksSnapshot& c) { c.replayFrame = 1000; });
    // Ten seconds at 50 frames a second are 500 frames, so 1000 becomes 500. The next seek again
    // starts from 1000, because the fake services do not move the replay frame.
    state->seekRelative(-10);
    state->seekRelative(0.01);  // half a frame rounds away from zero
    // Five frames below the largest 64-bit value, a jump of 500 would overflow; the target must
    // stop at the maximum instead of wrapping to a negative frame.
    changeClocks([](ClocksSnapshot& c) { c.replayFrame = std::numeric_limits<int64_t>::max() - 5; });
    state->seekRelative(10);
    EXPECT_EQ(services->calls(), (Calls{"seek(500)", "seek(1001)", "seek(9223372036854775807)"}));
}

TEST_F(ReplayActionsTest, TheDecksTransportReachesTheseActions) {
    // The deck's buttons are tried with the Replay page selected, where a nudge is a seek in
    // seconds and Set In takes the replay head.
    state->sidebar.set(SidebarItem::replay);
    giveLiveFootage(0, 5000, FrameRate{1, 50});
    changeClocks([](ClocksSnapshot& c) { c.replayFrame = 1000; });
    state->deckNudge(-10);
    EXPECT_EQ(services->calls(), (Calls{"seek(500)"}));
    state->deckSetIn();
    EXPECT_EQ(model().inPoint(), 1000);
}

TEST_F(ReplayActionsTest, ReplayDelayIsNeverNegativeAndIsSavedAndSent) {
    state->engine.mutate([](EngineStatus& engine) { engine.frameRate = FrameRate{1, 50}; });
    struct Row {
        double seconds, delay;
        int64_t frames;
    };
    // At 50 frames a second, 2.5 seconds are 125 frames; −3 and NaN both end as 0. The cleaned
    // value, not the one passed in, must reach the replay status, the setting and its stored form,
    // and the engine gets it in frames.
    for (const Row& row : {Row{2.5, 2.5, 125}, Row{-3, 0, 0}, Row{nan, 0, 0}}) {
        services->clearCalls();
        store->writes.clear();
        state->setDelay(row.seconds);
        EXPECT_EQ(state->replay().delaySeconds, row.delay) << row.seconds;
        EXPECT_EQ(state->replay().delayFrames, row.frames) << row.seconds;
        EXPECT_EQ(settings().defaultDelaySeconds(), row.delay) << row.seconds;
        EXPECT_EQ(*store->object("defaultDelaySeconds"), nlohmann::json(row.delay)) << row.seconds;
        EXPECT_EQ(services->calls(), (Calls{"setDelay(" + std::to_string(row.frames) + ")"})) << row.seconds;
    }
}

TEST_F(ReplayActionsTest, PlayInToOutPlaysAnOrderedRangeOrExplainsWhatIsMissing) {
    model().inPoint.set(100);
    model().outPoint.set(250);
    state->playInToOut(false);
    EXPECT_EQ(services->calls(), (Calls{"playRange(100, 250, false)"}));

    // Equal points, reversed points and a missing Out are refused alike. Reversed points are not
    // swapped here, unlike in saveClip, where 500 and 200 become the clip 200 to 500.
    for (auto [in, out] : {std::pair<std::optional<int64_t>, std::optional<int64_t>>{300, 300}, {300, 200}, {300, std::nullopt}}) {
        state->alertsModel.alerts.set({});
        services->clearCalls();
        model().inPoint.set(in);
        model().outPoint.set(out);
        state->playInToOut(true);
        EXPECT_TRUE(services->calls().empty());
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].severity, OperatorAlert::Severity::info);
        EXPECT_EQ(alerts()[0].title, "Set In and Out first");
        EXPECT_EQ(alerts()[0].detail, "Mark In (I) and Out (O) on the replay, then play between them.");
    }

    // A jump of the replay while it is on Program stops here, named after the action, unless
    // Alt is held.
    state->sidebar.set(SidebarItem::replay);
    // The guard is set up with the replay both in replay mode and as the source of Program.
    state->replay.mutate([](ReplayStatus& status) { status.mode = ProgramMode::replay; });
    state->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::replay; });
    // The Alt key is read through a replaceable function, so the test can hold and release it
    // without a keyboard.
    state->altKeyHeld = [] { return false; };
    model().inPoint.set(100);
    model().outPoint.set(250);
    services->clearCalls();
    state->playInToOut(true);
    EXPECT_TRUE(services->calls().empty());
    ASSERT_FALSE(alerts().empty());
    // The alert from the loop's last round is still in the list, so the newest one is looked at.
    EXPECT_EQ(alerts().back().title, "Vazaro is on Program");
    // rfind with position 0 only matches at the start, so this checks how the detail begins and
    // leaves the rest of it open.
    EXPECT_EQ(alerts().back().detail.rfind("Playing from In would show on Program.", 0), 0u);
    state->altKeyHeld = [] { return true; };
    state->playInToOut(true);
    EXPECT_FALSE(services->calls().empty());
}

TEST_F(ReplayActionsTest, ReplayTileIsOnAirWhenLiveOrBeingTransitionedTo) {
    const Uuid replayInput = ReplayInputDevice::inputID, camera = Uuid::random();
    struct Row {
        std::optional<Uuid> live, preview;
        bool transitioning, onAir;
    };
    // The replay is on air when it is the live input, or when it is the preview and a transition
    // is running. As a preview without a transition it is not, and neither are missing IDs or
    // another input.
    const Row table[] = {
        {replayInput, std::nullopt, false, true}, {camera, replayInput, true, true},
        {camera, replayInput, false, false},      {replayInput, camera, true, true},
        {std::nullopt, std::nullopt, true, false}, {camera, camera, true, false},
    };
    for (const Row& row : table) {
        state->switcher.mutate([&](SwitcherState& switcher) {
            switcher.liveID = row.live;
            switcher.previewID = row.preview;
            switcher.isTransitioning = row.transitioning;
        });
        EXPECT_EQ(state->replayTileOnAir(), row.onAir) << row.transitioning;
    }
}

// ---- Markers and points.

TEST_F(ReplayActionsTest, AMarkerTakesItsCategorysLookAndItsSortedPlace) {
    giveLiveFootage(0, 9000, FrameRate{1, 25});
    settings().programDelayEnabled.set(false);
    // Two markers already share frame 500, the frame marked next. The new one has to land behind
    // both, so markers on equal frames keep the order they were added in.
    model().markers.set({marker(100, "OLD"), marker(500, "FIRST"), marker(500, "SECOND")});
    model().nextMarkerCategory.set(MarkerCategory::shot);

    // Connected after the list is filled, so only the changes made by addMarker are counted.
    int listChanges = 0;
    Connection listening = model().markers.connect([&](const auto&) { ++listChanges; });
    changeClocks([](ClocksSnapshot& c) { c.replayFrame = 500; });
    state->replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::replay; });
    // Without a category the marker takes nextMarkerCategory, which was set to shot above.
    state->addMarker(std::nullopt);
    EXPECT_EQ(listChanges, 2);  // the append, then the sort
    EXPECT_EQ(labels(), (std::vector<std::string>{"OLD", "FIRST", "SECOND", "SHOT"}));
    const ReplayMarker& shot = model().markers()[3];
    EXPECT_EQ(shot.category, MarkerCategory::shot);
    EXPECT_EQ(shot.colorHex, "#34C759");
    EXPECT_EQ(shot.seriesID, liveSeries);
    // Frame 500 at 25 frames a second is 20 seconds after the start of the series.
    EXPECT_EQ(shot.date, seriesStart + std::chrono::seconds(20));
    EXPECT_TRUE(shot.notes.empty());
    EXPECT_EQ(model().selectedMarkerID(), shot.id);
    // The services are told once, with the finished list, although the list itself changed twice.
    EXPECT_EQ(services->calls(), (Calls{"markersChanged([4 items])"}));

    changeClocks([](ClocksSnapshot& c) { c.replayFrame = 50; });
    // Frame 50 sorts to the front and moves the other markers along. The selection is kept as an
    // ID, so it still names the new marker after the sort.
    state->addMarker(MarkerCategory::bigMoment);
    EXPECT_EQ(model().markers()[0].label, "BIG MOMENT");
    EXPECT_EQ(model().markers()[0].colorHex, "#FFCC00");
    EXPECT_EQ(model().selectedMarkerID(), model().markers()[0].id);

    // In live mode the replay's frame does not count: the newest frame does.
    state->replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::live; });
    state->addMarker(MarkerCategory::foul);
    EXPECT_EQ(model().markers().back().frame, 9000);
    EXPECT_EQ(model().markers().back().colorHex, "#FF9F0A");
}

TEST_F(ReplayActionsTest, WithTheDelayOnTheDashboardMarksWhatProgramShows) {
    giveLiveFootage(0, 9750, FrameRate{1, 25});
    settings().programDelayEnabled.set(true);
    // Every possible source has a frame of its own: 9750 live, 9000 on Program, 8800 in review and
    // 400 in the replay. The marked frame therefore shows which source was used.
    changeClocks([](ClocksSnapshot& c) {
        c.programFrame = 9000;
        c.replayFrame = 400;
    });
    state->replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::replay; });
    struct Row {
        SidebarItem sidebar;
        bool reviewing;
        int64_t frame;
    };
    // The review's position is asked of the services here; the clocks carry no review frame in
    // this test.
    services->reviewFrame = 8800;
    // The Dashboard and Program Delay pages mark the Program frame, or the review's frame while
    // reviewing. The Replay page marks the replay frame even with the delay on.
    for (const Row& row : {Row{SidebarItem::dashboard, false, 9000}, Row{SidebarItem::programDelay, false, 9000},
                           Row{SidebarItem::dashboard, true, 8800}, Row{SidebarItem::replay, false, 400}}) {
        state->sidebar.set(row.sidebar);
        model().isReviewing.set(row.reviewing);
        state->addMarker(MarkerCategory::goal);
        const ReplayMarker& added = selectedMarker();
        EXPECT_EQ(added.frame, row.frame) << toString(row.sidebar) << row.reviewing;
        EXPECT_EQ(added.seriesID, liveSeries);
    }
}

TEST_F(ReplayActionsTest, MarkingRefusalsAndTheLogLine) {
    settings().programDelayEnabled.set(true);
    state->archiveDidOpen(archive("A", 0, 100), {});
    state->addMarker(MarkerCategory::goal);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].severity, OperatorAlert::Severity::info);
    EXPECT_EQ(alerts()[0].title, "Close the archived session to mark the live recording");
    EXPECT_EQ(alerts()[0].detail, "");
    state->archiveDidClose();

    state->alertsModel.alerts.set({});
    state->addMarker(MarkerCategory::goal);  // no frame and no series
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "No footage to mark");
    EXPECT_TRUE(model().markers().empty());
    EXPECT_TRUE(services->calls().empty());

    giveLiveFootage(0, 9000, FrameRate{1, 25});
    // Frame 4512 at 25 frames a second is 180.48 seconds, hence the 180,480 milliseconds added to
    // the start date below.
    changeClocks([](ClocksSnapshot& c) { c.programFrame = 4512; });
    // The capture has to exist before the marker is added, or the log line would be missed.
    test::LogCapture log;
    state->addMarker(MarkerCategory::goal);
    const Date date = seriesStart + std::chrono::milliseconds(180'480);
    EXPECT_TRUE(log.contains("Marker GOAL at frame 4512 (" + TimeFormatter::clock(date) + ")"));
    EXPECT_EQ(model().markers()[0].date, date);

    // A series without a start date dates the marker now.
    state->engine.mutate([](EngineStatus& engine) { engine.seriesStartDate.reset(); });
    const Date before = std::chrono::system_clock::now();
    state->addMarker(MarkerCategory::goal);
    // Both markers are on frame 4512; the later one sorts behind the earlier, so back() is the
    // undated one.
    EXPECT_GE(model().markers().back().date, before);
}

TEST_F(ReplayActionsTest, InAndOutFollowTheReplayHeadAndEditCursorFollowsTheReview) {
    state->markIn();
    EXPECT_FALSE(model().inPoint());
    giveLiveFootage(0, 700);
    // There is no replay frame yet, so In takes the live frame 700. Out then takes the replay
    // frame 300.
    state->markIn();
    changeClocks([](ClocksSnapshot& c) { c.replayFrame = 300; });
    state->markOut();
    EXPECT_EQ(model().inPoint(), 700);
    EXPECT_EQ(model().outPoint(), 300);  // order is left to the range actions
    state->clearInOut();
    EXPECT_FALSE(model().inPoint() || model().outPoint());

    struct Row {
        bool reviewing;
        std::optional<int64_t> engineFrame, reviewFrame, programFrame, cursor;
    };
    // While reviewing, the frame reported by the engine comes first, then the review frame in the
    // clocks, then the Program frame. Outside a review only the Program frame counts, and without
    // one there is no cursor, even if review frames are left over.
    const Row table[] = {
        {false, 5, 6, 7, 7},
        {false, 5, 6, std::nullopt, std::nullopt},
        {true, 5, 6, 7, 5},
        {true, std::nullopt, 6, 7, 6},
        {true, std::nullopt, std::nullopt, 7, 7},
    };
    for (const Row& row : table) {
        model().isReviewing.set(row.reviewing);
        services->reviewFrame = row.engineFrame;
        changeClocks([&](ClocksSnapshot& c) {
            c.reviewFrame = row.reviewFrame;
            c.programFrame = row.programFrame;
        });
        EXPECT_EQ(state->editCursor(), row.cursor) << row.reviewing;
    }
    // Runs over all sidebar items, so an item added later must count as not Program, or this line
    // must change with it.
    for (SidebarItem item : allSidebarItems) {
        state->sidebar.set(item);
        EXPECT_EQ(state->editContextIsProgram(), item == SidebarItem::dashboard || item == SidebarItem::programDelay);
    }
}

// ---- Clips.

TEST_F(ReplayActionsTest, SaveClipChoosesItsRangeAndNamesItByTheDate) {
    giveLiveFootage(0, 1000, FrameRate{1, 25});
    struct Row {
        const char* name;
        std::optional<int64_t> in, out, head;
        FrameRange available;
        FrameRange clip;
    };
    // Reversed points are put in order, and the range is kept within the available frames. With no
    // points the clip lies around the head: from 20 it runs on 125 frames, five seconds at 25 a
    // second, to 145, and its start is held at 0. An In of 950 is pulled back to 900, which leaves
    // a clip of a single frame, and that is allowed.
    const Row table[] = {
        {"reversed points", 500, 200, std::nullopt, {0, 1000}, {200, 500}},
        {"only In", 100, std::nullopt, std::nullopt, {300, 900}, {300, 900}},
        {"rolls around the head", std::nullopt, std::nullopt, 20, {0, 1000}, {0, 145}},
        {"In beyond the newest frame", 950, std::nullopt, std::nullopt, {0, 900}, {900, 900}},
    };
    for (const Row& row : table) {
        changeClocks([&](ClocksSnapshot& c) {
            c.oldestFrame = row.available.lowerBound;
            c.liveFrame = row.available.upperBound;
            c.replayFrame = row.head;
        });
        model().inPoint.set(row.in);
        model().outPoint.set(row.out);
        // Requests stay in this list after a save, so it is emptied for each row to keep the count
        // at one.
        model().pendingExports.set({});
        services->clearCalls();
        test::LogCapture log;
        state->saveClip(std::nullopt);
        ASSERT_EQ(model().pendingExports().size(), 1u) << row.name;
        const ClipExportRequest& request = model().pendingExports()[0];
        EXPECT_EQ(request.seriesID, liveSeries) << row.name;
        EXPECT_EQ((FrameRange{request.inFrame, request.outFrame}), row.clip) << row.name;
        ASSERT_TRUE(request.name.starts_with("Clip ")) << request.name;
        // Skips the five characters of "Clip " and reads the stamp back. Formatting it again must
        // give the same name, which checks the form without knowing the time of the save.
        const auto stamp = TimeFormatter::parseSessionStamp(request.name.substr(5));
        ASSERT_TRUE(stamp) << request.name;
        EXPECT_EQ(request.name, "Clip " + TimeFormatter::sessionStamp(*stamp));
        EXPECT_FALSE(request.markerLabel);
        EXPECT_TRUE(request.notes.empty());
        EXPECT_EQ(services->calls(), (Calls{"exportClip(…)"})) << row.name;
        EXPECT_TRUE(log.contains(fmt::format("Clip requested: {} frames {}\u2013{}", request.name, row.clip.lowerBound,
                                             row.clip.upperBound)))
            << row.name;
    }

    // A given name is kept, and an open archive's frames are the available ones.
    state->archiveDidOpen(archive("A", 120, 8120), {});
    // Set after opening, because opening an archive clears the points. In 0 lies before the
    // archive's first frame and moves up to 120; the missing Out ends up at the newest frame,
    // 8120.
    model().inPoint.set(0);
    state->saveClip("Winner");
    const ClipExportRequest& last = model().pendingExports().back();
    EXPECT_EQ(last.name, "Winner");
    EXPECT_EQ(last.seriesID, model().archive()->seriesID);
    EXPECT_EQ((FrameRange{last.inFrame, last.outFrame}), (FrameRange{120, 8120}));
}

TEST_F(ReplayActionsTest, SaveClipRefusesWithoutFootageOrWithAnEmptyRange) {
    // No series exists at all at this point, which is the first of the two cases reported as
    // nothing to export.
    state->saveClip(std::nullopt);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].severity, OperatorAlert::Severity::info);
    EXPECT_EQ(alerts()[0].title, "Nothing to export yet");
    EXPECT_EQ(alerts()[0].detail, "");
    EXPECT_TRUE(model().pendingExports().empty());
    EXPECT_TRUE(services->calls().empty());

    // A series whose clocks have no range yet is refused alike.
    state->engine.mutate([&](EngineStatus& engine) { engine.seriesID = liveSeries; });
    state->alertsModel.alerts.set({});
    state->saveClip(std::nullopt);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].title, "Nothing to export yet");

    giveLiveFootage(300, 900);
    // The points 10 and 20 both lie before the oldest frame, 300. In the second pair only Out is
    // given and the head, at 2000, is far beyond the newest frame, 900. Neither pair leaves a
    // usable range, so there is a warning and not the info alert for missing footage.
    for (auto [in, out] : {std::pair<std::optional<int64_t>, std::optional<int64_t>>{10, 20}, {std::nullopt, 500}}) {
        state->alertsModel.alerts.set({});
        model().inPoint.set(in);
        model().outPoint.set(out);
        changeClocks([](ClocksSnapshot& c) { c.replayFrame = 2000; });  // the rolls miss the frames
        state->saveClip(std::nullopt);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0].severity, OperatorAlert::Severity::warning);
        EXPECT_EQ(alerts()[0].title, "Invalid clip range");
    }
    // Checked after the loop, so it covers all the refusals above: none of them may leave a
    // request waiting or reach the services.
    EXPECT_TRUE(model().pendingExports().empty());
    EXPECT_TRUE(services->calls().empty());
}

}  // namespace
}  // namespace velmorant
