#include <cstring>
#include <future>
#include <fstream>
#include <set>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "capture/CaptureSession.h"
#include "capture/FrameTimeline.h"
#include "capture/TimeFormatter.h"
#include "recording/InputRecorders.h"
#include "recording/support/FakeFrameEncoder.h"
#include "support/ConnectionContract.h"
#include "support/TestSupport.h"

using namespace velmorant;
using velmorant::test::LogCapture;
using velmorant::test::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

const FrameRate rate30{1, 30};
const Date startDate(std::chrono::seconds(1740857405));

struct Input {
    Uuid id = Uuid::random();
    int64_t number = 0;
    std::string name;
};

// The main recording and the per-input recorders as the capture session drives them, with
// encoders that turn pictures into tiny ProRes samples and real segment files.
struct RecordersHarness {
    TemporaryFolder folder;
    fs::path root = folder.path() / "Recordings";
    ManualExecutor mainThread;
    TestHostClock clock;
    std::shared_ptr<test::FakeFrameEncoder> backend = std::make_shared<test::FakeFrameEncoder>();
    std::shared_ptr<CaptureSession> session = CaptureSession::create();
    std::shared_ptr<RecordingEngine> mainEngine;
    std::shared_ptr<InputRecorders> recorders;
    RecordingSeries series;
    std::shared_ptr<FrameTimeline> timeline;
    std::mutex updatesMutex;
    std::vector<RecordingConfiguration> updates;
    std::vector<std::vector<InputRecorders::Recorded>> changes;
    Connection changesConnection;
    int64_t nextFrame = 0;

    explicit RecordersHarness(InputRecorders::Settings settings = defaultSettings()) {
        fs::create_directories(root);
        RecordingEngineOptions engineOptions;
        engineOptions.makeEncoder = [backend = backend](const CaptureFormat& format, RecordingCodec codec) {
            return test::FakeFrameEncoder::make(backend, format, codec);
        };
        engineOptions.freeSpaceProbe = [](const fs::path&) { return std::optional<int64_t>(int64_t(1) << 42); };

        RecordingConfiguration main;
        main.rootURL = root;
        main.segmentSeconds = 1;
        main.bufferSeconds = 60;
        main.minimumFreeBytes = 1'000'000;
        main.ramRingBudgetBytes = 64 << 20;
        mainEngine = RecordingEngine::create(main, engineOptions);

        InputRecordersOptions options;
        options.engineOptions = engineOptions;
        options.clock = &clock;
        options.updateEngine = [this](RecordingEngine& engine, RecordingConfiguration configuration) {
            {
                std::lock_guard g(updatesMutex);
                updates.push_back(configuration);
            }
            engine.update(std::move(configuration));
        };
        settings.rootURL = root;
        recorders = std::make_shared<InputRecorders>(session, mainEngine, settings, mainThread, options);
        changesConnection =
            recorders->connectChange([this](const std::vector<InputRecorders::Recorded>& list) { changes.push_back(list); });
    }

    ~RecordersHarness() {
        if (recorders) settle();
    }

    static InputRecorders::Settings defaultSettings() {
        InputRecorders::Settings s;
        s.enabled = true;
        s.codec = RecordingCodec::proRes422LT;
        s.segmentSeconds = 1;
        s.bufferSeconds = 60;
        s.minimumFreeBytes = 1'000'000;
        return s;
    }

    /// The session's order: the main recording hears of the series first, then the input sink.
    void start(bool waitForMainFolder = true) {
        series.id = Uuid::random();
        series.format = CaptureFormat{64, 64, rate30, ScanMode::progressive, CapturePixelFormat::yuv422_10bit,
                                      VideoColorspace::rec709};
        series.audio = AudioFormat{48000, 2, 32};
        series.codec = RecordingCodec::proRes422;
        series.startDate = startDate;
        series.deviceName = "Switcher";
        series.inputName = "Program";
        timeline = std::make_shared<FrameTimeline>(rate30, MediaTime::zero(), startDate);
        mainEngine->startSeries(series);
        if (waitForMainFolder) writerIdle(*mainEngine);
        recorders->inputFramesDidStart(series, timeline);
        nextFrame = 0;
    }

