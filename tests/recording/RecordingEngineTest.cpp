#include <algorithm>
#include <cstring>
#include <future>
#include <fstream>
#include <functional>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "capture/CaptureError.h"
#include "capture/TimeFormatter.h"
#include "recording/RecordingEngine.h"
#include "recording/support/EncodedMedia.h"
#include "recording/support/FakeFrameEncoder.h"
#include "support/ConnectionContract.h"
#include "support/TestSupport.h"

using namespace velmorant;
using velmorant::test::LogCapture;
using velmorant::test::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

const AudioFormat engineStereo32{48000, 2, 32};

// Wraps the real writer and fails on request, as a drive that fills or goes away would.
struct WriterFaults {
    std::atomic<int> failCreate{0};          // makes fail while > 0
    std::atomic<int> failStart{0};           // starts fail while > 0
    std::atomic<int64_t> failAtFrame{-1};    // the open writer fails on this frame
};

class FaultyOutput final : public SegmentOutput {
public:
    FaultyOutput(std::unique_ptr<SegmentWriterOutput> real, WriterFaults& faults)
        : real_(std::move(real)), faults_(faults) {}
    bool start(int64_t atFrame) override {
        if (faults_.failStart > 0) {
            --faults_.failStart;
            return false;
        }
        return real_->start(atFrame);
    }
    bool append(const EncodedSample& video, int64_t frameIndex) override {
        if (failed_) return false;
        if (frameIndex == faults_.failAtFrame) {
            failed_ = true;
            faults_.failAtFrame = -1;
            return false;
        }
        return real_->append(video, frameIndex);
    }
    bool append(const TimedAudioPacket& audio) override { return !failed_ && real_->append(audio); }
    SegmentWriter::FinishResult finish() override {
        if (!failed_) return real_->finish();
        closeKeepingFile();
        return OperatorError("injected");
    }
    // A failed real writer keeps its file and says what reads back; so does this one.
    void cancel() override {
        if (failed_) closeKeepingFile();
        else real_->cancel();
    }
    bool hasFailed() const override { return failed_; }
    std::optional<std::string> errorText() const override {
        return failed_ ? std::optional<std::string>("injected") : std::nullopt;
    }
    std::optional<int64_t> lastFrame() const override { return real_->lastFrame(); }
    std::optional<int64_t> lastFrameOnDisk() const override { return failed_ ? real_->lastFrame() : std::nullopt; }
    int64_t droppedVideo() const override { return real_->droppedVideo(); }
    int64_t droppedAudio() const override { return real_->droppedAudio(); }

private:
    void closeKeepingFile() {
        if (!closed_) real_->finish();
        closed_ = true;
    }
    std::unique_ptr<SegmentWriterOutput> real_;
    WriterFaults& faults_;
    bool failed_ = false;
    bool closed_ = false;
};

struct Harness {
    TemporaryFolder folder;
    fs::path root = folder.path() / "Recordings";
    std::shared_ptr<test::FakeFrameEncoder> backend = std::make_shared<test::FakeFrameEncoder>();
    WriterFaults faults;
    std::mutex probeMutex;
    std::optional<int64_t> freeBytes = int64_t(1) << 40;
    std::vector<fs::path> removeFailures;
    std::function<void(const fs::path&)> beforeRemove;  // runs on the engine's file queue
    std::shared_ptr<RecordingEngine> engine;
    RecordingSeries series;

    explicit Harness(RecordingConfiguration configuration = baseConfiguration(), bool makeRoot = true) {
        if (makeRoot) fs::create_directories(root);
        if (configuration.rootURL.empty()) configuration.rootURL = root;
        RecordingEngineOptions options;
        options.maxWriterBacklog = 0;  // pictures come far faster than real time here
        options.makeEncoder = [this](const CaptureFormat& format, RecordingCodec codec) {
            return test::FakeFrameEncoder::make(backend, format, codec);
        };
        options.makeWriter = [this](const fs::path& url, FrameRate rate, VideoFormatDescription video,
                                    std::optional<AudioFormat> audio) -> std::unique_ptr<SegmentOutput> {
            if (faults.failCreate > 0) {
                --faults.failCreate;
                throw SegmentWriterError("No space left on device");
            }
            return std::make_unique<FaultyOutput>(
                std::make_unique<SegmentWriterOutput>(url, rate, std::move(video), std::move(audio)), faults);
        };
        options.freeSpaceProbe = [this](const fs::path&) {
            std::lock_guard g(probeMutex);
            return freeBytes;
        };
        options.removeItem = [this](const fs::path& path) {
            if (beforeRemove) beforeRemove(path);
            for (auto& failing : removeFailures)
                if (path == failing)
                    throw fs::filesystem_error("remove", path, std::make_error_code(std::errc::permission_denied));
            fs::remove_all(path);
        };
        engine = RecordingEngine::create(configuration, std::move(options));
    }

    static RecordingConfiguration baseConfiguration() {
        RecordingConfiguration c;
        c.segmentSeconds = 1;
        c.bufferSeconds = 2;
        c.minimumFreeBytes = 1'000'000;
        c.ramRingBudgetBytes = 64 << 20;
        c.reclaimBelowBytes = 0;
        return c;
    }

    void setFree(std::optional<int64_t> bytes) {
        std::lock_guard g(probeMutex);
        freeBytes = bytes;
    }

    void start(FrameRate rate = {1, 30}, std::optional<AudioFormat> audio = std::nullopt,
               Date startDate = Date(std::chrono::seconds(1740857405))) {
        series.id = Uuid::random();
        series.format = CaptureFormat{64, 64, rate, ScanMode::progressive, CapturePixelFormat::yuv422_10bit,
                                      VideoColorspace::rec709};
        series.audio = audio;
        series.codec = RecordingCodec::proRes422;
        series.startDate = startDate;
        series.deviceName = "Test";
        series.inputName = "Input 1";
        engine->startSeries(series);
    }

    void frames(int64_t from, int64_t to) {
        for (int64_t f = from; f <= to; ++f) frame(f);
    }
    void frame(int64_t f) {
        TimedFrame frame;
        frame.frameIndex = f;
        engine->receiveFrame(frame);
        // One at a time: the encoder holds at most 8 and would drop the rest.
        if (auto encoder = engine->encoder()) encoder->flush();
    }
    /// Waits until everything queued so far, finalisations and their index writes included, is done.
    void settle() {
        if (auto encoder = engine->encoder()) encoder->flush();
        std::promise<void> done;
        engine->whenWriterIdle([&] { done.set_value(); });
        done.get_future().wait();
    }
    void end() {
        engine->endSeries(series.id);
        settle();
    }
    fs::path session() const { return *engine->sessionDirectory(); }
};

