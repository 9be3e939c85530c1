// The delay channel service on its own: a recording held in memory, a Program bus and a main
// thread drained by hand.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "base/MainExecutor.h"
#include "base/SerialQueue.h"
#include "capture/RecordingSeries.h"
#include "capture/VideoFrameStore.h"
#include "delay/ProgramDelayEngine.h"
#include "delay/ProgramTimeline.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/VarispeedAudioStage.h"
#include "program/ProgramBus.h"
#include "replay/ReplayAudioFeeder.h"
#include "replay/support/ReplayFixtures.h"
#include "delaychannel/support/DelayChannelFixtures.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

// One call of the state-change signal, kept as it came, so a test can look at the order and
// content after the main thread is drained.
struct StateChange {
    ProgramDelayStatus status;
    ProgramDelayState next;
    bool current;
};

EditDecision removal(int64_t from, int64_t end) {
    EditDecision decision;
    // A fresh id for each call keeps two removals in one list apart, even if they cover the same
    // frames.
    decision.id = Uuid::random();
    decision.sourceStart = from;
    decision.sourceEnd = end;
    decision.action = EditAction::remove();
    decision.createdAt = std::chrono::system_clock::now();
    return decision;
}

// Holds the service with nothing running. make() builds it and records its three signals; a
// channel exists only once a test calls build(). Work posted to `main` waits there until the test
// drains it, which lets a test act while an event is still on its way.
class DelayChannelServiceTest : public ::testing::Test {
protected:
    // Calling it again replaces the service, but the recorded changes, counts and snapshots stay.
    // A test that makes several services clears the lists it compares.
    void make(DelayChannelService::Configuration configuration = {}) {
        DelayChannelService::Dependencies dependencies;
        dependencies.main = &main;
        dependencies.recording = recording;
        // The folder is looked up through `this` at the moment of the question, so a test can move
        // the recording to another session after the service is built.
        dependencies.sessionFolder = [this](const Uuid& series) -> std::optional<std::filesystem::path> {
            if (folderSeries && *folderSeries != series) return std::nullopt;
            return sessionFolder;
        };
        dependencies.bus = bus;
        dependencies.playout.runsTimer = false;
        dependencies.configuration = configuration;
        service = std::make_unique<DelayChannelService>(std::move(dependencies));
        // The signals are joined after construction, so the lists hold what the service tells from
        // here on.
        connections.add(service->connectStateChange(
            [this](const ProgramDelayStatus& status, const ProgramDelayState& next, bool current) {
                changes.push_back({status, next, current});
            }));
        connections.add(service->connectEditCount([this](int64_t count) { counts.push_back(count); }));
        connections.add(service->connectSnapshot(
            [this](const std::shared_ptr<const DelayChannelSnapshot>& snapshot) { snapshots.push_back(snapshot); }));
    }

    RecordingSeries series(FrameRate rate) const { return test::delaySeries(rate); }

    /// Lets the engine's queue finish what it was asked, then runs what it told the main thread.
    void settle() {
        // The order matters: work on the engine's queue may post to the main thread, and draining
        // first would leave those messages behind. Without an engine there is only the main thread
        // to empty.
        if (service->engine()) service->engine()->queue().sync([] {});
        main.drain();
    }

    // Declared before the service, which is given its address, so it is destroyed after it.
    ManualExecutor main;
    std::shared_ptr<test::FakeFrameSource> recording = std::make_shared<test::FakeFrameSource>();
    std::shared_ptr<ProgramBus> bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
    std::optional<std::filesystem::path> sessionFolder;
    /// The series the recording keeps `sessionFolder` for; any while none.
    std::optional<Uuid> folderSeries;
    std::unique_ptr<DelayChannelService> service;
    std::vector<StateChange> changes;
    std::vector<int64_t> counts;
    std::vector<std::shared_ptr<const DelayChannelSnapshot>> snapshots;
    // Declared last and so destroyed first, ahead of the lists that the connected callbacks write
    // to.
    ConnectionBag connections;
};

TEST_F(DelayChannelServiceTest, BeforeTheFirstSeriesThereIsNoEngineAndTheSnapshotSaysSo) {
    make();
    EXPECT_EQ(service->engine(), nullptr);
    EXPECT_EQ(service->timeline(), nullptr);
    EXPECT_EQ(service->feeder(), nullptr);
    EXPECT_EQ(service->speedStage(), nullptr);
    // Both calls have to be harmless with no engine there. The speed is still kept, as the
    // snapshot shows below.
    service->stopEngine();
    service->setSpeed(1.25);
    ASSERT_NE(service->snapshot(), nullptr);
    EXPECT_FALSE(service->snapshot()->status);
    EXPECT_EQ(service->snapshot()->speed, 1.25);
}

