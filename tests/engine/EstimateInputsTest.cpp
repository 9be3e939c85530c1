// What the storage monitor's recording estimate is given: the data rate of everything being
// recorded, the buffer, the running recording's bytes and the reclaimable bytes, measured off
// the main thread now and then while idle.
#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <mutex>

#include "CoordinatorFixture.h"
#include "EngineCoordinatorTestAccess.h"
#include "recording/SegmentIndex.h"
#include "settings/AppSettings.h"
#include "recordingservice/RecordingService.h"

namespace velmorant {
namespace {

CaptureFormat format(int64_t width, int64_t height, FrameRate rate, ScanMode scan) {
    CaptureFormat result;
    result.width = width;
    result.height = height;
    result.frameRate = rate;
    result.scanMode = scan;
    return result;
}

// The rate is written as a frame's duration, 1001/60000 s, which is about 59.94 frames a second.
const CaptureFormat mock720p5994 = format(1280, 720, FrameRate{1001, 60000}, ScanMode::progressive);
const CaptureFormat hd1080i2997 = format(1920, 1080, FrameRate{1001, 30000}, ScanMode::interlacedUpperFieldFirst);

// The default ID is made anew on each call, so an input created without one matches no stored
// setting. The case of an input stored nowhere relies on this.
SwitcherInputState input(CaptureDeviceID device, std::optional<std::string> failure = std::nullopt,
                         Uuid id = Uuid::random()) {
    SwitcherInputState state;
    state.id = id;
    state.deviceID = std::move(device);
    state.failure = std::move(failure);
    return state;
}

const CaptureDeviceID camera{CaptureManufacturer::usb, "cam"};
const CaptureDeviceID replayDevice{CaptureManufacturer::mock, "replay"};
// Replay and media share the manufacturer value, so only the text of the ID tells these two
// devices apart.
const CaptureDeviceID mediaDevice{CaptureManufacturer::mock, "media:5C0F0000-0000-4000-8000-0000000000AA"};

/// Reclaimable measurements the test answers, one root at a time. Once closed, every open and
/// later measurement answers 0 at once.
class HeldMeasure {
public:
    std::function<int64_t(const std::filesystem::path&)> measure() {
        // The function shares ownership of the state, so a measurement still running on another
        // thread can finish after this object has gone.
        return [shared = shared_](const std::filesystem::path& root) {
            std::future<int64_t> answer;
            {
                // The lock covers only the bookkeeping. Waiting for the answer with it held would
                // block answer() and close(), and the wait would never end.
                std::lock_guard guard(shared->lock);
                // The root is noted even after closing. While open, root and promise are added
                // under one lock, so a test that sees root number n can answer measurement n.
                shared->roots.push_back(root);
                if (shared->closed) return int64_t(0);
                answer = shared->answers.emplace_back().get_future();
            }
            // Blocks the measuring thread until the test answers, which is why the coordinator
            // must not measure on the main thread.
            return answer.get();
        };
    }
    std::vector<std::filesystem::path> roots() const {
        std::lock_guard guard(shared_->lock);
        return shared_->roots;
    }
    void answer(size_t measurement, int64_t bytes) {
        std::lock_guard guard(shared_->lock);
        // The measurement must have begun, or at() throws, and it can be answered only once. Tests
        // therefore wait for roots() to reach the right size first.
        shared_->answers.at(measurement).set_value(bytes);
    }
    void close() {
        std::lock_guard guard(shared_->lock);
        shared_->closed = true;
        // A promise that already has its answer throws on a second one. The try sits inside the
        // loop, so the remaining promises still get their 0.
        for (auto& answer : shared_->answers) try {
                answer.set_value(0);
            } catch (const std::future_error&) {
            }
    }

private:
    struct Shared {
        std::mutex lock;
        std::vector<std::filesystem::path> roots;
        std::deque<std::promise<int64_t>> answers;
        bool closed = false;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

class EstimateInputsTest : public test::CoordinatorFixture {
protected:
    // The main and per-input codecs differ on purpose, so an expected rate shows which of the two
    // settings was used.
    EstimateInputsTest() {
        state->settings().mockFormat.set(mock720p5994);
        state->settings().codec.set(RecordingCodec::proRes422Proxy);
        state->settings().inputRecordingCodec.set(RecordingCodec::proRes422LT);
        state->settings().bufferDurationSeconds.set(900);
        state->settings().recordProgramOutput.set(false);
    }
    // This body runs before the base fixture's members are destroyed, so the waiting threads are
    // let go while the coordinator still exists.
    ~EstimateInputsTest() override {
        // No measurement may wait for an answer while the coordinator goes.
        measure.close();
    }
    void buildMeasured() {
        build();
        // The status timer fires only when the scheduler is advanced, so the replacement is in
        // place before the first tick measures anything.
        coordinator->setReclaimableMeasure(measure.measure());
    }
    static EngineStatus capturing(RecordingCodec codec, CaptureFormat format) {
        EngineStatus status;
        status.captureState = CaptureState::capturing();
        status.codec = codec;
        status.format = format;
        status.frameRate = format.frameRate;
        status.oldestFrame = 100;
        // Both ends count, hence the - 1: frames 100 to 30069 are 29970 frames.
        status.liveFrame = 100 + 29970 - 1;  // 999 s at 29.97
        return status;
    }
    /// Waits until the measurement's answer has reached the main thread.
    bool measured(const EngineStatus& status, int64_t bytes) {
        // Each pass updates first and compares afterwards, so an answer that arrives between two
        // passes is picked up by the next one.
        return drainUntil([&] {
            EngineCoordinatorTestAccess::updateEstimateInputs(*coordinator, status, nullptr);
            return coordinator->recording().estimateInputs().reclaimableBytes == bytes;
        });
    }