std::vector<std::tuple<int64_t, int64_t, int64_t, RecordingSegment::State>> layout(const SegmentIndex& index) {
    std::vector<std::tuple<int64_t, int64_t, int64_t, RecordingSegment::State>> out;
    for (auto& s : index.segments) out.emplace_back(s.index, s.firstFrame, s.lastFrame, s.state);
    return out;
}

void makeSessionFolder(const fs::path& path, bool recorded = true) {
    fs::create_directories(path);
    if (recorded) std::ofstream(path / "series.json") << "{}";
}

using State = RecordingSegment::State;

}  // namespace

// MARK: - Session folders

TEST(RecordingEngine, SessionFoldersAreNamedAfterTheSeriesStartAndNumberedWhenTaken) {
    Harness h;
    const Date start(std::chrono::seconds(1740857405));
    const std::string name = "Session " + TimeFormatter::sessionStamp(start);
    LogCapture log;
    std::vector<std::string> made;
    for (int i = 0; i < 3; ++i) {
        h.start({1, 30}, std::nullopt, start);
        h.end();
        made.push_back(h.session().filename().string());
        // The series record decodes with our own reader.
        EXPECT_EQ(recordingSeriesFromJson(Json::readFile(h.session() / "series.json")).id, h.series.id);
    }
    // Unlike "index.json", the series file keeps the record's own order of fields.
    const std::string text = Json::readText(h.session() / "series.json");
    std::vector<size_t> at;
    for (const char* key : {"\"id\"", "\"format\"", "\"codec\"", "\"startDate\"", "\"deviceName\"", "\"inputName\""})
        at.push_back(text.find(key));
    EXPECT_EQ(std::count(at.begin(), at.end(), std::string::npos), 0) << text;
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;
    EXPECT_EQ(made, (std::vector<std::string>{name, name + " (2)", name + " (3)"}));
    EXPECT_TRUE(log.contains("Recording to " + (h.root / name).string() + " — 30 frames/segment"));
    EXPECT_EQ(h.engine->framesPerSegment(), 30);
}

TEST(RecordingEngine, AFixedSessionFolderIsUsedAsItIsWithoutPurging) {
    TemporaryFolder other;
    auto configuration = Harness::baseConfiguration();
    configuration.fixedSessionDirectory = other.path() / "Inputs" / "CAM 1";
    Harness h(configuration);
    makeSessionFolder(h.root / "Session 2020-01-01 10.00.00");
    makeSessionFolder(h.root / "Session 2020-01-02 10.00.00");
    fs::create_directories(*configuration.fixedSessionDirectory);
    for (int i = 0; i < 2; ++i) {
        h.start();
        h.frames(0, 3);
        h.end();
        EXPECT_EQ(h.session(), *configuration.fixedSessionDirectory);
    }
    EXPECT_TRUE(fs::exists(h.root / "Session 2020-01-01 10.00.00"));
    EXPECT_TRUE(fs::exists(h.root / "Session 2020-01-02 10.00.00"));
}

TEST(RecordingEngine, PurgeRemovesOnlyOlderRecordedSessionFolders) {
    Harness h;
    const std::vector<std::string> recorded = {"Session 2025-01-01 10.00.00", "Session 2025-01-02 09.00.00",
                                               "Session 2025-01-03 08.00.00"};
    for (auto& name : recorded) makeSessionFolder(h.root / name);
    makeSessionFolder(h.root / "Sessions old");
    std::ofstream(h.root / "Session x") << "not a folder";
    makeSessionFolder(h.root / "Session 2000-01-01 holiday photos", false);  // not a recording
    TemporaryFolder outside;
    makeSessionFolder(outside.path() / "target");
    fs::create_directory_symlink(outside.path() / "target", h.root / "Session 1999-01-01 00.00.00");

    LogCapture log;
    h.start();
    h.end();
    EXPECT_FALSE(fs::exists(h.root / recorded[0]));
    EXPECT_FALSE(fs::exists(h.root / recorded[1]));
    EXPECT_TRUE(fs::exists(h.root / recorded[2]));  // the single most recent other session
    EXPECT_TRUE(fs::exists(h.root / "Sessions old"));
    EXPECT_TRUE(fs::is_regular_file(h.root / "Session x"));
    EXPECT_TRUE(fs::exists(h.root / "Session 2000-01-01 holiday photos"));
    EXPECT_TRUE(fs::exists(outside.path() / "target" / "series.json"));  // links are never followed
    EXPECT_TRUE(fs::is_symlink(h.root / "Session 1999-01-01 00.00.00"));
    EXPECT_TRUE(log.contains("Removed old session folder " + recorded[0]));
    EXPECT_TRUE(log.contains("Removed old session folder " + recorded[1]));
    EXPECT_TRUE(fs::exists(h.session()));  // the current show's folder is never a candidate
}

TEST(RecordingEngine, ProtectedAndShowFoldersSurvivePurgesUntilReleased) {
    Harness h;
    const fs::path kept = h.root / "Session 2025-01-01 10.00.00";
    const fs::path failing = h.root / "Session 2025-01-02 10.00.00";
    makeSessionFolder(kept);
    makeSessionFolder(failing);
    makeSessionFolder(h.root / "Session 2025-01-02 11.00.00");
    makeSessionFolder(h.root / "Session 2025-01-03 10.00.00");
    h.removeFailures.push_back(failing);
    h.engine->protectSession(kept / ".");  // standardized, so the spelling does not matter
    h.engine->releaseSession(h.root / "never protected");
    LogCapture log;
    h.start({1, 30}, std::nullopt, Date(std::chrono::seconds(1740857405)));
    h.end();
    h.start({1, 30}, std::nullopt, Date(std::chrono::seconds(1740857465)));
    h.end();
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_TRUE(log.contains("Could not remove old session Session 2025-01-02 10.00.00: " +
                             std::make_error_code(std::errc::permission_denied).message()));
    EXPECT_FALSE(fs::exists(h.root / "Session 2025-01-02 11.00.00"));  // the purge went on
    EXPECT_TRUE(fs::exists(h.root / "Session 2025-01-03 10.00.00"));   // the newest other session
    // Both sessions of this show are kept, however many there are.
    const std::string first = "Session " + TimeFormatter::sessionStamp(Date(std::chrono::seconds(1740857405)));
    EXPECT_TRUE(fs::exists(h.root / first));

    h.engine->releaseSession(kept);
    h.engine->beginShow();
    h.removeFailures.clear();
    h.start({1, 30}, std::nullopt, Date(std::chrono::seconds(1740857525)));
    h.end();
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(h.root / first));
    EXPECT_FALSE(fs::exists(failing));
    const std::string second = "Session " + TimeFormatter::sessionStamp(Date(std::chrono::seconds(1740857465)));
    EXPECT_TRUE(fs::exists(h.root / second));  // the newest other session stays
}