// A stopped delay reads nothing: the segment file its sound came from is closed with the stop,
// so the recording drive can be changed or unmounted.
TEST_F(DelayChannelServiceTest, StoppingTheEngineClosesTheFileItsSoundWasReadFrom) {
    test::TemporaryFolder folder;
    test::ProResFrames frames(FrameRate(1, 25));
    const AudioFormat stereo{48000, 2, 16};
    const CaptureFormat format = test::fixtureFormat();
    // One real segment file on disk, with its sound, because the claim is about an open file and a
    // recording in memory alone would have none.
    recording->setIndex(test::fixtureIndex({test::writeSegment(folder.path(), 1, 0, 9, frames, format, stereo)}, format));
    make();
    service->build(series(FrameRate{1, 25}), [] { return std::optional<int64_t>(); });
    // The pointer is used again after stopEngine(): stopping ends the playout but keeps the engine
    // object.
    ProgramDelayEngine* engine = service->engine();
    ASSERT_NE(engine, nullptr);
    ReplayAudioFeeder* feeder = service->feeder();
    SerialQueue* sound = service->soundQueue();
    ASSERT_NE(sound, nullptr);
    // The feeder belongs to the sound queue, so it is fed and asked about there and never straight
    // from the test's thread.
    sound->sync([&] { feeder->feed(2, FrameRate(1, 25), stereo); });
    // Makes sure that the file really was open; otherwise finding it closed later would prove
    // nothing.
    sound->sync([&] { EXPECT_TRUE(feeder->hasOpenFile()); });

    service->stopEngine();
    settle();
    // The stop passes from queue to queue. Once the engine's queue is empty, the question on the
    // sound queue runs behind any closing already placed there.
    engine->queue().drain();
    sound->sync([&] { EXPECT_FALSE(feeder->hasOpenFile()); });
}

TEST_F(DelayChannelServiceTest, EachSeriesGetsAFreshChannelAtItsRateWithTheSteeringStartedAgain) {
    // A rate is written as the length of a frame: 1001/60000 s is 59.94 frames a second, and {1,
    // 25} is 25. The first series runs at 25, so a rate carried over would show.
    for (const FrameRate rate : {FrameRate{1001, 60000}, FrameRate{1001, 30000}}) {
        SCOPED_TRACE(rate.fps());
        make();
        service->build(series(FrameRate{1, 25}), [] { return std::optional<int64_t>(); });
        ProgramDelayEngine* first = service->engine();
        ASSERT_NE(first, nullptr);
        // Each of these settings is moved away from its starting value, so that the second build
        // has something to undo in every one.
        service->setSpeed(1.25);
        service->setGrowing(true);
        service->setSafetyOverride(0.2);
        service->setStoppedWithCapture(true);
        EXPECT_EQ(service->speedStage()->ratio(), 1.25);
        // The play rate is read on the engine's own queue, behind the change of speed that was
        // sent to it.
        first->queue().sync([&] { EXPECT_EQ(first->playRate(), 1.25); });

        service->build(series(rate), [] { return std::optional<int64_t>(); });
        ASSERT_NE(service->engine(), first);
        EXPECT_EQ(service->timeline()->frameRate(), rate);
        EXPECT_EQ(service->engine()->safety().frameRate, rate);
        EXPECT_EQ(service->speedStage()->ratio(), 1.0);
        const DelayChannelSnapshot& snapshot = *service->snapshot();
        EXPECT_EQ(snapshot.speed, 1);
        EXPECT_FALSE(snapshot.growing);
        EXPECT_FALSE(snapshot.safetyOverrideSeconds);
        EXPECT_FALSE(snapshot.stoppedWithCapture);
        ASSERT_TRUE(snapshot.status);
        EXPECT_EQ(snapshot.status->state, ProgramDelayState::off());
        // Only changes were published, each one once.
        for (size_t i = 1; i < snapshots.size(); ++i) EXPECT_NE(*snapshots[i - 1], *snapshots[i]) << i;
        // Compares the pointers, not the contents: the snapshot last published is the very object
        // the service hands out.
        EXPECT_EQ(snapshots.back(), service->snapshot());
        service.reset();
        // Emptied for the next rate, so the comparison of neighbours never reaches across two
        // services.
        snapshots.clear();
    }
}