    void end() {
        mainEngine->endSeries(series.id);
        recorders->inputFramesDidEnd(series.id);
    }

    /// One Program frame carrying `inputs` in this order; the pictures of `lost` were lost on
    /// their way.
    void frame(const std::vector<Input>& inputs, bool withAudio = false, const std::set<Uuid>& lost = {}) {
        std::vector<SwitcherInputFrame> frames;
        for (auto& input : inputs) {
            SwitcherInputFrame f;
            f.inputID = input.id;
            f.number = input.number;
            f.name = input.name;
            f.lost = lost.contains(input.id);
            if (withAudio) f.audio = std::vector<float>(1600, 0.25f);
            frames.push_back(f);
        }
        const int64_t index = nextFrame++;
        recorders->inputFrames(frames, index, uint64_t(index + 1), series.date(index));
        // The fake encoder holds at most 8 pictures; let each come out before the next.
        for (auto& input : inputs)
            if (auto recording = recorders->recording(input.id))
                if (auto encoder = recording->engine->encoder()) encoder->flush();
    }

    /// Waits until the session's queue has run what was queued so far (endInput, resumeInput).
    void syncSession() {
        std::promise<void> done;
        session->async([&] { done.set_value(); });
        done.get_future().wait();
    }

    static void writerIdle(RecordingEngine& engine) {
        std::promise<void> done;
        engine.whenWriterIdle([&] { done.set_value(); });
        done.get_future().wait();
    }

    /// Every per-input writer idle, through `whenIdle` and the main thread.
    void settle() {
        bool done = false;
        recorders->whenIdle([&] { done = true; });
        ASSERT_TRUE(test::waitFor([&] {
            mainThread.drain();
            return done;
        }));
        writerIdle(*mainEngine);
    }

    fs::path mainFolder() const { return *mainEngine->sessionDirectory(); }
    fs::path inputs() const { return mainFolder() / "Inputs"; }

    std::vector<int64_t> numbers(size_t change) const {
        std::vector<int64_t> out;
        for (auto& r : changes.at(change)) out.push_back(r.number);
        return out;
    }
};

std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// MARK: - Names and folders

TEST(InputRecorders, SafeNamesReplacePathSeparatorsTrimAndCut) {
    const std::string hundred(100, 'x');
    // 59 plain characters, then a two-byte one and more: the cut counts characters.
    const std::string accented = std::string(59, 'a') + "\xC3\xA9" + "bcd";
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"A/B: C\\D", "A-B- C-D"},
        {"     ", "Input"},
        {"", "Input"},
        {" \t Camera 2\r\n", "Camera 2"},
        {hundred, std::string(60, 'x')},
        {accented, std::string(59, 'a') + "\xC3\xA9"},
        {"  ::  ", "--"},
    };
    for (auto& c : cases) EXPECT_EQ(InputRecorders::safeName(c.name), c.expected) << c.name;
}

TEST(InputRecorders, RamRingBudgetIsThreeSegmentsWithinItsBounds) {
    EXPECT_EQ(InputRecorders::ramRingBudgetBytes(60e6, 4), 268'435'456);
    EXPECT_EQ(InputRecorders::ramRingBudgetBytes(1e6, 4), 50'331'648);
    EXPECT_EQ(InputRecorders::ramRingBudgetBytes(10'000'000.9, 4), 120'000'010);
    EXPECT_EQ(InputRecorders::ramRingBudgetBytes(std::nan(""), 4), 50'331'648);
    EXPECT_EQ(InputRecorders::ramRingBudgetBytes(1e300, 1e300), 268'435'456);
}

