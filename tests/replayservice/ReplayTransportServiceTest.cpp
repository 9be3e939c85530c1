// The replay transport service on its own: recordings written by the recording's own segment
// writer, a Program bus, engines ticked by hand on a clock that moves only when told, and a main
// thread drained by hand.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/HostTime.h"
#include "base/Json.h"
#include "base/SerialQueue.h"
#include "base/MainExecutor.h"
#include "capture/CaptureConfiguration.h"
#include "capture/RecordingSeries.h"
#include "capture/VideoFrameStore.h"
#include "program/ProgramBus.h"
#include "recording/ArchivedRecording.h"
#include "replay/ReplayAudioFeeder.h"
#include "replay/ReplayInputDevice.h"
#include "replayservice/MarkersFile.h"
#include "replayservice/ReplayTransportHost.h"
#include "replayservice/ReplayTransportService.h"
#include "replay/support/ReplayFixtures.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using Event = ReplayEngine::Event;

// An engine event as it reached the service's listener, with the kind of engine it came from. The
// callback connected in make() appends these while the main executor is drained, so an empty list
// before a drain says nothing about what is still on its way.
struct Heard {
    ReplayEngineKind kind;
    Event event;
};

/// A recording of frames 0…39 in two finished segment files at `rate`, with its series.
struct Recording {
    // The initialiser list sets up the frames generator because the body hands it to the segment
    // writer. The source comes from its default member initialiser, which also runs before the
    // body, so setIndex can be called on it here.
    Recording(const std::filesystem::path& folder, FrameRate rate) : frames(rate) {
        series.id = Uuid::random();
        series.format = test::fixtureFormat(rate);
        series.audio = AudioFormat{48000, 2, 32};
        std::vector<RecordingSegment> segments;
        // The end frame passed is inclusive: segment 1 covers 0 to 19 and segment 2 covers 20 to
        // 39. The newest frame is therefore 39, the number from which the expected positions below
        // are worked out. Changing the lengths here changes those expectations too.
        for (int i = 0; i < 2; ++i)
            segments.push_back(test::writeSegment(folder, i + 1, i * 20, i * 20 + 19, frames, series.format,
                                                  series.audio, series.id));
        source->setIndex(test::fixtureIndex(segments, series.format));
    }
    /// Leaves `folder` as the recorder does at the end of a session: its series and index.
    void finishSession(const std::filesystem::path& folder) const {
        // The index is rebuilt from the segments the source already holds, so the session on disk
        // describes the same files the constructor wrote. Pass the folder that was given to the
        // constructor. ArchivedRecording::open is later pointed at that folder.
        SegmentIndex index(series, source->index()->segments);
        index.write(folder);
        writeJsonAtomically(folder / ArchivedRecording::seriesFileName, toJson(series));
    }
    test::ProResFrames frames;
    RecordingSeries series;
    // Shared because the service, and any angle source made from this recording, take their own
    // reference to it.
    std::shared_ptr<test::FakeFrameSource> source = std::make_shared<test::FakeFrameSource>();
};

/// The show around the transport: its state, footage and settings as the test sets them, with
/// what the transport told and asked of it.
struct FakeHost final : ReplayTransportHost {
    ReplayTransportState transport() const override { return state; }
    // The change is applied at once on the caller's thread, so a test can read the new state right
    // after a command, without draining anything. The engine's own status needs its queue drained
    // first.
    void changeTransport(const std::function<void(ReplayTransportState&)>& change) override {
        change(state);
        ++changes;
    }
    bool hasFootage() const override { return footage; }
    bool pausesOnEnter() const override { return pauses; }
    bool replaysProgram() const override { return program; }
    // Just the title is kept; the explanatory text is dropped, so the tests pin which notice was
    // given and how many times, but not its wording in full.
    void inform(const std::string& title, const std::string&) override { told.push_back(title); }
    void chooseDefaultAngle() override { ++angleChoices; }
    void closeArchiveAndLeave(bool restoringFeed) override { leaves.push_back(restoringFeed); }

    ReplayTransportState state;
    bool footage = true;
    bool pauses = false;
    bool program = true;
    int changes = 0;
    int angleChoices = 0;
    std::vector<std::string> told;
    std::vector<bool> leaves;
};