TEST_F(DelayChannelServiceTest, TheSettingsInForceShapeTheNextSeriesSoundAndTheSafetyAskedFor) {
    // The first value sets the fade: 100 gives 4800 samples and 20 gives 960, 48 for each unit.
    // The other two are the first two arguments of safetyMargins().
    make({100, 10, 12});
    const FrameRate rate{1001, 60000};
    service->build(series(rate), [] { return std::optional<int64_t>(); });
    EXPECT_EQ(service->feeder()->fadeInSamples(), 4800);
    EXPECT_EQ(service->engine()->safety(), DelayChannelService::safetyMargins(10, 12, std::nullopt, rate));

    // The fade is fixed when a series is built, but safety() answers from the new settings at
    // once. The two therefore differ until the next build.
    service->configure({20, 3, 0});
    EXPECT_EQ(service->feeder()->fadeInSamples(), 4800) << "the running series keeps its fade";
    EXPECT_EQ(service->safety(rate), DelayChannelService::safetyMargins(3, 0, std::nullopt, rate));
    service->setSafetyOverride(0.2);
    EXPECT_EQ(service->safety(rate), DelayChannelService::safetyMargins(3, 0, 0.2, rate));

    service->build(series(rate), [] { return std::optional<int64_t>(); });
    EXPECT_EQ(service->feeder()->fadeInSamples(), 960);
    EXPECT_EQ(service->engine()->safety(), DelayChannelService::safetyMargins(3, 0, std::nullopt, rate))
        << "a new series starts without the override";
}

TEST_F(DelayChannelServiceTest, EngineStatesReachTheMainThreadWithTheStatusAndAReplacedEnginesAreDropped) {
    make();
    service->build(series(FrameRate{1001, 30000}), [] { return std::optional<int64_t>(); });
    service->engine()->start(30, true);
    // Waits until the engine has handled the start and posted its news. Nothing has been drained
    // yet, so the list must still be empty.
    service->engine()->queue().sync([] {});
    EXPECT_TRUE(changes.empty()) << "told on the main thread only";
    main.drain();
    ASSERT_FALSE(changes.empty());
    EXPECT_TRUE(changes.back().current);
    EXPECT_NE(changes.back().next, ProgramDelayState::off());
    // The engine runs on: its live head may have moved since, its state has not.
    EXPECT_EQ(changes.back().status.state, service->engine()->status().state);
    EXPECT_EQ(service->snapshot()->status, changes.back().status) << "published with the status told";

    // The state of an engine that a new series replaced while it was on the way is not told.
    changes.clear();
    service->engine()->stop();
    service->engine()->queue().sync([] {});
    // Shows that a message really is waiting; with none, the empty list below would say nothing
    // about dropping it.
    ASSERT_GT(main.pending(), 0u);
    service->build(series(FrameRate{1001, 30000}), [] { return std::optional<int64_t>(); });
    main.drain();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(service->snapshot()->status->state, ProgramDelayState::off());
}

TEST_F(DelayChannelServiceTest, EditListChangesAreCountedAndWrittenIntoTheSessionFolderWhenThereIsOne) {
    test::TemporaryFolder folder;
    // Runs without a folder first, because both rounds look at the same one: files written in a
    // first round would make the other fail.
    for (const bool withFolder : {false, true}) {
        SCOPED_TRACE(withFolder);
        sessionFolder = withFolder ? std::optional(folder.path()) : std::nullopt;
        make();
        // The list outlives the service, so the counts of the earlier round have to go before they
        // are compared.
        counts.clear();
        service->build(series(FrameRate{1001, 60000}), [] { return std::optional<int64_t>(); });
        service->timeline()->apply(removal(10, 20));
        service->timeline()->apply(removal(30, 40));
        EXPECT_TRUE(counts.empty()) << "told on the main thread only";
        main.drain();
        // Each edit is told separately with the count as it stood then, so two edits drained
        // together give 1 and 2, not 2 twice.
        EXPECT_EQ(counts, (std::vector<int64_t>{1, 2}));
        EXPECT_EQ(service->snapshot()->editCount, 2);
        // The writer's queue goes with the service, after its work.
        service.reset();
        EXPECT_EQ(!std::filesystem::is_empty(folder.path()), withFolder);
    }
}