TEST(InputRecorders, InputsGetNumberedFoldersAndASecondRecordingANewOne) {
    RecordersHarness h;
    const Input camera1{Uuid::random(), 1, "Camera"}, camera2{Uuid::random(), 2, "Camera"};
    h.start();
    for (int i = 0; i < 4; ++i) h.frame({camera1, camera2});
    h.settle();  // each engine makes its folder on its own writer queue
    EXPECT_EQ(folderNames(h.inputs()), (std::vector<std::string>{"1 Camera", "2 Camera"}));
    EXPECT_EQ(h.recorders->lastDeliveredFrame(camera1.id), 3);

    h.recorders->endInput(camera2.id);
    h.syncSession();
    EXPECT_FALSE(h.recorders->recording(camera2.id));
    // Ended: its pictures are ignored for the rest of the series.
    for (int i = 0; i < 3; ++i) h.frame({camera1, camera2});
    EXPECT_FALSE(h.recorders->recording(camera2.id));
    EXPECT_EQ(h.recorders->lastDeliveredFrame(camera2.id), 3);
    EXPECT_EQ(h.recorders->lastDeliveredFrame(camera1.id), 6);

    h.recorders->resumeInput(camera2.id);
    h.syncSession();
    h.frame({camera1, camera2});
    ASSERT_TRUE(h.recorders->recording(camera2.id));
    EXPECT_EQ(h.recorders->lastDeliveredFrame(camera2.id), 7);
    h.settle();
    EXPECT_EQ(folderNames(h.inputs()), (std::vector<std::string>{"1 Camera", "2 Camera", "2 Camera (2)"}));
    // The first recording of input 2 was finished with its index.
    EXPECT_TRUE(fs::exists(h.inputs() / "2 Camera" / "index.json"));
    EXPECT_EQ(*h.recorders->recording(camera2.id)->engine->sessionDirectory(), h.inputs() / "2 Camera (2)");
    h.end();
}