class ReplayTransportServiceTest : public ::testing::Test {
protected:
    // Builds a fresh service over the fixture's shared parts and connects the listeners. Tests
    // that loop call it once a round, after resetting the previous service and clearing its
    // connections. The bus, the picture stores and the collected lists are not renewed, so what an
    // earlier round left in them is still there.
    void make(std::shared_ptr<FrameSource> recording) {
        ReplayTransportService::Dependencies dependencies;
        dependencies.main = &main;
        dependencies.host = &host;
        dependencies.recording = std::move(recording);
        // Reads the fixture's member at the time of the call, so a test can move the live edge
        // after the service has been made. The session folder below works the same way.
        dependencies.liveFrames = [this] { return liveEdge; };
        dependencies.sessionFolder = [this](const Uuid& series) -> std::optional<std::filesystem::path> {
            // With folderSeries set, another series gets no folder at all. With it unset, every
            // series gets sessionFolder, which may itself be empty and then means that there is no
            // session to save into.
            if (folderSeries && *folderSeries != series) return std::nullopt;
            return sessionFolder;
        };
        dependencies.bus = bus;
        dependencies.replayPictures = replayPictures;
        dependencies.reviewPictures = reviewPictures;
        dependencies.playout.clock = &clock;
        // Without a timer the engines advance just when run() ticks them, and the test clock moves
        // nowhere else. That is what makes exact frame numbers possible in the expectations.
        dependencies.playout.runsTimer = false;
        service = std::make_unique<ReplayTransportService>(std::move(dependencies));
        connections.add(service->connectEngineEvent(
            [this](ReplayEngineKind kind, const Event& event) { heard.push_back({kind, event}); }));
        connections.add(service->connectMarkersFailed(
            [this](const std::string& failure) { markerFailures.push_back(failure); }));
        connections.add(service->connectInputShown([this] { ++shown; }));
        connections.add(service->connectInputHidden([this] { ++hidden; }));
    }

    /// Waits for what `engine` was asked, then runs `ticks` ticks half a frame of `rate` apart.
    void run(ReplayEngine& engine, const FrameRate& rate, int ticks = 0) {
        // Commands such as enter or play are carried out on the engine's queue. Draining first
        // makes sure that the ticks act on the new state and not on the one before the command.
        engine.queue().drain();
        for (int i = 0; i < ticks; ++i) {
            // Half a frame in nanoseconds, the fraction cut off: at 1001/60000 s a frame this is
            // 8341666. Twenty ticks thus cover about ten frames, enough to play from 36 to the
            // newest frame, 39.
            clock.advance(int64_t(rate.seconds(1) * 5e8));
            // The tick runs on the engine's own queue and is waited for. Work that a tick puts on
            // the queue may still be outstanding when run() returns, which is why tests that wait
            // for an event drain the queue once more.
            engine.queue().sync([&] { engine.tick(); });
        }
    }

    /// A recording at `rate` in a folder of its own, kept for the test's life.
    const Recording& record(FrameRate rate) {
        // Folders and recordings are held through pointers, so the reference returned here stays
        // valid when a later call makes the vectors grow. showWithAngle depends on this, as it
        // records twice and keeps the first reference.
        folders.push_back(std::make_unique<test::TemporaryFolder>());
        recordings.push_back(std::make_unique<Recording>(folders.back()->path(), rate));
        return *recordings.back();
    }

    /// A service with the show's engine over a recording at `rate`, and the source of an
    /// angle recorded at that rate.
    struct ShowAndAngle {
        // Refers into the fixture's recordings, so it may be used for the rest of the test,
        // whereas the angle source beside it is a value of its own.
        const Recording& show;
        ReplayTransportService::AngleSource angle;
    };
    // The angle is recorded but not selected: after this call the show's engine is still the
    // active one, and the test chooses when selectAngle is called.
    ShowAndAngle showWithAngle(FrameRate rate) {
        const Recording& show = record(rate);
        const Recording& angle = record(rate);
        make(show.source);
        service->buildShow(show.series);
        return {show, {angle.source, angle.series, std::nullopt}};
    }

    /// The frame number carried by the picture in `store` (its luma), −1 without one.
    static int64_t pictureCounter(const VideoFrameStore& store) {
        const auto frame = store.frame();
        if (!frame) return -1;
        const auto& picture = *frame->pixelBuffer;
        // Reads row 10, pixel 10, at two bytes a pixel with the luma in the second byte. The luma
        // tells the frame number modulo 25 only, so frame 31 reads as 6 and frame 6 would read the
        // same. Tests therefore check frameIndex as well.
        return test::lumaToFrameMod25(picture.data(0)[picture.stride(0) * 10 + 2 * 10 + 1]);
    }

    test::TemporaryFolder folder;
    std::vector<std::unique_ptr<test::TemporaryFolder>> folders;
    std::vector<std::unique_ptr<Recording>> recordings;
    FakeHost host;
    TestHostClock clock;
    ManualExecutor main;
    std::shared_ptr<ProgramBus> bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
    std::shared_ptr<VideoFrameStore> replayPictures = std::make_shared<VideoFrameStore>();
    std::shared_ptr<VideoFrameStore> reviewPictures = std::make_shared<VideoFrameStore>();
    std::optional<std::filesystem::path> sessionFolder;
    /// The series the recording keeps `sessionFolder` for; any while none.
    std::optional<Uuid> folderSeries;
    /// The live recording's newest frame as the session tells it; none: the recording's own end.
    std::optional<int64_t> liveEdge;
    // Declared after the executor, host and clock it holds plain pointers to, so it is destroyed
    // before them. Keep that order when adding members.
    std::unique_ptr<ReplayTransportService> service;
    std::vector<Heard> heard;
    std::vector<std::string> markerFailures;
    int shown = 0;
    int hidden = 0;
    // Last, so that it is destroyed first: the listeners are disconnected while the lists and
    // counters they write to still exist.
    ConnectionBag connections;
};