    HeldMeasure measure;
};

TEST_F(EstimateInputsTest, TheRateFollowsTheRunningRecordingElseTheSettings) {
    buildMeasured();
    RecordingSegment a, b;
    a.byteSize = 4'000'000'000;
    b.byteSize = 123;
    const SegmentIndex index(RecordingSeries{}, {a, b});

    // The index holds bytes, but the status is idle: they must not be counted as the running
    // recording's, and no held time is reported.
    EngineCoordinatorTestAccess::updateEstimateInputs(*coordinator, EngineStatus{}, &index);
    RecordingEstimate::Inputs idle = coordinator->recording().estimateInputs();
    EXPECT_EQ(idle.bytesPerSecond, double(estimatedBytesPerSecond(RecordingCodec::proRes422Proxy, mock720p5994)));
    EXPECT_EQ(idle.currentISOBytes, 0);
    EXPECT_FALSE(idle.bufferHeldSeconds);
    EXPECT_EQ(idle.bufferSeconds, 900);
    EXPECT_FALSE(idle.recordsProgram);
    EXPECT_EQ(idle.freeBytes, 0);
    EXPECT_EQ(idle.minimumFreeBytes, 0);
    // Idle, Program would grow at the main codec's nominal rate; the buffer rolls.
    EXPECT_EQ(idle.programBytesPerSecond, idle.bytesPerSecond);
    EXPECT_FALSE(idle.keepsEverything);

    state->settings().recordProgramOutput.set(true);
    state->settings().keepWholeRecording.set(true);
    // Codec and format both differ from the settings, so a matching rate can only come from the
    // status.
    const EngineStatus running = capturing(RecordingCodec::proRes422HQ, hd1080i2997);
    EngineCoordinatorTestAccess::updateEstimateInputs(*coordinator, running, &index);
    const RecordingEstimate::Inputs active = coordinator->recording().estimateInputs();
    EXPECT_EQ(active.bytesPerSecond, double(estimatedBytesPerSecond(RecordingCodec::proRes422HQ, hd1080i2997)));
    // The sum of both segments, 4,000,000,000 + 123; the small one makes a skipped segment
    // noticeable.
    EXPECT_EQ(active.currentISOBytes, 4'000'000'123);
    ASSERT_TRUE(active.bufferHeldSeconds);
    EXPECT_DOUBLE_EQ(*active.bufferHeldSeconds, running.bufferHeldSeconds());
    EXPECT_TRUE(active.recordsProgram);
    EXPECT_TRUE(active.keepsEverything);
    // What the held footage really weighs tells how fast Program.mov grows.
    EXPECT_DOUBLE_EQ(active.programBytesPerSecond, 4'000'000'123.0 / running.bufferHeldSeconds());

    // Without a format the settings' test format stands in, even while capturing; without an
    // index nothing is counted as written.
    EngineStatus noFormat = running;
    // Only the format falls back to the settings. The codec still comes from the status, so the
    // expected rate pairs ProRes 422 HQ with the 720p test format.
    noFormat.format.reset();
    EngineCoordinatorTestAccess::updateEstimateInputs(*coordinator, noFormat, nullptr);
    EXPECT_EQ(coordinator->recording().estimateInputs().bytesPerSecond,
              double(estimatedBytesPerSecond(RecordingCodec::proRes422HQ, mock720p5994)));
    EXPECT_EQ(coordinator->recording().estimateInputs().currentISOBytes, 0);
}

TEST_F(EstimateInputsTest, RecordedInputsAddTheirRateByTheirOwnRules) {
    // Stored inputs a, b and c are recorded for replay, d is not.
    const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random(), d = Uuid::random();
    std::vector<SwitcherInputSetting> saved;
    for (const Uuid& id : {a, b, c, d}) {
        SwitcherInputSetting setting;
        setting.id = id;
        // The primary input is not among the stored ones, so the cases below also show that it is
        // counted without a setting of its own.
        setting.recordsForReplay = id != d;
        saved.push_back(setting);
    }
    state->settings().switcherInputs.set(saved);
    buildMeasured();
    const double main = double(estimatedBytesPerSecond(RecordingCodec::proRes422Proxy, mock720p5994));
    const double perInput = double(estimatedBytesPerSecond(RecordingCodec::proRes422LT, mock720p5994));
    const SwitcherInputState primary = input(camera, std::nullopt, SwitcherInputSetting::primaryID);

    struct Case {
        const char* name;
        std::vector<SwitcherInputState> inputs;
        bool recordInputs;
        // How many inputs are recorded at the per-input rate on top of the main recording, the
        // primary input included.
        int added;
    };
    // The replay input is dropped before asking whether there is more than one input: primary plus
    // replay adds 0. Media and unconnected inputs still count for that question but are not
    // recorded, so primary plus those two adds 1, for the primary itself. The failure text must
    // match "Not connected" exactly; with a full stop it is an ordinary failure, and the input
    // counts.
    const std::vector<Case> cases = {
        {"one input records nothing extra", {primary}, true, 0},
        {"the replay input is no input of its own", {primary, input(replayDevice, std::nullopt, a)}, true, 0},
        {"media and not connected are left out",
         {primary, input(mediaDevice, std::nullopt, a), input(camera, "Not connected", b)}, true, 1},
        {"any other failure text still counts",
         {primary, input(camera, "Not connected.", b), input(camera, "Disconnected", c)}, true, 3},
        {"an input not picked for replay is left out", {primary, input(camera, std::nullopt, d)}, true, 1},
        {"an input stored nowhere is not recorded", {primary, input(camera)}, true, 1},
        {"every counted input at the main format", {primary, input(camera, std::nullopt, a), input(camera, std::nullopt, b)}, true, 3},
        {"per-input recording off", {primary, input(camera, std::nullopt, a)}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->settings().recordInputs.set(c.recordInputs);
        state->switcher.mutate([&](SwitcherState& switcher) { switcher.inputs = c.inputs; });
        EngineCoordinatorTestAccess::updateEstimateInputs(*coordinator, EngineStatus{}, nullptr);
        // Example: the primary input with a and b gives the main rate plus three times the
        // per-input rate, all at the test format.
        EXPECT_DOUBLE_EQ(coordinator->recording().estimateInputs().bytesPerSecond, main + perInput * c.added);
        // Inputs recorded on their own roll like the main buffer: Program alone grows.
        EXPECT_DOUBLE_EQ(coordinator->recording().estimateInputs().programBytesPerSecond, main);
    }
}

TEST_F(EstimateInputsTest, ReclaimableBytesAreMeasuredForTheCurrentRootOnly) {
    buildMeasured();
    const std::filesystem::path first = state->settings().recordingRootURL();
    const std::filesystem::path second = folder.path() / "elsewhere";

    EngineCoordinatorTestAccess::updateEstimateInputs(*coordinator, EngineStatus{}, nullptr);
    // The measurement starts on another thread, so the test waits until it has been asked before
    // it looks at the root.
    ASSERT_TRUE(drainUntil([&] { return measure.roots().size() == 1; }));
    EXPECT_EQ(measure.roots()[0], first);
    // Until the first answer arrives the figure is 0, not unknown.
    EXPECT_EQ(coordinator->recording().estimateInputs().reclaimableBytes, 0);
    measure.answer(0, 5'000);
    ASSERT_TRUE(measured(EngineStatus{}, 5'000));

    // The root changes: the old figure is not used, and a result for a root left meanwhile is dropped.
    state->settings().recordingRootURL.set(second);
    EngineCoordinatorTestAccess::updateEstimateInputs(*coordinator, EngineStatus{}, nullptr);
    EXPECT_EQ(coordinator->recording().estimateInputs().reclaimableBytes, 0);
    ASSERT_TRUE(drainUntil([&] { return measure.roots().size() == 2; }));
    EXPECT_EQ(measure.roots()[1], second);
    // The root moves on while the second measurement is still open, so the 7,000 answered next
    // belongs to a folder no longer in use.
    state->settings().recordingRootURL.set(first / "moved");
    measure.answer(1, 7'000);
    // The next tick measures the newest root; nothing of the others is shown meanwhile.
    ASSERT_TRUE(drainUntil([&] {
        EngineCoordinatorTestAccess::updateEstimateInputs(*coordinator, EngineStatus{}, nullptr);
        return measure.roots().size() == 3;
    }));
    EXPECT_EQ(measure.roots()[2], first / "moved");
    // Neither 5,000 nor 7,000 may appear here: both were measured for other roots.
    EXPECT_EQ(coordinator->recording().estimateInputs().reclaimableBytes, 0);
    measure.answer(2, 9'000);
    EXPECT_TRUE(measured(EngineStatus{}, 9'000));
}

TEST_F(EstimateInputsTest, TheStatusTickRemeasuresEvery600TicksOnlyWhileIdle) {
    buildMeasured();
    coordinator->publishStatus();
    ASSERT_TRUE(drainUntil([&] { return measure.roots().size() == 1; }));
    measure.answer(0, 1);
    // If the figure is not there yet, the comma expression publishes one more tick and yields
    // false, so the wait goes on. How many ticks this takes varies from run to run.
    ASSERT_TRUE(drainUntil([&] { return coordinator->recording().estimateInputs().reclaimableBytes == 1 || (coordinator->publishStatus(), false); }));
    // The first publication was tick 0: ticks 1 to 599 measure nothing.
    const size_t published = size_t(coordinator->statusTickCountForTests());
    for (size_t tick = published; tick < 600; ++tick) coordinator->publishStatus();
    executor.drain();
    EXPECT_EQ(measure.roots().size(), 1u);
    coordinator->publishStatus();
    ASSERT_TRUE(drainUntil([&] { return measure.roots().size() == 2; }));
    measure.answer(1, 2);
    ASSERT_TRUE(drainUntil([&] { return coordinator->recording().estimateInputs().reclaimableBytes == 2 || (coordinator->publishStatus(), false); }));

    // While recording the last figure for the same root stays, however long it runs.
    state->engine.mutate([](EngineStatus& status) { status.captureState = CaptureState::capturing(); });
    // Starting shortly after tick 600, these 1300 ticks pass both 1200 and 1800, where an idle
    // coordinator would have measured again.
    for (int tick = 0; tick < 1300; ++tick) coordinator->publishStatus();
    executor.drain();
    EXPECT_EQ(measure.roots().size(), 2u);
    EXPECT_EQ(coordinator->recording().estimateInputs().reclaimableBytes, 2);
}

TEST_F(EstimateInputsTest, ARecordingThatStartsOrStopsIsMeasuredAgainAtOnce) {
    buildMeasured();
    EngineCoordinatorTestAccess::updateEstimateInputs(*coordinator, EngineStatus{}, nullptr);
    ASSERT_TRUE(drainUntil([&] { return measure.roots().size() == 1; }));
    measure.answer(0, 1);
    ASSERT_TRUE(measured(EngineStatus{}, 1));

    // Recording and stopping again well within 600 ticks: the folders the next recording
    // deletes have changed, so the first idle tick measures them again.
    EngineCoordinatorTestAccess::captureStateChanged(*coordinator, CaptureState::starting());
    EngineCoordinatorTestAccess::captureStateChanged(*coordinator, CaptureState::idle());
    EngineCoordinatorTestAccess::updateEstimateInputs(*coordinator, EngineStatus{}, nullptr);
    // Root and tick count alone would give no reason to measure again; the second request can only
    // come from the state changes.
    ASSERT_TRUE(drainUntil([&] { return measure.roots().size() == 2; }));
    measure.answer(1, 3);
    EXPECT_TRUE(measured(EngineStatus{}, 3));
}

}  // namespace
}  // namespace velmorant