TEST(InputRecorders, ARecordingCarriesTheMainSeriesIdentityAndTheInputsNames) {
    RecordersHarness h;
    LogCapture log;
    const Input cam{Uuid::random(), 4, "Cam"};
    h.start();
    h.frame({cam});
    auto recording = h.recorders->recording(cam.id);
    ASSERT_TRUE(recording);
    const RecordingSeries& s = recording->series;
    EXPECT_EQ(s.id, h.series.id);
    EXPECT_EQ(s.format, h.series.format);
    EXPECT_EQ(s.startDate, h.series.startDate);
    EXPECT_EQ(s.inputName, "Input 4");
    EXPECT_EQ(s.deviceName, "Cam");
    EXPECT_EQ(s.codec, RecordingCodec::proRes422LT);
    EXPECT_FALSE(s.audio);
    EXPECT_TRUE(log.contains("Recording input 4 Cam to 4 Cam"));

    const RecordingConfiguration c = recording->engine->configuration();
    EXPECT_EQ(c.fixedSessionDirectory, h.inputs() / "4 Cam");
    EXPECT_EQ(c.rootURL, h.inputs() / "4 Cam");
    EXPECT_EQ(c.reclaimBelowBytes, 10'001'000'000);
    EXPECT_EQ(c.ramRingBudgetBytes, InputRecorders::minRingBudgetBytes);

    h.settle();
    const fs::path folder = h.inputs() / "4 Cam";
    EXPECT_EQ(recordingSeriesFromJson(Json::readFile(folder / "series.json")).inputName, "Input 4");
    h.end();
    h.settle();
    // Frame numbers line up with the main recording's.
    const SegmentIndex index = SegmentIndex::read(folder);
    ASSERT_FALSE(index.segments.empty());
    EXPECT_EQ(index.segments.front().firstFrame, 0);
}

// MARK: - The session folder of the main recording

TEST(InputRecorders, RecordingsGoIntoTheMainRecordingsNumberedSessionFolder) {
    RecordersHarness h;
    // An earlier session of the same second holds the plain name; the main recording numbers
    // its own folder, and the inputs must follow it rather than land in the earlier one.
    const fs::path earlier = h.root / ("Session " + TimeFormatter::sessionStamp(startDate));
    fs::create_directories(earlier);
    std::ofstream(earlier / "series.json") << "{}";
    const Input cam{Uuid::random(), 1, "Camera"};
    h.start();
    h.frame({cam});
    h.settle();
    EXPECT_EQ(h.mainFolder().filename().string(), earlier.filename().string() + " (2)");
    EXPECT_TRUE(fs::exists(h.mainFolder() / "Inputs" / "1 Camera" / "series.json"));
    EXPECT_FALSE(fs::exists(earlier / "Inputs"));
    h.end();
}

TEST(InputRecorders, AFolderNotYetMadeAtTheSeriesStartIsFoundAtTheFirstInput) {
    RecordersHarness h;
    const Input cam{Uuid::random(), 1, "Camera"};
    // The main recording makes its folder on its writer queue, after the input sink heard of
    // the series; an earlier series' folder must not be taken for it.
    h.start();
    h.end();
    h.settle();
    const fs::path firstFolder = h.mainFolder();
    fs::remove_all(firstFolder);
    h.series.id = Uuid::random();
    h.timeline = std::make_shared<FrameTimeline>(rate30, MediaTime::zero(), startDate + std::chrono::seconds(10));
    h.series.startDate = startDate + std::chrono::seconds(10);
    h.recorders->inputFramesDidStart(h.series, h.timeline);
    h.frame({cam});
    EXPECT_FALSE(h.recorders->recording(cam.id));  // not known yet: nothing started, nothing misplaced

    h.mainEngine->startSeries(h.series);
    RecordersHarness::writerIdle(*h.mainEngine);
    h.frame({cam});
    ASSERT_TRUE(h.recorders->recording(cam.id));
    h.settle();
    EXPECT_NE(h.mainFolder(), firstFolder);
    EXPECT_TRUE(fs::exists(h.mainFolder() / "Inputs" / "1 Camera" / "series.json"));
    EXPECT_FALSE(fs::exists(firstFolder));
    h.end();
}

// MARK: - Lifecycle

TEST(InputRecorders, NewInputsStartOnePerFrameInPictureOrder) {
    RecordersHarness h;
    LogCapture log;
    const Input a{Uuid::random(), 3, "C"}, b{Uuid::random(), 1, "A"}, c{Uuid::random(), 2, "B"};
    h.start();
    h.frame({a, b, c});
    EXPECT_EQ(h.recorders->lastDeliveredFrame(a.id), 0);
    EXPECT_EQ(h.recorders->lastDeliveredFrame(b.id), -1);
    EXPECT_EQ(h.recorders->lastDeliveredFrame(c.id), -1);
    h.frame({a, b, c});
    EXPECT_EQ(h.recorders->lastDeliveredFrame(b.id), 1);
    EXPECT_EQ(h.recorders->lastDeliveredFrame(c.id), -1);
    h.frame({a, b, c});
    EXPECT_EQ(h.recorders->lastDeliveredFrame(a.id), 2);
    EXPECT_EQ(h.recorders->lastDeliveredFrame(b.id), 2);
    EXPECT_EQ(h.recorders->lastDeliveredFrame(c.id), 2);

    std::vector<std::string> started;
    for (auto& m : log.messages())
        if (m.starts_with("Recording input ")) started.push_back(m);
    EXPECT_EQ(started, (std::vector<std::string>{"Recording input 3 C to 3 C", "Recording input 1 A to 1 A",
                                                 "Recording input 2 B to 2 B"}));
    // Each list is sorted by number, whatever the order the inputs started in.
    ASSERT_EQ(h.changes.size(), 3u);
    EXPECT_EQ(h.numbers(0), (std::vector<int64_t>{3}));
    EXPECT_EQ(h.numbers(1), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(h.numbers(2), (std::vector<int64_t>{1, 2, 3}));

    h.recorders->endInput(b.id);
    h.syncSession();
    ASSERT_EQ(h.changes.size(), 4u);
    EXPECT_EQ(h.numbers(3), (std::vector<int64_t>{2, 3}));
    h.end();
    ASSERT_EQ(h.changes.size(), 5u);
    EXPECT_TRUE(h.changes.back().empty());
    EXPECT_EQ(h.recorders->lastDeliveredFrame(a.id), -1);
    EXPECT_FALSE(h.recorders->recording(a.id));
}

TEST(InputRecorders, SoundIsRecordedOnlyWhenTheFirstPictureCarriesIt) {
    RecordersHarness h;
    const Input silent{Uuid::random(), 1, "Silent"}, loud{Uuid::random(), 2, "Loud"};
    h.start();
    h.frame({silent});
    h.frame({silent, loud}, true);
    h.frame({silent, loud}, true);

    auto quiet = h.recorders->recording(silent.id);
    auto sounding = h.recorders->recording(loud.id);
    ASSERT_TRUE(quiet && sounding);
    EXPECT_FALSE(quiet->series.audio);
    EXPECT_TRUE(quiet->engine->audioPackets(MediaTime::zero(), rate30.time(10)).empty());
    EXPECT_EQ(sounding->series.audio, (AudioFormat{48000, 2, 32}));
    auto packets = sounding->engine->audioPackets(MediaTime::zero(), rate30.time(10));
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].timelineTime, rate30.time(1));
    EXPECT_EQ(packets[1].timelineTime, rate30.time(2));
    EXPECT_EQ(packets[0].packet.frameCount, 800);
    EXPECT_EQ(packets[0].packet.format, (AudioFormat{48000, 2, 32}));
    int32_t left;
    std::memcpy(&left, packets[0].packet.data->data(), 4);
    EXPECT_EQ(left, int32_t(0.25 * 2147483647.0));
    h.end();
}