// The tests that loop over these run at 59.94 and 29.97 frames a second, so that nothing may
// depend on a whole number of frames a second or on one fixed frame length.
const FrameRate rates[] = {FrameRate{1001, 60000}, FrameRate{1001, 30000}};

TEST_F(ReplayTransportServiceTest, TheShowsEngineReplaysTheRecordedPicturesOntoTheBusAndTheReplayInput) {
    for (const FrameRate rate : rates) {
        SCOPED_TRACE(rate.fps());
        test::TemporaryFolder recorded;
        Recording recording(recorded.path(), rate);
        make(recording.source);
        EXPECT_EQ(service->active(), nullptr);
        service->replayInput()->start(CaptureConfiguration::standard());

        service->buildShow(recording.series);
        ReplayEngine* engine = service->show();
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(service->active(), engine);
        // The steps build on one another: 10, then 10 + 3 = 13, then 13 - 5 = 8, and last a jump
        // to 31 whatever came before. The first three lie in the first segment file and 31 in the
        // second, so the seek also crosses files.
        struct Step {
            const char* what;
            std::function<void()> act;
            int64_t frame;
        } steps[] = {
            {"enter", [&] { engine->enter(10, true); }, 10},
            {"step", [&] { engine->step(3); }, 13},
            {"step back", [&] { engine->step(-5); }, 8},
            {"seek", [&] { engine->seek(31); }, 31},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            // No ticks are asked for: the engine is paused, and its picture must be out as soon as
            // its queue has finished the command.
            run(*engine, rate);
            ASSERT_TRUE(replayPictures->frame());
            // In the second round the store still holds a picture from the first, so its mere
            // presence proves little there. The frame number is what shows that this step
            // delivered it.
            EXPECT_EQ(replayPictures->frame()->frameIndex, step.frame);
            EXPECT_EQ(pictureCounter(*replayPictures), step.frame % 25) << "the recorded picture itself";
            const auto onBus = bus->lastFrame(ProgramSource::replay);
            ASSERT_TRUE(onBus);
            EXPECT_EQ(onBus->source, ProgramSource::replay);
        }
        EXPECT_TRUE(service->replayInput()->activeFormat()) << "the replay input got the pictures too";
        EXPECT_FALSE(reviewPictures->frame()) << "replay shows nothing on review";

        // Takes the engines' present state into the snapshot, which is then compared with the last
        // step. With no other engine active, the show's status and the active status must be
        // equal.
        service->sample();
        const ReplayTransportSnapshot& snapshot = *service->snapshot();
        EXPECT_EQ(snapshot.active, ReplayEngineKind::show);
        ASSERT_TRUE(snapshot.activeStatus);
        EXPECT_EQ(snapshot.activeStatus->currentFrame, 31);
        EXPECT_EQ(snapshot.showStatus, snapshot.activeStatus);
        service.reset();
        connections.clear();
    }
}

// A stopped recording's files are let go: the file the show's or review's sound was read from is
// closed on its engine's queue, and sound read later opens it again.
TEST_F(ReplayTransportServiceTest, ClosingTheSoundFilesLetsGoOfWhatTheFeedersRead) {
    test::TemporaryFolder recorded;
    Recording recording(recorded.path(), FrameRate(1, 25));
    make(recording.source);
    service->buildShow(recording.series);
    service->buildReview(recording.series, [] { return std::vector<HalfOpenFrameRange>{}; });
    struct Fed {
        ReplayEngine* engine;
        ReplayAudioFeeder* feeder;
    } fed[] = {{service->show(), service->showFeeder()}, {service->review(), service->reviewFeeder()}};
    const AudioFormat audio = *recording.series.audio;
    for (const Fed& f : fed) {
        // The feeder is reached through its engine's queue here and below, as it belongs to that
        // queue. Frame 25 lies in the second segment file, and feeding it makes the feeder open a
        // file, which the next check confirms before anything is closed.
        f.engine->queue().sync([&] { f.feeder->feed(25, recording.series.format.frameRate, audio); });
        f.engine->queue().sync([&] { ASSERT_TRUE(f.feeder->hasOpenFile()); });
    }
    service->closeSoundFiles();
    for (const Fed& f : fed) {
        // Put on the same serial queue after closeSoundFiles, so a close still waiting there is
        // done before the check looks.
        f.engine->queue().sync([&] { EXPECT_FALSE(f.feeder->hasOpenFile()); });
        f.engine->queue().sync([&] { f.feeder->feed(26, recording.series.format.frameRate, audio); });
        f.engine->queue().sync([&] { EXPECT_TRUE(f.feeder->hasOpenFile()); });
    }
}