// MARK: - Failures at series start

TEST(RecordingEngine, AnEncoderThatCannotStartLeavesFolderAndSoundGoing) {
    Harness h;
    h.backend->refuseSessions = true;
    LogCapture log;
    h.start({1, 30}, engineStereo32);
    h.frames(0, 5);
    h.engine->receiveAudio(test::pcmPacket(engineStereo32, 1600, MediaTime::make(0, 48000)));
    h.settle();
    auto stats = h.engine->statistics();
    ASSERT_TRUE(stats.failure);
    EXPECT_TRUE(stats.failure->starts_with("The recording encoder could not start: "));
    EXPECT_TRUE(stats.isRecording);
    EXPECT_EQ(stats.encodedFrames, 0);
    EXPECT_TRUE(fs::exists(h.session() / "series.json"));
    EXPECT_EQ(h.engine->audioPackets(MediaTime::zero(), MediaTime::make(1, 1)).size(), 1u);
    bool logged = false;
    for (auto& m : log.messages()) logged |= m.starts_with("Encoder unavailable: ");
    EXPECT_TRUE(logged);
    h.end();
    // With no encoder every picture is lost at the encoder, and counted there.
    EXPECT_EQ(h.engine->statistics().encoderDropped, 6);  // frames 0 to 5
    EXPECT_EQ(h.engine->statistics().receivedFrames, 6);
}

TEST(RecordingEngine, AFolderThatCannotBeMadeStillFillsTheRing) {
    auto configuration = Harness::baseConfiguration();
    Harness h(configuration);
    std::ofstream(h.folder.path() / "file") << "x";
    configuration.rootURL = h.folder.path() / "file" / "Recordings";
    h.engine->update(configuration);
    LogCapture log;
    h.start();
    h.frames(0, 40);
    h.settle();
    auto stats = h.engine->statistics();
    EXPECT_TRUE(stats.isRecording);
    ASSERT_TRUE(stats.failure);
    EXPECT_TRUE(stats.failure->starts_with("The recording folder could not be made on the recording drive: "));
    EXPECT_FALSE(h.engine->sessionDirectory());
    bool logged = false;
    for (auto& m : log.messages()) logged |= m.starts_with("Cannot create session folder " + configuration.rootURL.string());
    EXPECT_TRUE(logged);
    EXPECT_TRUE(log.contains("Recording to (no folder) — 30 frames/segment"));
    ASSERT_TRUE(h.engine->index());
    EXPECT_TRUE(h.engine->index()->segments.empty());
    EXPECT_EQ(h.engine->ringRange(), (FrameRange{0, 40}));
    EXPECT_TRUE(h.engine->ringSample(40));
    EXPECT_EQ(stats.encodedFrames, 41);
    h.end();
}

// MARK: - Segments

TEST(RecordingEngine, SegmentsAreCutByFrameNumberAndFinishedTwoFramesLater) {
    auto configuration = Harness::baseConfiguration();
    configuration.segmentSeconds = 10;
    configuration.bufferSeconds = 1000;
    Harness h(configuration);
    std::vector<std::string> completed;
    Connection connection = h.engine->connectSegmentComplete([&](const RecordingSegment& s) {
        EXPECT_EQ(SerialQueue::current()->label(), RecordingEngine::writerQueueLabel);
        completed.push_back(s.url.filename().string());
    });
    LogCapture log;
    h.start({1001, 30000});
    h.frames(0, 301);
    h.settle();
    EXPECT_EQ(h.engine->framesPerSegment(), 300);
    auto index = *h.engine->index();
    ASSERT_EQ(index.segments.size(), 2u);
    EXPECT_EQ(index.segments[0].state, State::writing);  // not finished at frame 301
    EXPECT_EQ(index.segments[1].firstFrame, 300);
    h.frame(302);
    h.settle();
    EXPECT_EQ(completed, std::vector<std::string>{"segment_000001.mov"});
    EXPECT_TRUE(log.contains("Segment 1 complete: frames 0–299, " +
                             TimeFormatter::bytes(int64_t(fs::file_size(h.session() / "segment_000001.mov")))));
    // A gap in the numbers closes the segment early: the next one starts where the pictures resume.
    h.frames(303, 320);
    h.frame(900);
    h.end();
    index = SegmentIndex::read(h.session());
    EXPECT_EQ(layout(index), (decltype(layout(index)){{1, 0, 299, State::complete},
                                                      {2, 300, 320, State::complete},
                                                      {3, 900, 900, State::complete}}));
    EXPECT_EQ(index.segments[2].url, h.session() / "segment_000003.mov");
    EXPECT_EQ(h.engine->statistics().writtenFrames, 322);
    EXPECT_FALSE(h.engine->statistics().isRecording);
}