TEST(InputRecorders, EndInputLastsForTheRunningSeriesOnly) {
    RecordersHarness h;
    const Input cam{Uuid::random(), 1, "Camera"};
    // While idle it changes nothing: the input is recorded in the next series.
    h.recorders->endInput(cam.id);
    h.syncSession();
    EXPECT_TRUE(h.changes.empty());
    h.start();
    h.frame({cam});
    EXPECT_TRUE(h.recorders->recording(cam.id));

    h.recorders->endInput(cam.id);
    h.syncSession();
    h.frame({cam});
    EXPECT_FALSE(h.recorders->recording(cam.id));
    h.end();
    h.settle();

    h.start();
    h.frame({cam});
    EXPECT_TRUE(h.recorders->recording(cam.id));
    h.end();
}

TEST(InputRecorders, ExcludedAndDisabledInputsAreNotRecorded) {
    RecordersHarness h;
    const Input cam{Uuid::random(), 1, "Camera"}, other{Uuid::random(), 2, "Other"};
    h.recorders->setNotRecorded({cam.id});
    EXPECT_EQ(h.recorders->notRecorded(), (std::unordered_set<Uuid>{cam.id}));
    h.start();
    h.frame({cam, other});
    EXPECT_FALSE(h.recorders->recording(cam.id));
    EXPECT_TRUE(h.recorders->recording(other.id));
    h.end();
    h.settle();

    // `enabled` is read when a series starts.
    auto off = h.recorders->settings();
    off.enabled = false;
    h.recorders->update(off);
    h.start();
    h.frame({other});
    off.enabled = true;
    h.recorders->update(off);
    h.frame({other});
    EXPECT_FALSE(h.recorders->recording(other.id));
    h.end();
}

// MARK: - Settings and waiting