TEST_F(ReplayTransportServiceTest, TheTransportEntersReplayWhereEachCommandNeedsItOnTheActiveEngine) {
    // Each command given at live; the recording holds frames 0…39, so the live edge is 39.
    struct Case {
        const char* what;
        std::function<void(ReplayTransportService&)> command;
        // What the host answers to pausesOnEnter. It decides how enterReplay begins, but play
        // starts playing either way: both play cases expect a running engine at frame 30.
        bool pauses;
        // How far behind the live edge a command enters when it names no frame of its own: 39 - 9
        // = 30 for play, 39 - 4 = 35 for enter replay, 39 - 6 = 33 for delayed live. Pause, step,
        // seek and range do not use it: a step of -3 from live gives 39 - 3 = 36.
        int64_t delayFrames;
        ProgramMode mode;
        bool playing;
        // Exact even for the cases that play, because no tick is run and the clock stands still
        // after the command.
        int64_t frame;
    } cases[] = {
        {"play", [](ReplayTransportService& s) { s.play(); }, false, 9, ProgramMode::replay, true, 30},
        {"play, entering paused", [](ReplayTransportService& s) { s.play(); }, true, 9, ProgramMode::replay, true, 30},
        {"enter replay", [](ReplayTransportService& s) { s.enterReplay(); }, false, 4, ProgramMode::replay, true, 35},
        {"enter replay paused", [](ReplayTransportService& s) { s.enterReplay(); }, true, 4, ProgramMode::replay, false,
         35},
        {"pause freezes the live edge", [](ReplayTransportService& s) { s.pause(); }, false, 9, ProgramMode::replay,
         false, 39},
        {"step back from live", [](ReplayTransportService& s) { s.step(-3); }, false, 9, ProgramMode::replay, false,
         36},
        {"seek", [](ReplayTransportService& s) { s.seek(12); }, false, 9, ProgramMode::replay, false, 12},
        {"delayed live", [](ReplayTransportService& s) { s.enterDelayedLive(); }, false, 6, ProgramMode::delayedLive,
         true, 33},
        {"range", [](ReplayTransportService& s) { s.playRange(5, 15, false); }, false, 9, ProgramMode::replay, true, 5},
    };
    for (const FrameRate rate : rates)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << rate.fps());
            test::TemporaryFolder recorded;
            Recording recording(recorded.path(), rate);
            // The host is renewed in place, so the mode and notices of the previous case are gone
            // while its address, which make() hands to the service, stays the same.
            host = FakeHost{};
            host.pauses = c.pauses;
            host.state.delayFrames = c.delayFrames;
            make(recording.source);
            service->buildShow(recording.series);
            ReplayEngine* engine = service->show();
            c.command(*service);
            engine->queue().drain();
            EXPECT_EQ(host.state.mode, c.mode);
            // The front of the list is read only when the check fails, since a test message is
            // evaluated only then, and in that case the list has an entry.
            EXPECT_TRUE(host.told.empty()) << host.told.front();
            const ReplayEngineStatus status = engine->status();
            EXPECT_EQ(status.mode, c.mode);
            EXPECT_EQ(status.isPlaying, c.playing);
            EXPECT_EQ(status.currentFrame, c.frame);
            service.reset();
            connections.clear();
        }
}

TEST_F(ReplayTransportServiceTest, WhatCannotBeReplayedIsToldAndReplayIsNotEntered) {
    struct Case {
        const char* what;
        bool footage;
        // Whether replaysProgram says yes. No angle is selected in this test, so a no here leaves
        // the transport with nothing to replay even though footage exists.
        bool program;
        // Without buildShow there is no show engine at all, which is a different road to the same
        // notice as having an engine but no footage.
        bool built;
        const char* told;
    } cases[] = {
        {"no series yet", true, true, false, "Nothing to replay yet"},
        {"no footage yet", false, true, true, "Nothing to replay yet"},
        {"neither an angle nor Program", true, false, true, "Nothing is recorded for replay"},
    };
    Recording recording(folder.path(), FrameRate{1001, 30000});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& command : std::vector<std::function<void(ReplayTransportService&)>>{
                 [](ReplayTransportService& s) { s.play(); }, [](ReplayTransportService& s) { s.seek(3); },
                 [](ReplayTransportService& s) { s.setSpeed(ReplaySpeed::half); },
                 [](ReplayTransportService& s) { s.playRange(1, 4, true); }}) {
            host = FakeHost{};
            host.footage = c.footage;
            host.program = c.program;
            make(recording.source);
            if (c.built) service->buildShow(recording.series);
            command(*service);
            // Compared with a default state, so a refused command may not leave behind a mode, a
            // playing flag or a speed. The setSpeed command is among those tried for that reason.
            EXPECT_EQ(host.state, ReplayTransportState{});
            // Equality with a one-entry list also catches a command that gives its notice twice.
            EXPECT_EQ(host.told, std::vector<std::string>{c.told});
            if (c.built) EXPECT_EQ(service->show()->status().mode, ProgramMode::live);
            service.reset();
            connections.clear();
        }
    }
}