TEST_F(DelayChannelServiceTest, AnEditListIsWrittenOnlyIntoItsOwnSeriesSessionAndAReplacedOneIsNotCounted) {
    test::TemporaryFolder earlier;
    test::TemporaryFolder later;
    const RecordingSeries first = series(FrameRate{1001, 60000});
    const RecordingSeries second = series(FrameRate{1001, 30000});
    sessionFolder = earlier.path();
    // Ties the folder to this series: a question about another one now gets no folder, as with a
    // recording that has moved on.
    folderSeries = first.id;
    make();
    service->build(first, [] { return std::optional<int64_t>(); });
    service->timeline()->apply(removal(10, 20));
    main.drain();
    ASSERT_EQ(counts, (std::vector<int64_t>{1}));
    service->engine()->queue().sync([] {});

    // The recording has moved on to the next session before the next series' channel is built:
    // an edit of the first list then is kept in memory, not written among the next frames.
    sessionFolder = later.path();
    folderSeries = second.id;
    service->timeline()->apply(removal(30, 40));
    // The list still belongs to the channel in use, so the count goes up although the edit finds
    // no folder to be written to.
    main.drain();
    EXPECT_EQ(counts, (std::vector<int64_t>{1, 2})) << "still the current list: counted";
    // And one still on its way when the next series' channel is built is not counted either.
    service->timeline()->apply(removal(50, 60));
    ASSERT_GT(main.pending(), 0u);
    service->build(second, [] { return std::optional<int64_t>(); });
    main.drain();
    EXPECT_EQ(counts, (std::vector<int64_t>{1, 2})) << "the old list's count is not the new channel's";
    EXPECT_EQ(service->snapshot()->editCount, 0) << "the new channel starts an empty list";
    // The folders are looked at only after the service is gone, when no write can still be on its
    // way.
    service.reset();
    EXPECT_TRUE(std::filesystem::is_empty(later.path())) << "the next session holds no edits of the first recording";
    EXPECT_FALSE(std::filesystem::is_empty(earlier.path())) << "the first session keeps its own";
}

TEST_F(DelayChannelServiceTest, AfterShutdownEventsOnTheWayAreDroppedAndNothingIsBuilt) {
    make();
    service->build(series(FrameRate{1001, 30000}), [] { return std::optional<int64_t>(); });
    ProgramDelayEngine* engine = service->engine();
    engine->start(30, true);
    engine->queue().sync([] {});
    service->timeline()->apply(removal(10, 20));
    // Both a state and an edit were sent off before this point, so the shutdown has waiting
    // messages to drop.
    ASSERT_GT(main.pending(), 0u);

    service->shutdown();
    service->shutdown();
    main.drain();
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(counts.empty());
    service->build(series(FrameRate{1001, 60000}), [] { return std::optional<int64_t>(); });
    EXPECT_EQ(service->engine(), engine) << "the shut-down engine stays readable";
    // The engine may still be called through the old pointer, but nothing it does reaches the
    // listeners any more.
    engine->start(60, false);
    main.drain();
    EXPECT_TRUE(changes.empty());
}

TEST_F(DelayChannelServiceTest, TheSteeringStepsNoMoreOftenThanItsIntervalAndOnlyWithAnEngine) {
    make();
    DelayChannelService::SteeringContext context;
    context.rate = FrameRate{1001, 60000};
    // Says yes to every question about a quiet moment, so that only the interval can keep a step
    // from running.
    const auto quiet = [](std::optional<int64_t>) { return true; };
    EXPECT_FALSE(service->steer(10, context, quiet).ran) << "no engine yet";
    service->build(series(context.rate), [] { return std::optional<int64_t>(); });
    struct Step {
        double now;
        bool ran;
    };
    const double soon = DelaySteering::interval / 2;
    // The interval counts from the last step that ran, not from the last call: the refused call
    // half an interval after 10 does not push back the one at a full interval. The step at 20
    // relies on the interval being 5 s or less.
    const Step steps[] = {{10, true}, {10 + soon, false}, {10 + DelaySteering::interval, true},
                          {10 + DelaySteering::interval + soon, false}, {20, true}};
    for (const Step& step : steps) EXPECT_EQ(service->steer(step.now, context, quiet).ran, step.ran) << step.now;
    // A new series keeps the steering's clock.
    service->build(series(context.rate), [] { return std::optional<int64_t>(); });
    // The last step ran at 20, before the new build. Half an interval later is still too early,
    // which it would not be if the build had started the clock again.
    EXPECT_FALSE(service->steer(20 + soon, context, quiet).ran);
    EXPECT_FALSE(service->missingTooFast(true, context.rate)) << "an engine that is off misses nothing";
}

}  // namespace
}  // namespace velmorant