TEST(RecordingEngine, TheRollingBufferExpiresWholeSegmentsBehindTheCutoff) {
    // 30 fps, 1 s segments (30 frames), 2 s buffer (60 frames).
    Harness h;
    LogCapture log;
    h.start();
    h.frames(0, 302);  // segment 10 (270–299) finishes at frame 302; the index knows frame 300
    h.settle();
    // Cutoff 300 − 60 − 30 = 210: segments ending before 210 (1–7) are gone, files included.
    // How many go per expiry depends on when the encoder's samples arrive; the cutoff does not.
    auto expiredBelow = [&](int64_t cutoff) {
        const std::string tail = " segment(s) below frame " + std::to_string(cutoff);
        for (const auto& m : log.messages())
            if (m.rfind("Expired ", 0) == 0 && m.size() > tail.size() && m.compare(m.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(expiredBelow(210));
    auto index = *h.engine->index();
    EXPECT_EQ(index.segments.front().firstFrame, 210);
    EXPECT_FALSE(fs::exists(h.session() / "segment_000007.mov"));
    EXPECT_TRUE(fs::exists(h.session() / "segment_000008.mov"));

    // A reader holds footage back to one segment before its floor, never more than twice the buffer:
    // live 330 → max(330 − 120 − 30, 215 − 30) = 185; live 360 → max(210, 185) = 210.
    h.engine->setReaderFloor(215);
    h.frames(303, 362);
    h.settle();
    EXPECT_FALSE(expiredBelow(185));  // the reader's floor never pulls the cutoff back
    EXPECT_EQ(h.engine->index()->segments.front().firstFrame, 210);
    h.engine->setReaderFloor(std::nullopt);
    h.frames(363, 392);  // live 390: cutoff 300
    h.end();
    EXPECT_TRUE(expiredBelow(300));
    index = SegmentIndex::read(h.session());
    EXPECT_EQ(index.segments.front().firstFrame, 300);
    EXPECT_EQ(layout(index).back(), std::make_tuple(int64_t(14), int64_t(390), int64_t(392), State::complete));
}

TEST(RecordingEngine, ProtectedSegmentsOutliveExpiryUntilUnprotected) {
    Harness h;
    h.start();
    h.frames(0, 62);
    h.settle();
    const Uuid first = h.engine->index()->segments.front().id;
    h.engine->protect({first});
    h.engine->protect({first});
    h.frames(63, 182);
    h.settle();
    EXPECT_EQ(h.engine->index()->segments.front().id, first);
    EXPECT_EQ(h.engine->index()->segments[1].firstFrame, 90);  // its neighbours do expire
    h.engine->unprotect({first});  // once is enough
    h.frames(183, 212);
    h.end();
    EXPECT_NE(h.engine->index()->segments.front().id, first);
    EXPECT_FALSE(fs::exists(h.session() / "segment_000001.mov"));
}

TEST(RecordingEngine, KeepingEverythingDeletesOnlyToCoverTheShortfall) {
    auto configuration = Harness::baseConfiguration();
    configuration.keepsEverything = true;
    configuration.reclaimBelowBytes = 10'000'000;
    configuration.minimumFreeBytes = 0;
    Harness h(configuration);
    LogCapture log;
    h.start();
    h.frames(0, 302);
    h.settle();
    EXPECT_EQ(h.engine->index()->segments.size(), 11u);  // plenty of room: nothing expires
    EXPECT_FALSE(h.engine->statistics().reclaimingSpace);

    const auto segments = h.engine->index()->segments;
    const int64_t shortfall = segments[0].byteSize + segments[1].byteSize + 1;  // needs three
    h.engine->protect({segments[1].id});
    h.setFree(configuration.reclaimBelowBytes - shortfall);
    h.frames(303, 332);
    h.settle();
    auto index = *h.engine->index();
    // 1, 3 and 4 removed; 2 is protected and skipped in the walk.
    EXPECT_EQ(index.segments[0].id, segments[1].id);
    EXPECT_EQ(index.segments[1].firstFrame, 120);
    EXPECT_TRUE(h.engine->statistics().reclaimingSpace);
    EXPECT_TRUE(log.contains("Drive low: deleted the oldest 3 segment(s) to keep recording"));
    EXPECT_TRUE(log.contains("Drive low: reclaiming the oldest footage"));

    h.setFree(configuration.reclaimBelowBytes);
    h.frames(333, 362);
    h.end();
    EXPECT_FALSE(h.engine->statistics().reclaimingSpace);
    EXPECT_TRUE(log.contains("Drive has room again"));
    int notices = 0;
    for (auto& m : log.messages()) notices += m == "Drive low: reclaiming the oldest footage";
    EXPECT_EQ(notices, 1);
}

TEST(RecordingEngine, TheFreeSpaceGateHaltsNewSegmentsAndRetriesEverySample) {
    Harness h;
    h.setFree(999'999);
    LogCapture log;
    h.start();
    h.frames(0, 10);
    h.settle();
    EXPECT_TRUE(h.engine->statistics().storageHalted);
    EXPECT_TRUE(h.engine->index()->segments.empty());
    // The pictures of the pause are counted as such, not as drops.
    EXPECT_EQ(h.engine->statistics().pausedFrames, 11);
    EXPECT_EQ(h.engine->statistics().writerDropped, 0);
    EXPECT_EQ(h.engine->statistics().lostFrames(), 0);
    int errors = 0;
    for (auto& m : log.messages())
        errors += m == "Free space " + TimeFormatter::bytes(999'999) + " is below the minimum; not starting new segments";
    EXPECT_EQ(errors, 1);
    h.setFree(std::nullopt);  // no figure: the gate lets the segment open
    h.frame(11);
    h.settle();
    EXPECT_FALSE(h.engine->statistics().storageHalted);
    EXPECT_TRUE(log.contains("Free space recovered; recording resumes"));
    h.end();
    // The pause is listed: the first segment's range begins with the refused pictures.
    const auto index = SegmentIndex::read(h.session());
    ASSERT_EQ(index.segments.size(), 1u);
    EXPECT_EQ(index.segments[0].firstFrame, 0);
    EXPECT_EQ(index.segments[0].missingFrames, (std::vector<FrameRange>{{0, 10}}));
    EXPECT_FALSE(index.holds(10));
    EXPECT_TRUE(index.holds(11));
}

TEST(RecordingEngine, WriterFailuresAreRetriedAndAFailedFileKeepsItsFootage) {
    Harness h;
    h.faults.failCreate = 1;
    h.faults.failStart = 1;
    h.start();
    h.frame(0);
    h.settle();
    EXPECT_EQ(h.engine->statistics().failure, "A recording file could not be made on the recording drive: No space left on device");
    h.frame(1);
    h.settle();
    EXPECT_EQ(h.engine->statistics().failure, "A recording file could not start on the recording drive.");
    LogCapture log;
    h.faults.failAtFrame = 25;  // refused; the next sample finds the writer failed
    h.frames(2, 40);
    h.settle();
    EXPECT_FALSE(h.engine->statistics().failure);  // a segment started with an encoder present
    EXPECT_TRUE(log.contains("Segment 1 writer failed: injected. Starting a new segment."));
    h.end();
    auto index = SegmentIndex::read(h.session());
    // Every picture that reached no file is listed: the two refused while no file could be
    // made lead the first segment, the one the failing writer refused leads the next.
    EXPECT_EQ(layout(index), (decltype(layout(index)){{1, 0, 24, State::failed},
                                                      {2, 25, 40, State::complete}}));
    EXPECT_EQ(index.segments[0].missingFrames, (std::vector<FrameRange>{{0, 1}}));
    EXPECT_EQ(index.segments[1].missingFrames, (std::vector<FrameRange>{{25, 25}}));
    // The failed segment's file stays on the drive with what it recorded.
    ASSERT_TRUE(fs::exists(index.segments[0].url));
    auto streams = test::demux(index.segments[0].url);
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams[0].pts.size(), 23u);
}

TEST(RecordingEngine, SoundGoesIntoTheSegmentOfItsTime) {
    Harness h;
    h.start({1, 30}, engineStereo32);
    auto packetAt = [&](int64_t sample) { return test::pcmPacket(engineStereo32, 1600, MediaTime::make(sample, 48000)); };
    h.frames(0, 29);
    h.frame(30);                         // segment 2 opens; segment 1 stays open for late sound
    h.engine->receiveAudio(packetAt(0));  // before segment 2: into segment 1
    h.engine->receiveAudio(packetAt(48000 * 31 / 30));  // after what is written: waits
    h.settle();
    h.frame(31);
    h.frame(32);                         // segment 1 closes
    h.engine->receiveAudio(packetAt(1600));  // before segment 2, segment 1 closed: dropped
    h.engine->receiveAudio(packetAt(48000 * 40 / 30));  // pending at the series end: discarded
    h.end();
    auto first = test::demux(h.session() / "segment_000001.mov");
    auto second = test::demux(h.session() / "segment_000002.mov");
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(first[1].pts, std::vector<int64_t>{0});
    EXPECT_EQ(second[1].pts, std::vector<int64_t>{48000 * 31 / 30});
}

namespace {

// Channel 0 of a segment's sound track as the file places it: packet times decide where each
// packet's samples lie; holes (a packet starting after the previous one's end) and overlaps are counted.
struct PlacedSound {
    int64_t start = 0;  // first sample, on the series timeline at 48 kHz
    std::vector<int32_t> channel0;
    int64_t samples = 0;  // sample frames in the track
    int64_t largestPacket = 0;
    int holes = 0, overlaps = 0;

    explicit PlacedSound(const test::DemuxedStream& track) {
        const int64_t frameBytes = 8;  // two 32-bit channels
        for (size_t i = 0; i < track.pts.size(); ++i) {
            const int64_t count = int64_t(track.data[i].size()) / frameBytes;
            const int64_t at = track.pts[i];
            if (i == 0) start = at;
            const int64_t end = start + int64_t(channel0.size());
            if (i > 0 && at > end) ++holes;
            if (i > 0 && at < end) ++overlaps;
            channel0.resize(size_t(std::max(end, at + count) - start), 0);
            for (int64_t k = 0; k < count; ++k) {
                int32_t v;
                std::memcpy(&v, track.data[i].data() + k * frameBytes, 4);
                channel0[size_t(at - start + k)] = v;
            }
            samples += count;
            largestPacket = std::max(largestPacket, count);
        }
    }
    /// The first sample in [from, to) louder than the tone between bursts; absent when none.
    std::optional<int64_t> firstLoud(int64_t from, int64_t to) const {
        for (int64_t t = std::max(from, start); t < std::min(to, start + int64_t(channel0.size())); ++t)
            if (std::abs(double(channel0[size_t(t - start)])) > 0.2 * 2147483647.0) return t;
        return std::nullopt;
    }
};

}  // namespace

// Sound at the broadcast rates, through the engine into segment files and read back with
// libavformat: every packet is written where its samples follow on, so each segment's sound is as
// long as its pictures, without holes, and the tone's bursts lie on the pictures they came with.
TEST(RecordingEngine, SoundStaysWholeAndInStepWithThePicturesAtEveryRate) {
    struct Rate { const char* name; FrameRate rate; };
    for (const auto& [name, rate] : {Rate{"23.976", {1001, 24000}}, Rate{"29.97", {1001, 30000}},
                                     Rate{"50", {1, 50}}, Rate{"59.94", {1001, 60000}}, Rate{"60", {1, 60}}}) {
        SCOPED_TRACE(name);
        auto configuration = Harness::baseConfiguration();
        configuration.segmentSeconds = 1.3;  // no segment starts on a burst
        configuration.bufferSeconds = 1000;
        Harness h(configuration);
        LogCapture log;
        h.start(rate, engineStereo32);
        test::ToneFeed feed(rate, engineStereo32);
        const int64_t frames = rate.frames(4.5);
        for (int64_t f = 0; f < frames; ++f) {
            h.frame(f);
            h.engine->receiveAudio(feed.packet(f));
        }
        h.end();
        EXPECT_FALSE(log.contains("writer dropped"));

        auto index = SegmentIndex::read(h.session());
        ASSERT_GE(index.segments.size(), 3u);
        int64_t soundWritten = 0;
        std::string figures;
        for (const auto& segment : index.segments) {
            SCOPED_TRACE(segment.url.filename().string());
            auto streams = test::demux(segment.url);
            ASSERT_EQ(streams.size(), 2u);
            PlacedSound sound(streams[1]);
            const int64_t pictureStart = feed.samplesBefore(segment.firstFrame);
            const int64_t pictureLength = feed.samplesBefore(segment.lastFrame + 1) - pictureStart;
            EXPECT_EQ(sound.holes, 0);
            EXPECT_EQ(sound.overlaps, 0);
            EXPECT_LE(std::abs(sound.start - pictureStart), 1);
            EXPECT_LE(std::abs(sound.samples - pictureLength), sound.largestPacket);
            soundWritten += sound.samples;
            figures += fmt::format(" {:.4f}/{:.4f}", double(sound.samples) / 48000, double(pictureLength) / 48000);
            if (sound.holes) figures += fmt::format(" ({} holes)", sound.holes);

            // Every burst that starts inside this segment's sound, away from its edges, lies on
            // the picture it was generated with.
            for (int64_t burst = 48000; burst < feed.samplesBefore(frames); burst += 48000) {
                if (burst < sound.start + 100 || burst + 100 > sound.start + int64_t(sound.channel0.size())) continue;
                auto onset = sound.firstLoud(burst - 100, burst + 100);
                if (!onset) {
                    ADD_FAILURE() << "burst at " << burst << " is missing";
                    continue;
                }
                // A burst begins at a zero crossing of the tone: its first loud sample comes about
                // four samples later.
                EXPECT_GE(*onset, burst);
                EXPECT_LE(*onset - burst, 8) << "burst at " << burst;
                int64_t generatedWith = 0;
                while (feed.samplesBefore(generatedWith + 1) <= burst) ++generatedWith;
                const int64_t landsOn = int64_t(__int128(*onset) * rate.timescale / (48000 * int64_t(rate.duration)));
                EXPECT_EQ(landsOn, generatedWith) << "burst at " << burst;
            }
        }
        EXPECT_EQ(soundWritten, feed.samplesBefore(frames));  // no packet dropped
        std::printf("[ sound    ] %s fps, seconds of sound/pictures per segment:%s\n", name, figures.c_str());
    }
}

// A drive that fills while a segment is being written, at the broadcast rates: either the next
// segment cannot start (below the minimum free space at the cut) or a write fails mid-segment
// and no new file can be made. The pictures stop and so does the sound: the segment closed then
// ends with both at its last frame and is finished in the index while paused; sound of the pause
// goes nowhere; the pause is listed as the first missing frames of the segment that resumes, and
// that segment's sound begins with its first picture. Recording resumes by itself.
// Pictures the encoder lost before the series' first written one are in no segment's file: the
// first segment begins at the series' first picture and lists them missing, as a cut does, and
// its sound covers the whole range, those frames included.
TEST(RecordingEngine, PicturesLostBeforeTheFirstWrittenOneLeadTheFirstSegmentAsMissing) {
    for (const FrameRate rate : {FrameRate(1001, 60000), FrameRate(1001, 30000)}) {
        SCOPED_TRACE(rate.timescale);
        Harness h;
        h.backend->drops = [](int64_t frame) { return frame == 4 || frame == 5 || frame == 7; };
        h.start(rate, engineStereo32);
        test::ToneFeed feed(rate, engineStereo32);
        for (int64_t f = 0; f < 4; ++f) feed.packet(f);  // before the source started
        for (int64_t f = 4; f <= 20; ++f) {
            h.frame(f);
            h.engine->receiveAudio(feed.packet(f));
        }
        h.end();
        const SegmentIndex index = SegmentIndex::read(h.session());
        ASSERT_FALSE(index.segments.empty());
        const RecordingSegment& first = index.segments.front();
        EXPECT_EQ(first.firstFrame, 4);
        EXPECT_EQ(first.lastFrame, 20);
        EXPECT_EQ(first.missingFrames, (std::vector<FrameRange>{{4, 5}, {7, 7}}));
        EXPECT_EQ(first.pictureCount(), 14);
        EXPECT_EQ(h.engine->statistics().encoderDropped, 3);

        const auto streams = test::demux(first.url);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].pts.size(), 14u);
        const PlacedSound sound(streams[1]);
        const int64_t rangeStart = feed.samplesBefore(4);
        EXPECT_EQ(sound.holes, 0);
        EXPECT_LE(std::abs(sound.start - rangeStart), 1);
        EXPECT_LE(std::abs(sound.samples - (feed.samplesBefore(21) - rangeStart)), sound.largestPacket);
    }
}

TEST(RecordingEngine, ADriveThatFillsStopsPicturesAndSoundTogetherAndListsThePause) {
    struct Case {
        const char* name;
        bool writeFails;  // the write of a picture fails (no space left) instead of the gate halting at the cut
    };
    for (const FrameRate rate : {FrameRate(1001, 60000), FrameRate(1001, 30000)}) {
        for (const Case c : {Case{"below the minimum at the cut", false}, Case{"a write fails mid-segment", true}}) {
            SCOPED_TRACE(fmt::format("{} at {}", c.name, rate.displayName()));
            auto configuration = Harness::baseConfiguration();
            configuration.bufferSeconds = 1000;
            Harness h(configuration);
            h.start(rate, engineStereo32);
            test::ToneFeed feed(rate, engineStereo32);
            const int64_t perSegment = rate.frames(1.0);
            const int64_t fill = perSegment + perSegment / 2;  // the drive fills in segment 2
            const int64_t resume = 4 * perSegment + 7;         // space again after two segments' time
            const int64_t frames = 6 * perSegment;
            for (int64_t f = 0; f < frames; ++f) {
                if (f == fill) {
                    h.settle();  // segment 2 is open and half written
                    h.setFree(999'999);
                    if (c.writeFails) h.faults.failAtFrame = f;
                }
                if (f == resume) {
                    h.settle();
                    // Paused: the segment the drive closed is finished, not left writing.
                    auto paused = *h.engine->index();
                    EXPECT_TRUE(h.engine->statistics().storageHalted);
                    ASSERT_EQ(paused.segments.size(), 2u);
                    EXPECT_NE(paused.segments[1].state, State::writing);
                    h.setFree(int64_t(1) << 40);
                }
                h.frame(f);
                h.engine->receiveAudio(feed.packet(f));
            }
            h.end();
            EXPECT_FALSE(h.engine->statistics().storageHalted);

            const auto index = SegmentIndex::read(h.session());
            ASSERT_GE(index.segments.size(), 4u);
            const RecordingSegment& closed = index.segments[1];
            const RecordingSegment& resumed = index.segments[2];
            const int64_t closedAt = c.writeFails ? fill - 1 : 2 * perSegment - 1;
            EXPECT_EQ(closed.lastFrame, closedAt);
            EXPECT_EQ(closed.state, c.writeFails ? State::failed : State::complete);
            EXPECT_EQ(resumed.firstFrame, closedAt + 1);
            EXPECT_EQ(resumed.missingFrames, (std::vector<FrameRange>{{closedAt + 1, resume - 1}}));
            // Every frame number is in a segment's range, and only the pause is not on the drive.
            for (int64_t f = 0; f < frames; ++f) {
                const RecordingSegment* in = index.segment(f);
                ASSERT_NE(in, nullptr) << "frame " << f;
                EXPECT_EQ(in->holds(f), f <= closedAt || f >= resume) << "frame " << f;
            }
            for (const auto& segment : index.segments) {
                SCOPED_TRACE(segment.url.filename().string());
                auto streams = test::demux(segment.url);
                ASSERT_EQ(streams.size(), 2u);
                ASSERT_FALSE(streams[0].pts.empty());
                PlacedSound sound(streams[1]);
                const int64_t firstPicture = &segment == &resumed ? resume : segment.firstFrame;
                const int64_t pictureStart = feed.samplesBefore(firstPicture);
                const int64_t pictureEnd = feed.samplesBefore(segment.lastFrame + 1);
                EXPECT_LE(std::abs(sound.start - pictureStart), sound.largestPacket);
                EXPECT_LE(std::abs(sound.start + int64_t(sound.channel0.size()) - pictureEnd), sound.largestPacket);
                EXPECT_EQ(sound.holes, 0);
            }
        }
    }
}

TEST(RecordingEngine, PendingSoundKeepsOnlyTheNewest600Packets) {
    Harness h;
    h.start({1, 30}, engineStereo32);
    for (int64_t i = 0; i < 601; ++i)
        h.engine->receiveAudio(test::pcmPacket(engineStereo32, 48, MediaTime::make(48 * i, 48000)));
    h.frames(0, 29);
    h.frame(30);  // segment 1 written up to 1 s: sound 0–1 s of the kept packets goes in
    h.end();
    auto streams = test::demux(h.session() / "segment_000001.mov");
    ASSERT_EQ(streams.size(), 2u);
    ASSERT_FALSE(streams[1].pts.empty());
    EXPECT_EQ(streams[1].pts.front(), 48);  // the oldest packet was dropped
}

TEST(RecordingEngine, ConfigurationChangesExpireOnlyWhenTheBufferChangesWhileRecording) {
    Harness h;
    h.start();
    h.frames(0, 62);
    h.settle();
    auto configuration = h.engine->configuration();
    configuration.bufferSeconds = 100;
    h.engine->update(configuration);
    h.frames(63, 152);  // cutoffs far behind: nothing expires
    h.settle();
    EXPECT_EQ(h.engine->index()->segments.size(), 6u);
    configuration.minimumFreeBytes = 2;
    h.engine->update(configuration);
    h.settle();
    EXPECT_EQ(h.engine->index()->segments.size(), 6u);
    configuration.bufferSeconds = 1;  // live 150: cutoff 150 − 30 − 30 = 90
    h.engine->update(configuration);
    h.settle();
    EXPECT_EQ(h.engine->index()->segments.front().firstFrame, 90);
    h.end();
    configuration.bufferSeconds = 0;
    h.engine->update(configuration);  // idle: nothing happens
    h.settle();
    EXPECT_EQ(h.engine->index()->segments.front().firstFrame, 90);
}

TEST(RecordingEngine, SamplesOfAnEarlierSeriesAreNotWritten) {
    Harness h;
    std::vector<std::string> queues;
    ConnectionBag connections;
    connections.add(h.engine->connectSeriesReady([&](const RecordingSeries&, const VideoFormatDescription& d) {
        EXPECT_TRUE(d);
        queues.push_back(SerialQueue::current()->label());
    }));
    connections.add(h.engine->connectIndexChanged([&](const std::shared_ptr<const SegmentIndex>& index) {
        EXPECT_EQ(index, h.engine->index());  // published before the call
        queues.push_back(SerialQueue::current()->label());
    }));
    h.start();
    auto oldEncoder = h.engine->encoder();
    h.frames(0, 3);
    h.end();
    h.start();
    h.frames(0, 3);
    // A late output of the ended series' encoder reaches the writer queue tagged with its series.
    h.backend->reportLate(0, 4);
    h.settle();
    EXPECT_EQ(h.engine->statistics().writerDropped, 1);
    EXPECT_FALSE(h.engine->ringSample(4));
    h.end();
    for (auto& q : queues) EXPECT_EQ(q, RecordingEngine::writerQueueLabel);
    EXPECT_GE(queues.size(), 2u);
}

TEST(RecordingEngine, AsAFrameSourceBeforeAnySeries) {
    Harness h;
    EXPECT_FALSE(h.engine->index());
    EXPECT_FALSE(h.engine->ringRange());
    EXPECT_FALSE(h.engine->ringSample(0));
    EXPECT_TRUE(h.engine->audioPackets(MediaTime::zero(), MediaTime::make(100, 1)).empty());
    EXPECT_EQ(h.engine->segmentSeconds(), 1.0);
    EXPECT_EQ(h.engine->framesPerSegment(), 240);
    auto stats = h.engine->statistics();
    EXPECT_EQ(stats, RecordingStatistics{});
}

TEST(RecordingEngine, IndexIsOnDiskWhenTheWriterIsIdle) {
    Harness h;
    h.start();
    h.frames(0, 32);
    h.settle();
    auto onDisk = SegmentIndex::read(h.session());
    EXPECT_EQ(onDisk.segments.front().state, State::complete);
    h.engine->endSeries(h.series.id);
    h.settle();
    onDisk = SegmentIndex::read(h.session());
    EXPECT_EQ(layout(onDisk).back(), std::make_tuple(int64_t(2), int64_t(30), int64_t(32), State::complete));
    EXPECT_EQ(onDisk, *h.engine->index());
}

TEST(RecordingEngine, EverySegmentIsListedOnDiskBeforeItsFirstPictureIsCountedWritten) {
    // Purging old sessions shares the queue that writes the index; a purge that takes its time
    // must not leave a new segment unlisted on the drive while its pictures are being written,
    // and the index writes held behind it must not replace the newer ones when they land.
    Harness h;
    for (auto name : {"Session 2025-01-01 10.00.00", "Session 2025-01-02 09.00.00"}) makeSessionFolder(h.root / name);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    h.beforeRemove = [released](const fs::path&) { released.wait(); };
    h.start();
    auto writtenUpTo = [&](int64_t last) {
        h.frames(h.engine->statistics().writtenFrames, last);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (h.engine->statistics().writtenFrames <= last && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(h.engine->statistics().writtenFrames, last + 1);
        return SegmentIndex::read(h.session());
    };
    auto onDisk = writtenUpTo(3);
    ASSERT_EQ(onDisk.segments.size(), 1u);
    EXPECT_EQ(onDisk.segments.front().state, State::writing);
    onDisk = writtenUpTo(30);  // the second segment's first picture
    ASSERT_EQ(onDisk.segments.size(), 2u);
    EXPECT_EQ(onDisk.segments.back().firstFrame, 30);
    EXPECT_EQ(onDisk.segments.back().state, State::writing);
    release.set_value();
    h.end();
    const auto expected = std::vector{std::make_tuple(int64_t(1), int64_t(0), int64_t(29), State::complete),
                                      std::make_tuple(int64_t(2), int64_t(30), int64_t(30), State::complete)};
    EXPECT_EQ(layout(*h.engine->index()), expected);
    EXPECT_EQ(layout(SegmentIndex::read(h.session())), expected);
}

// MARK: - Listeners and lifetime

// Each listener on an engine of its own, recording from frame 0 at 30 frames a segment.
TEST(RecordingEngine, ListenersFollowTheConnectionContract) {
    using Connect = std::function<Connection(RecordingEngine&, std::function<void()>)>;
    struct Case {
        std::string name;
        Connect connect;
        std::function<void(Harness&, int64_t& next)> trigger;
    };
    const std::vector<Case> cases{
        {"index changed",
         [](RecordingEngine& e, auto call) {
             return e.connectIndexChanged([call](const std::shared_ptr<const SegmentIndex>&) { call(); });
         },
         [](Harness& h, int64_t& next) {  // refreshes the open segment's entry at least once
             h.frames(next, next + 29);
             next += 30;
         }},
        {"segment complete",
         [](RecordingEngine& e, auto call) { return e.connectSegmentComplete([call](const RecordingSegment&) { call(); }); },
         [](Harness& h, int64_t& next) {  // cuts a segment and finishes the one before
             h.frames(next, next + 32);
             next += 33;
         }},
        {"series ready",
         [](RecordingEngine& e, auto call) {
             return e.connectSeriesReady([call](const RecordingSeries&, const VideoFormatDescription&) { call(); });
         },
         [](Harness& h, int64_t&) {  // a new series and its first picture
             h.engine->endSeries(h.series.id);
             h.start();
             h.frame(0);
         }},
    };
    for (const auto& c : cases) {
        Harness h;
        h.start();
        int64_t next = 0;
        const test::ListenerSource source{c.name, [&](auto call) { return c.connect(*h.engine, call); },
                                          [&] { c.trigger(h, next); }, [&] { h.settle(); }};
        test::expectSelfDisconnectEndsCalls(source);
        test::expectDisconnectWaitsForTheRunningCall(source);
        h.end();
    }
}

TEST(RecordingEngine, ShutdownFinishesQueuedWorkThenRefusesWorkAndEndsConnections) {
    Harness h;
    std::vector<int64_t> completed;
    Connection connection =
        h.engine->connectSegmentComplete([&](const RecordingSegment& s) { completed.push_back(s.index); });
    h.start();
    h.frames(0, 40);
    h.engine->endSeries(h.series.id);  // queued, not waited for
    h.engine->shutdown();
    // The series end ran: both segments finished, the index says so on the drive.
    EXPECT_EQ(completed, (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(layout(SegmentIndex::read(h.session())),
              (std::vector<std::tuple<int64_t, int64_t, int64_t, State>>{{1, 0, 29, State::complete},
                                                                         {2, 30, 40, State::complete}}));
    EXPECT_FALSE(connection.connected());

    h.engine->shutdown();  // again: nothing more happens
    const fs::path session = h.session();
    h.start();
    h.frames(0, 5);
    bool idle = false;
    h.engine->whenWriterIdle([&] { idle = true; });  // still answered
    h.engine->shutdown();
    EXPECT_TRUE(idle);
    EXPECT_EQ(h.session(), session);
    EXPECT_FALSE(h.engine->encoder());
    EXPECT_FALSE(h.engine->statistics().isRecording);
}

// MARK: - Lifetime

// The owner lets go while a completion on the writer queue still holds the engine, with more
// work queued behind it: that completion ends up releasing the last reference on the engine's
// own queue. The engine must still drain what is queued before its state goes away (before, it
// skipped the drain and the orphaned worker ran the queued work on freed memory).
TEST(RecordingEngine, ALastReleaseOnTheWriterQueueStillDrainsTheQueuedWork) {
    TemporaryFolder folder;
    // Dies with the engine's options, that is with the engine itself.
    struct Token {
        std::promise<void> gone;
        ~Token() { gone.set_value(); }
    };
    auto token = std::make_shared<Token>();
    auto gone = token->gone.get_future();
    auto backend = std::make_shared<test::FakeFrameEncoder>();
    RecordingEngineOptions options;
    options.makeEncoder = [backend, token](const CaptureFormat& format, RecordingCodec codec) {
        return test::FakeFrameEncoder::make(backend, format, codec);
    };
    options.freeSpaceProbe = [](const fs::path&) { return std::optional<int64_t>(); };
    RecordingConfiguration configuration = Harness::baseConfiguration();
    configuration.rootURL = folder.path();
    auto engine = RecordingEngine::create(configuration, std::move(options));
    token.reset();

    RecordingSeries series;
    series.id = Uuid::random();
    series.format = CaptureFormat{64, 64, {1, 30}, ScanMode::progressive, CapturePixelFormat::yuv422_10bit,
                                  VideoColorspace::rec709};
    series.audio = engineStereo32;
    series.codec = RecordingCodec::proRes422;
    series.startDate = Date(std::chrono::seconds(1740857405));
    engine->startSeries(series);

    std::promise<void> entered, release;
    auto released = release.get_future().share();
    engine->whenWriterIdle([keep = engine, &entered, released] {
        entered.set_value();
        released.wait();
    });
    entered.get_future().wait();
    // Queued behind the running completion, which is now the engine's only owner.
    for (int64_t f = 0; f < 30; ++f)
        engine->receiveAudio(test::pcmPacket(engineStereo32, 1600, MediaTime::make(f, 30)));
    engine->setReaderFloor(0);
    engine->endSeries(series.id);
    engine.reset();
    release.set_value();
    ASSERT_EQ(gone.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}