TEST_F(ReplayTransportServiceTest, ReviewShowsTheUnairedFootageWithoutTouchingProgram) {
    for (const FrameRate rate : rates) {
        SCOPED_TRACE(rate.fps());
        test::TemporaryFolder recorded;
        Recording recording(recorded.path(), rate);
        make(recording.source);
        service->buildShow(recording.series);
        service->buildReview(recording.series, [] { return std::vector<HalfOpenFrameRange>{}; });
        ReplayEngine* review = service->review();
        ASSERT_NE(review, nullptr);
        EXPECT_NE(service->active(), review) << "the transport never addresses review";
        review->enter(17, true);
        run(*review, rate);
        ASSERT_TRUE(reviewPictures->frame());
        EXPECT_EQ(reviewPictures->frame()->frameIndex, 17);
        EXPECT_EQ(pictureCounter(*reviewPictures), 17);
        // The bus and the replay store live through both rates, so these two checks also cover the
        // round before.
        EXPECT_FALSE(bus->lastFrame(ProgramSource::replay)) << "review reached Program";
        EXPECT_FALSE(replayPictures->frame());
        service->sample();
        ASSERT_TRUE(service->snapshot()->reviewStatus);
        EXPECT_EQ(service->snapshot()->reviewStatus->currentFrame, 17);

        // A proposed cut of 18…24 plays as it would air: a few frames on from 17, review is
        // past it.
        service->setPreviewSkip(HalfOpenFrameRange{18, 25});
        EXPECT_TRUE(service->previewingCut());
        EXPECT_EQ(review->previewSkip(), (HalfOpenFrameRange{18, 25}));
        review->play();
        // Six ticks are about three frames. Without the skip review would be near frame 20; with
        // it, play goes from 17 over 18 to 24, and the end of the half-open range, 25, is the
        // first frame allowed. The check is a lower bound, so it does not depend on how the ticks
        // fall.
        run(*review, rate, 6);
        EXPECT_GE(reviewPictures->frame()->frameIndex, 25);
        service->setPreviewSkip(std::nullopt);
        EXPECT_FALSE(service->previewingCut());
        EXPECT_FALSE(review->previewSkip());
        service.reset();
        connections.clear();
    }
}

// The race is staged by hand: the event is already waiting for the main thread when the engine is
// replaced, so the service has to judge at delivery, not at sending, whether the engine is still
// the current one of its kind.
TEST_F(ReplayTransportServiceTest, OnlyTheCurrentEngineOfEachKindIsHeard) {
    // Each case plays its engine into the newest frame, then (or not) replaces it before the
    // event reaches the main thread.
    struct Case {
        const char* what;
        ReplayEngineKind kind;
        bool replaced;
    } cases[] = {
        {"the show's engine", ReplayEngineKind::show, false},
        {"a replaced series' engine", ReplayEngineKind::show, true},
        {"the angle's engine", ReplayEngineKind::angle, false},
        {"a replaced angle's engine", ReplayEngineKind::angle, true},
    };
    for (const FrameRate rate : rates)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << rate.fps());
            heard.clear();
            const auto [recording, source] = showWithAngle(rate);
            const Uuid angle = Uuid::random();
            if (c.kind == ReplayEngineKind::angle) {
                service->selectAngle(angle, source);
                EXPECT_EQ(service->active(), service->angle());
                EXPECT_EQ(service->angleInput(), angle);
            }
            ReplayEngine* engine = service->active();
            ASSERT_NE(engine, nullptr);
            engine->enter(36, false);
            // Played from 36, the engine reaches 39 well within these ten frames and goes on being
            // ticked there. Later the test expects exactly one event, so the extra ticks must not
            // report the newest frame again.
            run(*engine, rate, 20);
            engine->queue().drain();
            ASSERT_GT(main.pending(), 0u) << "the newest frame was reached";
            EXPECT_TRUE(heard.empty()) << "told on the main thread only";
            if (c.replaced) {
                // The same series is built again, and below the same angle source is selected
                // under a new id. Replacing the engine is enough to silence the old one, even if
                // the footage has not changed.
                if (c.kind == ReplayEngineKind::show) service->buildShow(recording.series);
                else service->selectAngle(Uuid::random(), source);
                // After the replacement the old pointer is only compared and no longer called.
                EXPECT_NE(service->active(), engine);
            }
            main.drain();
            if (c.replaced) {
                EXPECT_TRUE(heard.empty());
            } else {
                ASSERT_EQ(heard.size(), 1u);
                EXPECT_EQ(heard[0].kind, c.kind);
                EXPECT_EQ(heard[0].event, Event::reachedLive());
            }
            service.reset();
            connections.clear();
        }
}