TEST(InputRecorders, SettingsReachRunningEnginesOnlyWhenTheirStoragePartChanges) {
    RecordersHarness h;
    const Input a{Uuid::random(), 1, "A"}, b{Uuid::random(), 2, "B"};
    h.start();
    h.frame({a, b});
    h.frame({a, b});

    InputRecorders::Settings s = h.recorders->settings();
    h.recorders->update(s);
    // Codec, segment length, root and `enabled` only apply to later recordings.
    s.codec = RecordingCodec::hevcIntra;
    s.segmentSeconds = 8;
    s.enabled = false;
    h.recorders->update(s);
    EXPECT_TRUE(h.updates.empty());

    s.minimumFreeBytes = 20'000'000'000;
    h.recorders->update(s);
    ASSERT_EQ(h.updates.size(), 2u);
    for (auto& c : h.updates) {
        EXPECT_EQ(c.minimumFreeBytes, 20'000'000'000);
        EXPECT_EQ(c.reclaimBelowBytes, 30'000'000'000);
        EXPECT_EQ(c.bufferSeconds, 60);
        EXPECT_EQ(c.segmentSeconds, 1);
        EXPECT_EQ(c.codec, RecordingCodec::proRes422LT);
    }
    h.settle();
    EXPECT_EQ(h.recorders->recording(a.id)->engine->configuration().reclaimBelowBytes, 30'000'000'000);
    h.recorders->update(s);
    EXPECT_EQ(h.updates.size(), 2u);
    h.end();
}

TEST(InputRecorders, WhenIdleWithoutEnginesCallsBackOnTheMainThreadLater) {
    RecordersHarness h;
    bool called = false;
    h.recorders->whenIdle([&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(h.mainThread.drain(), 1u);
    EXPECT_TRUE(called);
}

TEST(InputRecorders, WhenIdleWaitsForEndedRecordingsAndThenReleasesThem) {
    RecordersHarness h;
    const Input a{Uuid::random(), 1, "A"}, b{Uuid::random(), 2, "B"};
    h.start();
    for (int i = 0; i < 40; ++i) h.frame({a, b});
    std::weak_ptr<RecordingEngine> ended = h.recorders->recording(a.id)->engine;
    h.recorders->endInput(a.id);
    h.syncSession();
    h.end();
    h.settle();
    // Both closed their last segment and wrote their index before the completion.
    for (auto name : {"1 A", "2 B"}) {
        const SegmentIndex index = SegmentIndex::read(h.inputs() / name);
        ASSERT_FALSE(index.segments.empty()) << name;
        EXPECT_EQ(index.segments.back().state, RecordingSegment::State::complete) << name;
    }
    EXPECT_TRUE(test::waitFor([&] { return ended.expired(); }));
}

// MARK: - Listeners and shutdown

TEST(InputRecorders, ChangeListenersFollowTheConnectionContract) {
    RecordersHarness h;
    h.start();
    int64_t number = 0;
    const test::ListenerSource source{
        "change",
        [&](auto call) {
            return h.recorders->connectChange([call](const std::vector<InputRecorders::Recorded>&) { call(); });
        },
        [&] {  // a new input starts recording, on the calling thread
            ++number;
            h.frame({Input{Uuid::random(), number, fmt::format("Camera {}", number)}});
        }};
    test::expectSelfDisconnectEndsCalls(source);
    test::expectDisconnectWaitsForTheRunningCall(source);
    h.end();
}

TEST(InputRecorders, ShutdownEndsEveryRecordingsWorkAndTakesNoMore) {
    RecordersHarness h;
    const Input a{Uuid::random(), 1, "A"}, b{Uuid::random(), 2, "B"};
    h.start();
    for (int i = 0; i < 40; ++i) h.frame({a, b});
    std::weak_ptr<RecordingEngine> engine = h.recorders->recording(a.id)->engine;
    h.recorders->shutdown();
    // The engine was shut down and let go: its queued segment work is done and on the drive.
    EXPECT_TRUE(engine.expired());
    const SegmentIndex index = SegmentIndex::read(h.inputs() / "1 A");
    ASSERT_FALSE(index.segments.empty());
    EXPECT_EQ(index.segments.front().state, RecordingSegment::State::complete);
    EXPECT_FALSE(h.recorders->recording(a.id));
    const size_t changes = h.changes.size();
    h.frame({Input{Uuid::random(), 3, "C"}});
    EXPECT_FALSE(h.recorders->recording(b.id));
    EXPECT_EQ(h.changes.size(), changes);
    EXPECT_FALSE(h.changesConnection.connected());
    h.recorders->shutdown();  // again: nothing more happens
    h.mainEngine->endSeries(h.series.id);
}

TEST(InputRecorders, EachInputsDroppedPicturesAreItsIndexsMissingFramesAndOutliveItsRecording) {
    RecordersHarness h;
    const Input cam{Uuid::random(), 1, "Camera"}, wide{Uuid::random(), 2, "Wide"};
    h.backend->drops = [](int64_t frame) { return frame == 2 || frame == 3 || frame == 9; };
    h.start();
    EXPECT_TRUE(h.recorders->droppedFrames().empty());
    for (int i = 0; i < 6; ++i) h.frame({cam, wide});
    const std::shared_ptr<RecordingEngine> camEngine = h.recorders->recording(cam.id)->engine;
    const std::shared_ptr<RecordingEngine> wideEngine = h.recorders->recording(wide.id)->engine;
    // Every picture handed over has come out of the encoder, written or counted lost.
    const auto settled = [](const RecordingEngine& engine) {
        const RecordingStatistics s = engine.statistics();
        return s.receivedFrames == s.encodedFrames + s.encoderDropped;
    };
    // The second recording starts a frame after the first (one new recording per frame).
    ASSERT_TRUE(test::waitFor([&] { return settled(*wideEngine) && wideEngine->statistics().receivedFrames == 5; }));
    h.recorders->endInput(wide.id);
    h.syncSession();
    // Frames 6 and 7 never reach the recorders (lost before them), then 8 … 11 do.
    h.nextFrame += 2;
    for (int i = 0; i < 4; ++i) h.frame({cam, wide});
    ASSERT_TRUE(test::waitFor([&] { return settled(*camEngine) && camEngine->statistics().receivedFrames == 10; }));

    // The camera lost 2, 3 and 9 in its encoder and never got 6 and 7; the wide shot lost 2
    // and 3 before its recording ended.
    using Drops = InputRecorders::Drops;
    const std::vector<Drops> expected{{{cam.id, 1, "Camera"}, 5}, {{wide.id, 2, "Wide"}, 2}};
    EXPECT_EQ(h.recorders->droppedFrames(), expected);
    h.end();
    h.settle();
    // The figures stay until the next series, and are what each index lists as missing.
    EXPECT_EQ(h.recorders->droppedFrames(), expected);
    const auto missingOf = [](const RecordingEngine& engine) {
        int64_t missing = 0;
        if (auto index = engine.index())
            for (const RecordingSegment& segment : index->segments)
                for (const FrameRange& run : segment.missingFrames) missing += run.upperBound - run.lowerBound + 1;
        return missing;
    };
    EXPECT_EQ(missingOf(*camEngine), 5);
    EXPECT_EQ(missingOf(*wideEngine), 2);

    h.start();
    EXPECT_TRUE(h.recorders->droppedFrames().empty());
    h.end();
}

TEST(InputRecorders, APictureLostOnItsWayIsADropAndFramesAnInputSentNothingForAreItsGap) {
    RecordersHarness h;
    const Input cam{Uuid::random(), 1, "Camera"}, wide{Uuid::random(), 2, "Wide"};
    h.start();
    // A lost picture never starts a recording.
    h.frame({cam}, true, {cam.id});
    EXPECT_FALSE(h.recorders->recording(cam.id));
    h.frame({cam}, true);                 // frame 1: the camera's recording starts
    h.frame({wide}, true);                // 2: the wide shot's starts
    h.frame({cam, wide}, true, {cam.id});  // 3: the camera's picture lost, its sound here
    h.frame({wide}, true);                // 4: the camera sent nothing
    h.frame({wide}, true);                // 5: nor here
    h.nextFrame += 1;                     // 6: never placed
    h.frame({cam, wide}, true);           // 7
    const std::shared_ptr<RecordingEngine> camEngine = h.recorders->recording(cam.id)->engine;
    ASSERT_TRUE(test::waitFor([&] { return camEngine->statistics().receivedFrames == 2; }));

    // The camera lost frame 3 on its way and 6 before the recorders; 2, 4 and 5 carried no
    // picture of it. The wide shot lost only 6.
    using Drops = InputRecorders::Drops;
    const std::vector<Drops> expected{{{cam.id, 1, "Camera"}, 2, 3, 0}, {{wide.id, 2, "Wide"}, 1, 0, 0}};
    EXPECT_EQ(h.recorders->droppedFrames(), expected);
    // The lost picture's sound is the camera's all the same.
    const FrameRate rate = h.series.format.frameRate;
    EXPECT_FALSE(camEngine->audioPackets(rate.time(3), rate.time(4)).empty());
    h.end();
}
