// The orderly stop at quit: the order of its steps, and a completion that comes once, on the
// main thread, only after the writer, the per-input recorders and the media library are done.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "CoordinatorFixture.h"
#include "DutyFakes.h"
#include "capture/MockCaptureDevice.h"
#include "engine/OnDutyActivity.h"
#include "app/ProgramWindowControl.h"
#include "media/MediaPlayer.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"
#include "settings/AppSettings.h"
#include "capture/MockCaptureProvider.h"
#include "recordingservice/RecordingService.h"

namespace velmorant {
namespace {

/// The steps of a shutdown as they are taken, from whichever thread takes them.
class StepLog {
public:
    void add(std::string_view step) {
        std::lock_guard guard(lock_);
        steps_.emplace_back(step);
    }
    std::vector<std::string> steps() const {
        std::lock_guard guard(lock_);
        return steps_;
    }
    bool contains(std::string_view step) const {
        const auto all = steps();
        return std::find(all.begin(), all.end(), step) != all.end();
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> steps_;
};

class RecordedWindow final : public ProgramWindowControl {
public:
    explicit RecordedWindow(std::shared_ptr<StepLog> log) : log_(std::move(log)) {}
    bool show(const std::optional<std::string>&, bool) override { return showing_ = true; }
    void hide() override {
        showing_ = false;
        log_->add("window hidden");
    }
    bool isShowing() const override { return showing_; }
    bool isOnConnectedDisplay() const override { return showing_; }
    std::optional<std::string> shownOn() const override { return std::nullopt; }

private:
    std::shared_ptr<StepLog> log_;
    bool showing_ = false;
};

/// Waits that hold on until the test lets them go.
class HeldWaits {
public:
    EngineCoordinator::ShutdownWaits waits() {
        auto hold = [this](std::string name) {
            return [this, name](std::function<void()> then) {
                std::lock_guard guard(lock_);
                asked_.push_back(name);
                held_.push_back(std::move(then));
            };
        };
        return {hold("writer"), hold("inputRecorders"), hold("library")};
    }
    std::vector<std::string> asked() const {
        std::lock_guard guard(lock_);
        return asked_;
    }
    /// Lets the oldest held wait go, on the calling thread.
    void release() {
        std::function<void()> then;
        {
            std::lock_guard guard(lock_);
            then = std::move(held_.front());
            held_.erase(held_.begin());
        }
        then();
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> asked_;
    std::vector<std::function<void()>> held_;
};

class ShutdownTest : public test::CoordinatorFixture {
protected:
    ShutdownTest() {
        stayAwake = awake;
        outputWindow = std::make_shared<RecordedWindow>(log);
        state->settings().monitorInputsWhenIdle.set(true);
        pattern = state->mockProvider->patternDevice();
        state->settings().selectedDeviceID.set(pattern->info().id);
        state->syncEngineInputFromSettings();
    }
    void buildObserved() {
        build();
        coordinator->setShutdownObserver([log = log](std::string_view step) { log->add(step); });
    }