// Follows the transport from the show to an angle and back. The show's engine exists throughout,
// so its pointer stays usable, while the angle's engine is gone once no angle is selected.
TEST_F(ReplayTransportServiceTest, AnAngleTakesOverTheTransportAndTheEngineItReplacedReturnsToLive) {
    const FrameRate rate{1001, 60000};
    test::TemporaryFolder angleRecorded;
    Recording recording(folder.path(), rate);
    Recording angleRecording(angleRecorded.path(), rate);
    make(recording.source);
    service->buildShow(recording.series);
    ReplayEngine* show = service->show();
    show->enter(20, true);
    run(*show, rate);
    ASSERT_EQ(show->status().mode, ProgramMode::replay);
    const Uuid angle = Uuid::random();
    service->selectAngle(angle, ReplayTransportService::AngleSource{angleRecording.source, angleRecording.series,
                                                                    std::nullopt});
    ReplayEngine* angleEngine = service->angle();
    ASSERT_NE(angleEngine, nullptr);
    // The return to live is carried out on the show's own queue, so its status is read after that
    // queue has drained.
    show->queue().drain();
    EXPECT_EQ(show->status().mode, ProgramMode::live) << "the engine the angle replaced";
    EXPECT_EQ(service->angleSource(), angleRecording.source);
    EXPECT_EQ(service->snapshot()->active, ReplayEngineKind::angle);
    EXPECT_EQ(service->snapshot()->angleInput, angle);
    angleEngine->enter(12, true);
    run(*angleEngine, rate);
    EXPECT_EQ(angleEngine->status().mode, ProgramMode::replay);

    // Two empty values mean no angle: the transport goes back to the same show engine as before,
    // not to a new one.
    service->selectAngle(std::nullopt, std::nullopt);
    EXPECT_EQ(service->angle(), nullptr);
    EXPECT_EQ(service->angleSource(), nullptr);
    EXPECT_EQ(service->active(), show);
    EXPECT_EQ(service->snapshot()->active, ReplayEngineKind::show);
    EXPECT_FALSE(service->snapshot()->angleInput);
}

TEST_F(ReplayTransportServiceTest, TheNewAngleTakesTheTransportOverWhereItWas) {
    struct Case {
        const char* what;
        // In the order mode, playing, speed, delay in frames. It is given straight to carryOver
        // and the host's state is not set to match, so the angle's engine must follow what it is
        // handed.
        ReplayTransportState noted;
        // Where the replaced engine stood. It decides the frame in replay only: delayed live
        // ignores the 30 given and lands at 39 - 6 = 33, and replay without a position enters at
        // 39 - 4 = 35.
        std::optional<int64_t> position;
        ProgramMode mode;
        bool playing;
        // What the engine reports, not what was noted. Half speed shows as 0.5 while playing, but
        // the paused case, also noted at half, reports 1.
        double speed;
        // Empty at live, where the engine has no frame of its own to name. The service's
        // shownFrame must agree with it in each case.
        std::optional<int64_t> frame;
    } cases[] = {
        {"live", {ProgramMode::live, false, ReplaySpeed::normal, 4}, std::nullopt, ProgramMode::live, false, 1,
         std::nullopt},
        {"delayed live", {ProgramMode::delayedLive, true, ReplaySpeed::normal, 6}, 30, ProgramMode::delayedLive, true,
         1, 33},
        {"paused replay", {ProgramMode::replay, false, ReplaySpeed::half, 4}, 20, ProgramMode::replay, false, 1, 20},
        {"playing replay", {ProgramMode::replay, true, ReplaySpeed::half, 4}, 20, ProgramMode::replay, true, 0.5, 20},
        {"replay nowhere yet", {ProgramMode::replay, false, ReplaySpeed::normal, 4}, std::nullopt,
         ProgramMode::replay, false, 1, 35},
    };
    for (const FrameRate rate : rates)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << rate.fps());
            const ReplayTransportService::AngleSource angleSource = showWithAngle(rate).angle;
            service->selectAngle(Uuid::random(), angleSource);
            service->carryOver(c.noted, c.position);
            ReplayEngine* angle = service->angle();
            angle->queue().drain();
            const ReplayEngineStatus status = angle->status();
            EXPECT_EQ(status.mode, c.mode);
            EXPECT_EQ(status.isPlaying, c.playing);
            EXPECT_EQ(status.speed, c.speed);
            EXPECT_EQ(status.currentFrame, c.frame);
            EXPECT_EQ(service->shownFrame(), c.frame);
            service.reset();
            connections.clear();
        }
}

TEST_F(ReplayTransportServiceTest, AfterShutdownEventsOnTheirWayAreDroppedAndNothingIsBuilt) {
    for (const FrameRate rate : rates) {
        SCOPED_TRACE(rate.fps());
        test::TemporaryFolder recorded;
        Recording recording(recorded.path(), rate);
        make(recording.source);
        service->buildShow(recording.series);
        ReplayEngine* engine = service->show();
        engine->enter(36, false);
        run(*engine, rate, 20);
        engine->queue().drain();
        service->replayInput()->switcherWillShow();
        service->replayInput()->switcherDidHide();
        // At least two deliveries must be waiting, so that the drain after shutdown has something
        // to drop. Without this the empty lists below would prove nothing.
        ASSERT_GT(main.pending(), 1u);

        service->shutdown();
        // A second shutdown must be harmless, so it is called again on purpose.
        service->shutdown();
        main.drain();
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(shown, 0);
        EXPECT_EQ(hidden, 0);
        service->buildShow(recording.series);
        // The old engine is still there after shutdown, and buildShow leaves it in place instead
        // of replacing it.
        EXPECT_EQ(service->show(), engine) << "nothing is built after shutdown";
        service->selectAngle(Uuid::random(), ReplayTransportService::AngleSource{recording.source, recording.series,
                                                                                 std::nullopt});
        EXPECT_EQ(service->angle(), nullptr);
        service.reset();
        connections.clear();
    }
}

TEST_F(ReplayTransportServiceTest, AnOpenedEarlierRecordingIsReplayedInFrontOfTheShowUntilItIsDetached) {
    for (const FrameRate rate : rates) {
        SCOPED_TRACE(rate.fps());
        test::TemporaryFolder live, earlier, clips;
        Recording recording(live.path(), rate);
        Recording archived(earlier.path(), rate);
        archived.finishSession(earlier.path());
        sessionFolder = live.path();
        make(recording.source);
        service->buildShow(recording.series);
        std::shared_ptr<ArchivedRecording> opened;
        ArchivedRecording::open(earlier.path(), service->archiveQueue(), main,
                                [&](std::shared_ptr<ArchivedRecording> archive, std::exception_ptr) {
                                    opened = std::move(archive);
                                });
        // Opening takes two stages: the reading on the archive queue, then the callback on the
        // main thread. Draining them in the other order would leave the callback waiting and
        // nothing opened.
        service->archiveQueue().drain();
        main.drain();
        ASSERT_TRUE(opened);

        service->attachArchive(opened, clips.path());
        ReplayEngine* engine = service->archiveEngine();
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(service->active(), engine);
        EXPECT_NE(service->archiveExporter(), nullptr);
        EXPECT_TRUE(service->snapshot()->archiveOpen);
        EXPECT_EQ(service->snapshot()->active, ReplayEngineKind::archive);
        // Asked with the live recording's series, yet the answer is the earlier recording's folder
        // for as long as that one is attached. After the detach the same question gives the live
        // folder again.
        EXPECT_EQ(service->markersFolder(recording.series.id), earlier.path()) << "markers go into the earlier recording";
        // The live recording's edge is not an earlier one's: replay there enters behind its own
        // newest frame, 39.
        liveEdge = 5;
        // Three frames behind the archive's newest frame is 39 - 3 = 36. Had the live edge of 5
        // been used, replay would have entered at 2.
        engine->enterReplay(3, true);
        run(*engine, rate);
        EXPECT_EQ(replayPictures->frame()->frameIndex, 36);
        EXPECT_EQ(pictureCounter(*replayPictures), 36 % 25);
        engine->enter(37, false);
        run(*engine, rate, 20);
        engine->queue().drain();
        main.drain();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].kind, ReplayEngineKind::archive);
        EXPECT_EQ(heard[0].event, Event::reachedLive());

        EXPECT_EQ(service->detachArchive(), opened);
        EXPECT_EQ(service->archive(), nullptr);
        EXPECT_EQ(service->archiveEngine(), nullptr);
        EXPECT_EQ(service->archiveExporter(), nullptr);
        EXPECT_EQ(service->active(), service->show());
        EXPECT_FALSE(service->snapshot()->archiveOpen);
        EXPECT_EQ(service->markersFolder(recording.series.id), live.path());
        service.reset();
        connections.clear();
        heard.clear();
        // The live edge and the events heard belong to the fixture, so they are put back before
        // the next rate starts.
        liveEdge.reset();
    }
}