    std::shared_ptr<test::CountingStayAwake> awake = std::make_shared<test::CountingStayAwake>();
    std::shared_ptr<StepLog> log = std::make_shared<StepLog>();
    std::shared_ptr<MockCaptureDevice> pattern;
};

TEST_F(ShutdownTest, StepsRunInOrderWithTheStreamsEndedBeforeAnyOutputStops) {
    buildObserved();
    coordinator->restartMonitor();
    ASSERT_TRUE(drainUntil([&] { return coordinator->recording().idleSessionRunning() && pattern->isCapturing(); }));
    state->stream.mutate([](StreamStatus& stream) { stream.state = StreamState::live(std::chrono::system_clock::now()); });
    coordinator->publishStatus();
    ASSERT_EQ(awake->held(), 1);
    // No stream service runs here, so the tick's stream publication put the model back to
    // offline; the model showing a stream is what makes shutdown end the streams.
    state->stream.mutate([](StreamStatus& stream) { stream.state = StreamState::live(std::chrono::system_clock::now()); });

    int completions = 0;
    coordinator->shutdown([&] { ++completions; });
    // The activity ended before anything else was stopped, and the monitor is let go at once.
    EXPECT_EQ(awake->held(), 0);
    EXPECT_FALSE(coordinator->recording().idleSessionRunning());
    ASSERT_TRUE(drainUntil([&] { return completions == 1; }));
    const std::vector<std::string> expected = {
        "onDuty.retire",      "endStream",        "mediaPlayer.stop", "previewPlayer.stop", "overlays.stopAll", "window hidden",
        "outputWindow.hide",  "playout.stop",     "monitorSession.stop", "programClock.stop", "session.stop",
        "session.stopped",    "writerIdle",       "inputRecordersIdle", "libraryPersisted", "completion",
    };
    EXPECT_EQ(log->steps(), expected);
    EXPECT_FALSE(coordinator->programClock()->isRunning());
    // Retired for good: the show running again keeps nothing awake.
    EXPECT_TRUE(coordinator->onDuty().isRetired());
    coordinator->publishStatus();
    EXPECT_EQ(awake->counts->begun, 1);
}

TEST_F(ShutdownTest, CompletesOnceOnTheMainThreadOnlyAfterEveryWait) {
    buildObserved();
    HeldWaits held;
    coordinator->setShutdownWaits(held.waits());
    int completions = 0;
    coordinator->shutdown([&] { ++completions; });
    // The writer is waited for once the recording session has stopped, on its queue.
    ASSERT_TRUE(drainUntil([&] { return !held.asked().empty(); }));
    EXPECT_EQ(held.asked(), std::vector<std::string>{"writer"});

    const std::vector<std::vector<std::string>> askedAfterEachRelease = {
        {"writer", "inputRecorders"},
        {"writer", "inputRecorders", "library"},
    };
    for (const auto& asked : askedAfterEachRelease) {
        held.release();
        executor.drain();
        EXPECT_EQ(held.asked(), asked);
        EXPECT_EQ(completions, 0);
    }
    // The last wait over, the completion is posted to the main thread, not called in place.
    held.release();
    EXPECT_EQ(completions, 0);
    executor.drain();
    EXPECT_EQ(completions, 1);
    // A second shutdown hears at once and runs nothing again.
    int later = 0;
    coordinator->shutdown([&] { ++later; });
    executor.drain();
    EXPECT_EQ(later, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(held.asked().size(), 3u);
}

TEST_F(ShutdownTest, WithNothingRunningEveryWaitStillRunsAndTheCompletionComesOnce) {
    state->settings().monitorInputsWhenIdle.set(false);
    buildObserved();
    int completions = 0;
    coordinator->shutdown([&] { ++completions; });
    ASSERT_TRUE(drainUntil([&] { return completions == 1; }));
    for (const char* wait : {"writerIdle", "inputRecordersIdle", "libraryPersisted"}) EXPECT_TRUE(log->contains(wait)) << wait;
    EXPECT_FALSE(log->contains("endStream"));
    executor.drain();
    EXPECT_EQ(completions, 1);
    // Nothing starts after a shutdown: the launch tasks are gone with the status timer.
    EXPECT_TRUE(coordinator->pendingLaunchTasks().empty());
    EXPECT_FALSE(coordinator->statusTimerRuns());
}

// Engines report from their own threads at any moment, also while the coordinator is being
// destroyed without a shutdown: their listeners must reach nothing of it (under ThreadSanitizer
// a listener that still read its state is a reported race), and what they posted finds no one.
TEST_F(ShutdownTest, AnEngineReportingWhileTheCoordinatorGoesReachesNothingOfIt) {
    std::shared_ptr<ProgramBus> programBus;
    makeMediaPlayer = [&programBus](std::shared_ptr<ProgramBus> bus, const std::string& name, bool isPreview,
                                    std::function<std::map<Uuid, MediaAsset>()> assets) {
        if (!isPreview) programBus = bus;
        return MediaPlayer::create(std::move(bus), name, isPreview, std::move(assets));
    };
    build();
    ASSERT_TRUE(programBus);
    executor.drain();
    const ProgramSource before = state->program().source;

    // Each switch tells the coordinator's listener, on the switching thread.
    std::atomic<int64_t> switches = 0;
    std::atomic<bool> done = false;
    std::thread reporter([&] {
        const ProgramSource sources[] = {ProgramSource::media, ProgramSource::replay};
        while (!done) programBus->switchTo(sources[switches++ % 2], TransitionStyle::cut());
    });
    while (switches < 100) std::this_thread::yield();
    coordinator.reset();
    const int64_t afterwards = switches + 100;
    while (switches < afterwards) std::this_thread::yield();
    done = true;
    reporter.join();

    executor.drain();
    EXPECT_EQ(state->program().source, before);
}

}  // namespace
}  // namespace velmorant