TEST_F(ReplayTransportServiceTest, MarkersAreSavedWholeIntoTheSessionAndARunOfFailuresIsToldOnce) {
    Recording recording(folder.path(), FrameRate{1001, 60000});
    make(recording.source);
    ReplayMarker marker;
    marker.id = Uuid::random();
    marker.seriesID = recording.series.id;
    marker.frame = 12;
    marker.label = "Goal";
    marker.colorHex = "#FF0000";
    std::vector<ReplayMarker> markers{marker};

    service->saveMarkers(markers);
    service->waitForMarkerWrites();
    EXPECT_EQ(main.pending(), 0u) << "nothing is saved without a session";

    test::TemporaryFolder session;
    // A file where the folder should be: every save there fails.
    const std::filesystem::path blocked = session.path() / "blocked";
    // The temporary stream is closed at the end of this statement, so the file is in place before
    // the first save.
    std::ofstream(blocked) << "x";
    // Each step: the folder saved into, and whether a failure is told after it.
    struct Step {
        std::filesystem::path folder;
        bool told;
    } steps[] = {{blocked, true}, {blocked, false}, {session.path(), false}, {blocked, true}};
    size_t expected = 0;
    for (const Step& step : steps) {
        sessionFolder = step.folder;
        // Each save carries a different frame, 13, 14, 15 and 16, so the file on disk shows which
        // save wrote it.
        markers.back().frame += 1;
        service->saveMarkers(markers);
        // The write has to be over before the main thread is drained, because a failure is passed
        // on to the main thread from there.
        service->waitForMarkerWrites();
        main.drain();
        // The count goes 1, 1, 1, 2. A second failure in a row adds nothing, and the save that
        // works ends the run, so the next failure is told again.
        expected += step.told ? 1 : 0;
        ASSERT_EQ(markerFailures.size(), expected) << step.folder;
    }
    std::ifstream file(session.path() / ReplayMarker::fileName);
    std::stringstream text;
    text << file.rdbuf();
    // The third save, with frame 15, was the one that worked. The failed fourth save, with 16,
    // must not have changed the file.
    markers.back().frame = 15;
    EXPECT_EQ(text.str(), MarkersFile::encode(markers)) << "the list of the save that worked, whole";
}

TEST_F(ReplayTransportServiceTest, MarkersAreSavedOnlyIntoTheSessionOfTheirOwnSeries) {
    Recording recording(folder.path(), FrameRate{1001, 60000});
    make(recording.source);
    const Uuid first = recording.series.id;
    const Uuid second = Uuid::random();
    const auto marker = [](const Uuid& series, int64_t frame) {
        ReplayMarker m;
        m.id = Uuid::random();
        m.seriesID = series;
        m.frame = frame;
        m.label = "Goal";
        m.colorHex = "#FF0000";
        return m;
    };
    const auto saved = [](const test::TemporaryFolder& session) -> std::optional<std::string> {
        std::ifstream file(session.path() / ReplayMarker::fileName);
        // No file gives an empty optional, while a file without content gives an empty string. The
        // check on the later session thus fails even if a file with no markers in it was written.
        if (!file) return std::nullopt;
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    test::TemporaryFolder earlier, later;
    sessionFolder = earlier.path();
    folderSeries = first;
    const std::vector<ReplayMarker> one{marker(first, 10)};
    service->saveMarkers(one);
    service->waitForMarkerWrites();
    EXPECT_EQ(saved(earlier), MarkersFile::encode(one));

    // The recording has moved on to the next session when a marker of the first series comes:
    // it stays in the list, out of the next recording's folder.
    sessionFolder = later.path();
    folderSeries = second;
    // The whole list is handed over each time and the service picks out what belongs to the
    // folder's series. The marker at frame 20 is therefore written to neither session.
    std::vector<ReplayMarker> markers{one[0], marker(first, 20)};
    service->saveMarkers(markers);
    service->waitForMarkerWrites();
    EXPECT_FALSE(saved(later)) << "the next session holds no markers of the first recording";
    EXPECT_EQ(saved(earlier), MarkersFile::encode(one));

    // The next series' own markers go into its session, without the first one's.
    markers.push_back(marker(second, 5));
    service->saveMarkers(markers);
    service->waitForMarkerWrites();
    EXPECT_EQ(saved(later), MarkersFile::encode({markers.back()}));
    // Markers held back for want of their own session are not a failure, so nothing may be told
    // even after the main thread has caught up.
    main.drain();
    EXPECT_TRUE(markerFailures.empty());
}

TEST_F(ReplayTransportServiceTest, TheReplayInputsShowAndHideAreToldOnTheMainThread) {
    Recording recording(folder.path(), FrameRate{1001, 30000});
    make(recording.source);
    const std::shared_ptr<ReplayInputDevice> input = service->replayInput();
    EXPECT_EQ(service->replayInput(), input) << "one input for the service's life";
    input->switcherWillShow();
    input->switcherDidHide();
    input->switcherWillShow();
    EXPECT_EQ(shown, 0);
    main.drain();
    // Two shows and one hide arrive as three separate calls: they are neither merged nor cut down
    // to the last state.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(hidden, 1);
}

}  // namespace
}  // namespace velmorant
