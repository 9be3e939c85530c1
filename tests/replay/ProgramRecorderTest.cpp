#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <mutex>

#include "capture/VideoFrameStore.h"
#include "program/ProgramClock.h"
#include "replay/FrameDecoder.h"
#include "replay/ProgramRecorder.h"
#include "recording/support/FakeFrameEncoder.h"
#include "replay/support/ReplayFixtures.h"
#include "support/TestSupport.h"

using namespace velmorant;
using test::TemporaryFolder;

namespace {

constexpr int64_t samplesPerTick = 3840;  // stereo floats of one 25 fps period at 48 kHz

/// A movie writer that keeps what it is given; tests make it refuse or fail.
struct FakeWriterState {
    std::mutex lock;
    std::vector<int64_t> slots;
    std::vector<EncodedSample> pictures;
    std::vector<TimedAudioPacket> audio;
    bool audioReady = true;
    bool failAfterFirstPicture = false;
    ProgramMovieWriter::Status status = ProgramMovieWriter::Status::unknown;
    int made = 0;
};

class FakeWriter final : public ProgramMovieWriter {
public:
    explicit FakeWriter(std::shared_ptr<FakeWriterState> s) : s_(std::move(s)) {}
    bool start() override {
        s_->status = Status::writing;
        return true;
    }
    bool hasAudioInput() const override { return true; }
    bool isAudioReadyForMoreMediaData() const override { return s_->audioReady; }
    bool appendVideo(const EncodedSample& sample, int64_t slot) override {
        std::lock_guard g(s_->lock);
        if (s_->status != Status::writing) return false;
        s_->slots.push_back(slot);
        s_->pictures.push_back(sample);
        if (s_->failAfterFirstPicture) s_->status = Status::failed;
        return true;
    }
    bool appendAudio(const TimedAudioPacket& packet) override {
        std::lock_guard g(s_->lock);
        s_->audio.push_back(packet);
        return true;
    }
    Status status() const override { return s_->status; }
    std::optional<std::string> errorText() const override {
        return s_->status == Status::failed ? std::optional<std::string>("disk full") : std::nullopt;
    }
    void finish(std::function<void(Status)> completion) override {
        if (s_->status == Status::writing) s_->status = Status::completed;
        completion(s_->status);
    }

private:
    std::shared_ptr<FakeWriterState> s_;
};

int32_t pcmAt(const TimedAudioPacket& p, size_t frame, int channel) {
    int32_t v;
    std::memcpy(&v, p.packet.data->data() + frame * 8 + size_t(channel) * 4, 4);
    return v;
}

struct Harness {
    TemporaryFolder folder;
    CaptureFormat format = test::fixtureFormat();
    std::shared_ptr<test::FakeFrameSource> source = std::make_shared<test::FakeFrameSource>();
    test::ProResFrames prores{FrameRate(1, 25)};
    std::shared_ptr<ProgramClock> programClock = ProgramClock::create(FrameRate(1, 25), std::make_shared<VideoFrameStore>());
    ProgramClock& clock = *programClock;
    std::shared_ptr<FakeWriterState> writerState = std::make_shared<FakeWriterState>();
    std::shared_ptr<ProgramRecorder> recorder;

    void make(ProgramRecorder::Dependencies deps = {}, bool fakeWriter = false) {
        if (fakeWriter)
            deps.makeWriter = [s = writerState](const auto&, const auto&, const auto&, const auto&) {
                s->made += 1;
                return std::make_unique<FakeWriter>(s);
            };
        recorder = ProgramRecorder::make(source, folder.path(), format, RecordingCodec::proRes422, std::move(deps));
    }

    PixelBufferRef picture(int width = 64, int height = 64, PixelFormat layout = PixelFormat::uyvy422) {
        auto b = PixelBuffer::create(layout, width, height);
        for (int p = 0; p < b->planeCount(); ++p) std::memset(b->data(p), 0x80, b->stride(p) * b->planeHeight(p));
        return b;
    }

    /// Tick `n` (time n/25 s) with `floatValue` sound.
    ProgramTick tick(int64_t n, std::optional<ProgramFrame> frame, bool isNewFrame = true, float floatValue = 0.25f,
                     size_t floats = samplesPerTick) {
        ProgramTick t;
        t.number = n;
        t.time = MediaTime::make(1000 + n, 25);  // the clock's time need not start at zero
        t.frameRate = FrameRate(1, 25);
        t.frame = std::move(frame);
        t.isNewFrame = isNewFrame;
        t.audio.assign(floats, floatValue);
        return t;
    }
    ProgramFrame live() {
        ProgramFrame f;
        f.pixelBuffer = picture();
        f.format = format;
        f.source = ProgramSource::live;
        return f;
    }
    ProgramFrame delayed(int64_t frameIndex, bool composited = false) {
        ProgramFrame f = live();
        f.source = ProgramSource::editedDelay;
        f.frameIndex = frameIndex;
        f.isComposited = composited;
        return f;
    }
    void send(const ProgramTick& t) { recorder->didTick(clock, t); }
    void finishAndWait() {
        std::promise<void> done;
        recorder->finish([&] { done.set_value(); });
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    }
};

}  // namespace

TEST(ProgramRecorderMath, SlotsCountFromTheFirstPictureRoundingHalvesAway) {
    const FrameRate rate(1, 25);
    const MediaTime origin = MediaTime::make(1000, 25);
    struct Case {
        MediaTime time;
        int64_t slot;
    } cases[] = {
        {origin, 0},
        {MediaTime::make(1000 * 40 + 60, 1000), 2},  // 1.5 periods later
        {MediaTime::make(1000 * 40 + 56, 1000), 1},  // 1.4 periods later
        {MediaTime::make(1000 * 40 - 60, 1000), -2},
        {MediaTime::make(1003, 25), 3},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgramRecorder::slotFor(c.time, origin, rate), c.slot) << c.time.debugText();
    // 29.97: one period is 1001/30000 s.
    EXPECT_EQ(ProgramRecorder::slotFor(MediaTime::make(1001 * 7, 30000), MediaTime::zero(), FrameRate(1001, 30000)), 7);
}

TEST(ProgramRecorderMath, BacklogLimitIsTwoSecondsOfTicksButAtLeastThirty) {
    struct Case {
        FrameRate rate;
        int64_t limit;
    } cases[] = {{FrameRate(1, 25), 50}, {FrameRate(1, 10), 30}, {FrameRate(2, 31), 31},
                 {FrameRate(1001, 60000), 119}, {FrameRate(1, 15), 30}};
    for (const auto& c : cases) EXPECT_EQ(ProgramRecorder::backlogLimit(c.rate), c.limit) << c.rate.displayName();
}

TEST(ProgramRecorderMath, SoundIsClampedScaledAndTruncatedBehindOwedSilence) {
    auto block = ProgramRecorder::pcmBlock({0.5f, -0.5f, 2.0f, -3.0f, 1e-10f, -0.99999994f}, 2);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->size(), 5u * 8);
    std::vector<int32_t> v(10);
    std::memcpy(v.data(), block->data(), 40);
    EXPECT_EQ(v, (std::vector<int32_t>{0, 0, 0, 0, 1073741823, -1073741823, 2147483647, -2147483647, 0,
                                       int32_t(double(-0.99999994f) * 2147483647.0)}));
    EXPECT_EQ(ProgramRecorder::pcmBlock({}, 0), nullptr);
    EXPECT_EQ(ProgramRecorder::pcmBlock({}, 3)->size(), 24u);
    // The front of the sound left out (it reaches back into what is written), silence after it.
    block = ProgramRecorder::pcmBlock({0.5f, 0.5f, 0.25f, -0.25f}, 0, 1, 2);
    ASSERT_EQ(block->size(), 3u * 8);
    std::vector<int32_t> w(6);
    std::memcpy(w.data(), block->data(), 24);
    EXPECT_EQ(w, (std::vector<int32_t>{536870911, -536870911, 0, 0, 0, 0}));
}

TEST(ProgramRecorderMath, EachSlotsSoundStartsAtItsTimeRoundedHalfAway) {
    struct Case {
        FrameRate rate;
        int64_t slot, frame;
    } cases[] = {{FrameRate(1, 25), 3, 5760}, {FrameRate(1001, 30000), 1, 1602}, {FrameRate(1001, 30000), 2, 3203},
                 {FrameRate(1001, 30000), 5, 8008}, {FrameRate(1001, 60000), 1, 801}, {FrameRate(1001, 60000), 3, 2402}};
    for (const auto& c : cases)
        EXPECT_EQ(ProgramRecorder::soundFrameOfSlot(c.slot, c.rate), c.frame) << c.rate.displayName() << " " << c.slot;
}

TEST(ProgramRecorder, WritesProgramMovieWithPassThroughEncodedPicturesAndSoundInStep) {
    Harness h;
    // Recorded frame 100 is in the input recording's ring.
    EncodedSample recorded = h.prores.frame(100);
    recorded.data = std::make_shared<const std::vector<uint8_t>>(*recorded.data);
    h.source->putInRing(100, recorded);
    h.make();
    test::LogCapture log;

    h.send(h.tick(-2, std::nullopt));             // before any picture: nothing
    h.send(h.tick(0, h.delayed(100)));            // slot 0: passed through
    h.send(h.tick(1, h.delayed(100)));            // same frame again: encoded
    h.send(h.tick(2, h.delayed(100)));            // and again: passed through, after the encoder emitted
    h.send(h.tick(3, std::nullopt));              // nothing on air: sound only, the slot a gap
    h.send(h.tick(4, h.live(), false));           // repeated picture: the last one again
    ProgramTick afterSkips = h.tick(5, h.delayed(100, true));  // composited: encoded
    afterSkips.skippedPictures = 2;                              // two the clock left unaired before it
    h.send(afterSkips);
    ProgramFrame unnumbered = h.delayed(0);
    unnumbered.frameIndex.reset();
    h.send(h.tick(6, unnumbered));  // no frame number: encoded
    ProgramFrame media = h.live();  // another size and layout: letterboxed, then encoded
    media.source = ProgramSource::media;
    media.pixelBuffer = h.picture(32, 18, PixelFormat::bgra);
    h.send(h.tick(7, media));
    h.finishAndWait();

    const auto stats = h.recorder->statistics();
    EXPECT_EQ(stats.frames, 7);
    EXPECT_EQ(stats.dropped, 0) << "a tick with nothing on air lost nothing";
    EXPECT_EQ(stats.gaps, 1);
    EXPECT_EQ(stats.programFrame, 8);
    EXPECT_FALSE(stats.failure);
    // Program's cadence is told apart from what the movie lost.
    EXPECT_EQ(stats.repeated, 1);
    EXPECT_EQ(stats.skipped, 2);

    auto streams = test::demux(h.folder.path() / "Program.mov");
    ASSERT_EQ(streams.size(), 2u);
    const auto& video = streams[0].isVideo ? streams[0] : streams[1];
    const auto& audio = streams[0].isVideo ? streams[1] : streams[0];
    EXPECT_EQ(video.codecName, "prores");
    ASSERT_EQ(video.timeBaseDen, 25);
    EXPECT_EQ(video.pts, (std::vector<int64_t>{0, 1, 2, 4, 5, 6, 7}));
    // The passed-through pictures are the recorded bytes, and so is the one shown again.
    EXPECT_EQ(video.byteSizes[0], int64_t(recorded.size()));
    EXPECT_EQ(video.byteSizes[2], int64_t(recorded.size()));
    EXPECT_EQ(video.data[3], video.data[2]);
    EXPECT_EQ(audio.codecName, "pcm_s32le");
    EXPECT_EQ(audio.sampleRate, 48000);
    EXPECT_EQ(audio.channels, 2);
    int64_t bytes = 0;
    for (auto b : audio.byteSizes) bytes += b;
    // Eight ticks from the first picture on, every one with its sound: 8 × 40 ms.
    EXPECT_EQ(bytes / 8, 8 * samplesPerTick / 2);
    ASSERT_FALSE(audio.pts.empty());
    EXPECT_EQ(audio.pts.front(), 0);

    // The finish steps in order.
    std::vector<std::string> steps;
    for (const auto& m : log.messages())
        if (m.rfind("Program recording finish: ", 0) == 0) steps.push_back(m);
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "Program recording finish: requested",
                         "Program recording finish: started on the recorder queue",
                         "Program recording finish: encoder invalidated",
                         "Program recording finish: transfer session invalidated",
                         "Program recording finish: on the writer queue",
                         "Program recording finish: inputs marked finished",
                         "Program recording finish: finishWriting called",
                         "Program recording finish: completed: finishWriting returned with status completed",
                     }));
    EXPECT_TRUE(log.contains("Program recording started: Program.mov"));
    EXPECT_TRUE(log.contains("Program recording finished: 7 frames, 0 dropped, 1 gaps, 0 paused, 1 repeated, 2 skipped"));
}

// A picture of another size is letterboxed into Program's colour space: HD takes BT.709, SD BT.601,
// as the movie's own colour description says. Pure red tells the two apart by its luma.
TEST(ProgramRecorder, ALetterboxedPictureTakesTheMatrixOfProgramsColourSpace) {
    struct Row {
        int width, height;
        VideoColorspace colorspace;
        double redLuma;  // 16 + 219 × Kr
    };
    for (const Row& row : {Row{1280, 720, VideoColorspace::rec709, 16 + 219 * 0.2126},
                           Row{1920, 1080, VideoColorspace::rec709, 16 + 219 * 0.2126},
                           Row{720, 576, VideoColorspace::rec601, 16 + 219 * 0.299}}) {
        SCOPED_TRACE(std::to_string(row.height));
        Harness h;
        h.format = test::fixtureFormat(FrameRate(1, 25), row.width, row.height);
        h.format.colorspace = row.colorspace;
        h.make({}, true);
        ProgramFrame media = h.live();
        media.source = ProgramSource::media;
        media.pixelBuffer = PixelBuffer::create(PixelFormat::bgra, 32, 18);
        for (int y = 0; y < 18; ++y) {
            uint8_t* px = media.pixelBuffer->data(0) + size_t(y) * media.pixelBuffer->stride(0);
            for (int x = 0; x < 32; ++x) {
                px[4 * x + 0] = 0;    // B
                px[4 * x + 1] = 0;    // G
                px[4 * x + 2] = 255;  // R
                px[4 * x + 3] = 255;  // A
            }
        }
        h.send(h.tick(0, media));
        h.finishAndWait();
        std::lock_guard g(h.writerState->lock);
        ASSERT_EQ(h.writerState->pictures.size(), 1u);
        FrameDecoder decoder(PixelFormat::uyvy422);
        const auto decoded = decoder.decode(h.writerState->pictures[0]);
        ASSERT_TRUE(decoded);
        const uint8_t* middle = decoded->data(0) + size_t(row.height / 2) * decoded->stride(0) + size_t(row.width / 2) * 2;
        EXPECT_NEAR(middle[1], row.redLuma, 3);
    }
}

// Program.mov describes its pictures' colour and scan ("colr", "fiel") as Program's format has
// them, also when its first picture is a recorded one passed through, whose description, as
// read back from a recording, says nothing of them: ffprobe reads them from the movie's header.
TEST(ProgramRecorder, TheMovieDescribesProgramsColourAndScan) {
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) {
        if (std::getenv("CI")) FAIL() << "ffprobe is missing";
        GTEST_SKIP() << "ffprobe is not installed";
    }
    struct Row {
        const char* name;
        bool passedThroughFirst;
        ScanMode scan;
        VideoColorspace colorspace;
        std::map<std::string, std::string> expected;
    };
    const Row rows[] = {
        {"a recorded picture first", true, ScanMode::progressive, VideoColorspace::rec709,
         {{"color_primaries", "bt709"}, {"color_transfer", "bt709"}, {"color_space", "bt709"}, {"field_order", "progressive"}}},
        {"encoded, interlaced", false, ScanMode::interlacedUpperFieldFirst, VideoColorspace::rec601,
         {{"color_primaries", "smpte170m"}, {"color_transfer", "bt709"}, {"color_space", "smpte170m"}, {"field_order", "tt"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        h.format.scanMode = row.scan;
        h.format.colorspace = row.colorspace;
        if (row.passedThroughFirst) {
            EncodedSample recorded = h.prores.frame(100);
            ASSERT_EQ(recorded.description->colorPrimaries, 2);  // unspecified, as read back
            h.source->putInRing(100, recorded);
        }
        h.make();
        if (row.passedThroughFirst) h.send(h.tick(0, h.delayed(100)));
        h.send(h.tick(1, h.live()));
        h.finishAndWait();
        EXPECT_EQ(h.recorder->statistics().frames, row.passedThroughFirst ? 2 : 1);
        EXPECT_EQ(test::ffprobeVideoHeader(h.folder.path() / "Program.mov",
                                           "color_primaries,color_transfer,color_space,field_order"),
                  row.expected);
    }
}

// Program showing a still (a held picture, the building card) is recorded as aired: the picture
// fills every tick, also while its own encoding is still under way.
TEST(ProgramRecorder, AStillPictureFillsEveryTickItIsShown) {
    Harness h;
    h.make();
    h.send(h.tick(0, h.live()));         // encoded
    for (int64_t n = 1; n < 4; ++n) h.send(h.tick(n, h.live(), false));
    h.send(h.tick(4, h.live()));         // a new picture, encoded
    h.send(h.tick(5, h.live(), false));
    h.finishAndWait();
    const auto stats = h.recorder->statistics();
    EXPECT_EQ(stats.frames, 6);
    EXPECT_EQ(stats.dropped, 0);
    auto streams = test::demux(h.folder.path() / "Program.mov");
    ASSERT_FALSE(streams.empty());
    const auto& video = streams[0].isVideo ? streams[0] : streams[1];
    EXPECT_EQ(video.pts, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
    for (size_t i : {1u, 2u, 3u}) EXPECT_EQ(video.data[i], video.data[0]) << i;
    EXPECT_EQ(video.data[5], video.data[4]);
}

// The recording drive below its minimum: Program as aired pauses too; each tick is a counted drop
// and its sound a gap, so pictures and sound are in step again after it.
TEST(ProgramRecorder, WhilePausedNothingIsWrittenAndEveryTickIsCountedAsPausedNotDropped) {
    Harness h;
    h.make({}, true);
    h.send(h.tick(0, h.live()));
    h.send(h.tick(1, h.live(), false));
    ASSERT_TRUE(test::waitFor([&] { return h.recorder->statistics().frames == 2; }));
    h.recorder->drainForTesting();
    h.recorder->setPaused(true);
    for (int64_t n = 2; n < 5; ++n) h.send(h.tick(n, h.live(), false));
    h.recorder->drainForTesting();
    h.recorder->setPaused(false);
    h.send(h.tick(5, h.live(), false));
    h.finishAndWait();
    const auto stats = h.recorder->statistics();
    EXPECT_EQ(stats.frames, 3);
    EXPECT_EQ(stats.dropped, 0);
    EXPECT_EQ(stats.paused, 3);
    std::lock_guard g(h.writerState->lock);
    EXPECT_EQ(h.writerState->slots, (std::vector<int64_t>{0, 1, 5}));
    ASSERT_EQ(h.writerState->audio.size(), 3u);
    EXPECT_EQ(h.writerState->audio[2].timelineTime, MediaTime::make(5 * (samplesPerTick / 2), 48000));
}

TEST(ProgramRecorder, FinishWithoutAnyPictureCompletesOnTheWriterQueueAndLeavesNoFile) {
    Harness h;
    h.make();
    test::LogCapture log;
    h.send(h.tick(0, std::nullopt));
    std::promise<std::string> done;
    h.recorder->finish([&] { done.set_value(SerialQueue::current() ? SerialQueue::current()->label() : ""); });
    auto f = done.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(f.get(), ProgramRecorder::writerQueueLabel);
    EXPECT_TRUE(log.contains("Program recording finish: completed: nothing to write"));
    EXPECT_FALSE(std::filesystem::exists(h.folder.path() / "Program.mov"));
    // Ticks after finish are ignored.
    h.send(h.tick(1, h.live()));
    h.recorder->drainForTesting();
    EXPECT_EQ(h.recorder->statistics().frames, 0);
}

TEST(ProgramRecorder, AWriterFailureStopsTheRecordingAndFinishStillCompletes) {
    Harness h;
    h.writerState->failAfterFirstPicture = true;
    EncodedSample recorded = h.prores.frame(7);
    h.source->putInRing(7, recorded);
    h.source->putInRing(8, h.prores.frame(8));
    h.make({}, true);
    test::LogCapture log;
    h.send(h.tick(0, h.delayed(7)));
    h.send(h.tick(1, h.delayed(8)));
    h.recorder->drainForTesting();
    h.send(h.tick(2, h.delayed(7)));  // not recorded any more
    h.recorder->drainForTesting();
    auto stats = h.recorder->statistics();
    EXPECT_EQ(stats.frames, 1);
    EXPECT_EQ(stats.failure, "Program recording stopped: disk full");
    EXPECT_TRUE(log.contains("Program recording stopped: disk full"));
    h.finishAndWait();
    EXPECT_TRUE(log.contains("Program recording finish: completed: nothing to write"));
    EXPECT_EQ(h.writerState->slots, (std::vector<int64_t>{0}));
}

// Sound goes into the movie once a picture at or after its time is in: the first picture's
// sound, which reaches the writer before the encoded picture does, follows it; a block the
// input is not ready for leaves a gap of its length; sound after the last picture (ticks
// without one) is not written, so the movie's sound ends with its pictures.
TEST(ProgramRecorder, SoundFollowsItsPicturesAndAnInputNotReadyLeavesAGap) {
    Harness h;
    h.make({}, true);
    h.send(h.tick(0, h.live(), true, 0.5f));  // encoded
    ASSERT_TRUE(test::waitFor([&] { return h.recorder->statistics().frames == 1; }));
    h.recorder->drainForTesting();
    {
        std::lock_guard g(h.writerState->lock);
        h.writerState->audioReady = false;
    }
    h.send(h.tick(1, h.live(), false, 0.25f));  // the picture again; its sound skipped: a gap
    h.recorder->drainForTesting();
    {
        std::lock_guard g(h.writerState->lock);
        h.writerState->audioReady = true;
    }
    h.send(h.tick(2, h.live(), false, 0.125f));
    h.send(h.tick(3, std::nullopt, false, 0.0625f));  // no picture: its sound waits, and is left out
    h.finishAndWait();
    std::lock_guard g(h.writerState->lock);
    EXPECT_EQ(h.writerState->slots, (std::vector<int64_t>{0, 1, 2}));
    ASSERT_EQ(h.writerState->audio.size(), 2u);
    const int64_t frames = samplesPerTick / 2;
    EXPECT_EQ(h.writerState->audio[0].timelineTime, MediaTime::make(0, 48000));
    EXPECT_EQ(pcmAt(h.writerState->audio[0], 0, 0), int32_t(0.5 * 2147483647.0));
    EXPECT_EQ(h.writerState->audio[1].timelineTime, MediaTime::make(2 * frames, 48000));
    EXPECT_EQ(pcmAt(h.writerState->audio[1], 0, 1), int32_t(0.125 * 2147483647.0));
}

TEST(ProgramRecorder, AFullBacklogDropsTheTickAndOwesItsSoundAsSilence) {
    Harness h;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ProgramRecorder::Dependencies deps;
    // The first own encoding holds the recorder queue until the test lets go.
    deps.makeEncoder = [released](const CaptureFormat& f, RecordingCodec c) {
        released.wait();
        return std::make_unique<FrameEncoder>(f, c);
    };
    h.source->putInRing(100, h.prores.frame(100));
    h.make(std::move(deps), true);
    const int64_t limit = ProgramRecorder::backlogLimit(FrameRate(1, 25));
    for (int64_t n = 0; n < limit; ++n) h.send(h.tick(n, h.live()));
    EXPECT_EQ(h.recorder->statistics().dropped, 0);
    h.send(h.tick(limit, h.live(), true, 0.5f, 1600));  // refused: its slot's sound becomes silence
    release.set_value();
    h.recorder->drainForTesting();
    h.send(h.tick(limit + 1, h.delayed(100), true, 0.5f));  // passed through: surely written
    h.finishAndWait();
    // One picture per tick or a counted drop: the refused tick's slot, and any picture the
    // encoder could not keep up with once released.
    const auto stats = h.recorder->statistics();
    EXPECT_EQ(stats.frames + stats.dropped, limit + 2);
    EXPECT_GE(stats.dropped, 1);
    std::lock_guard g(h.writerState->lock);
    ASSERT_EQ(int64_t(h.writerState->audio.size()), limit + 1);
    const auto& last = h.writerState->audio.back();
    // A whole period of silence for the refused slot, then the next tick's own sound, in its slot.
    EXPECT_EQ(last.packet.frameCount, samplesPerTick);
    EXPECT_EQ(last.timelineTime, MediaTime::make(limit * (samplesPerTick / 2), 48000));
    EXPECT_EQ(pcmAt(last, samplesPerTick / 2 - 1, 1), 0);
    EXPECT_EQ(pcmAt(last, samplesPerTick / 2, 0), int32_t(0.5 * 2147483647.0));
}

TEST(ProgramRecorder, WatchdogReportsAHungFinishWithoutCompletingIt) {
    Harness h;
    TestHostClock fake;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ProgramRecorder::Dependencies deps;
    deps.clock = &fake;
    deps.onFinishStep = [released](ProgramRecorder::FinishStep step) {
        if (step == ProgramRecorder::FinishStep::started) released.wait();
    };
    h.make(std::move(deps));
    test::LogCapture log;
    std::atomic<bool> completed{false};
    h.recorder->finish([&] { completed = true; });
    const std::string expected =
        "Program recording finish has not completed after 15 s; last step reached \"started on the recorder "
        "queue\", waiting for the encoder's VTCompressionSessionCompleteFrames/Invalidate (0 frames, 0 dropped)";
    fake.advance(14'900'000'000);
    EXPECT_FALSE(test::waitFor([&] { return log.contains(expected); }, 50));
    fake.advance(200'000'000);
    EXPECT_TRUE(test::waitFor([&] { return log.contains(expected); }));
    EXPECT_FALSE(completed.load());
    release.set_value();
    EXPECT_TRUE(test::waitFor([&] { return completed.load(); }));
}

// Sound waits for the movie's first picture, at most 600 blocks of it: here the first picture is
// still being encoded while 602 ticks pass; the two oldest blocks are pushed out and the rest
// follow the picture, each at its own slot's time.
TEST(ProgramRecorder, AtMostSixHundredSoundBlocksWaitForTheMovieToStart) {
    Harness h;
    auto backend = std::make_shared<test::FakeFrameEncoder>();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    backend->drops = [released](int64_t) {
        released.wait();  // holds the first picture in the encoder
        return false;
    };
    ProgramRecorder::Dependencies deps;
    deps.makeEncoder = [backend](const CaptureFormat& f, RecordingCodec c) { return test::FakeFrameEncoder::make(backend, f, c); };
    h.make(std::move(deps), true);
    constexpr int64_t blocks = ProgramRecorder::maxPendingAudio + 2;
    for (int64_t n = 0; n < blocks; ++n) {
        h.send(h.tick(n, h.live(), n == 0, float(n) / 4096, 2));  // a still picture, one sample frame of sound
        if (n % 20 == 0) h.recorder->drainForTesting();
    }
    h.recorder->drainForTesting();
    release.set_value();
    h.finishAndWait();
    EXPECT_EQ(h.recorder->statistics().frames, blocks);
    std::lock_guard g(h.writerState->lock);
    ASSERT_EQ(int64_t(h.writerState->audio.size()), int64_t(ProgramRecorder::maxPendingAudio));
    for (size_t i = 0; i < h.writerState->audio.size(); ++i) {
        const int64_t slot = int64_t(i) + 2;
        ASSERT_EQ(pcmAt(h.writerState->audio[i], 0, 0), int32_t(double(float(slot) / 4096) * 2147483647.0)) << i;
        ASSERT_EQ(h.writerState->audio[i].timelineTime, MediaTime::make(slot * (samplesPerTick / 2), 48000)) << i;
        // The tick brought one sample frame: the rest of its slot is silence.
        ASSERT_EQ(h.writerState->audio[i].packet.frameCount, samplesPerTick / 2) << i;
    }
}

// Sound before the first picture that reaches the movie is left out, so both tracks begin at it:
// here no picture can be encoded, and the first one passed through comes 602 ticks later.
TEST(ProgramRecorder, TheMoviesSoundBeginsWithItsFirstPicture) {
    Harness h;
    h.source->putInRing(5, h.prores.frame(5));
    ProgramRecorder::Dependencies deps;
    deps.makeEncoder = [](const CaptureFormat&, RecordingCodec) -> std::unique_ptr<FrameEncoder> {
        throw OperatorError("no encoder here");
    };
    h.make(std::move(deps), true);
    test::LogCapture log;
    constexpr int64_t ticks = ProgramRecorder::maxPendingAudio + 2;
    for (int64_t n = 0; n < ticks; ++n) {
        h.send(h.tick(n, n == 0 ? std::optional<ProgramFrame>(h.live()) : std::nullopt, false, float(n) / 4096));
        if (n % 20 == 0) h.recorder->drainForTesting();
    }
    h.recorder->drainForTesting();
    h.send(h.tick(ticks, h.delayed(5), true, 0.75f));  // passed through: the movie starts
    h.finishAndWait();
    EXPECT_TRUE(log.contains("Program recording cannot encode media and replays: no encoder here"));
    // Every slot before the one that was written holds no picture: the first one's could not be
    // encoded (dropped), the others had nothing on air (gaps).
    EXPECT_EQ(h.recorder->statistics().dropped, 1);
    EXPECT_EQ(h.recorder->statistics().gaps, ticks - 1);
    std::lock_guard g(h.writerState->lock);
    EXPECT_EQ(h.writerState->slots, (std::vector<int64_t>{ticks}));
    ASSERT_EQ(h.writerState->audio.size(), 1u);
    EXPECT_EQ(h.writerState->audio[0].timelineTime, MediaTime::make(ticks * (samplesPerTick / 2), 48000));
    EXPECT_EQ(pcmAt(h.writerState->audio[0], 0, 0), int32_t(0.75 * 2147483647.0));
}

// Program.mov is what aired: where Program had no sound for a tick, the movie carries silence for
// it, so sound and pictures are as long as each other and in step at every point, within one
// tick's sound, whatever the sources do. At the broadcast rates, beside a busy thread per core,
// with the real encoder and movie writer, read back: the sound runs without a hole from the first
// picture to the end of the last one, and each tick's own sound lies in its slot.
TEST(ProgramRecorder, SoundAndPicturesStayTheSameLengthWhateverTheSourcesDeliver) {
    struct Source {
        const char* name;
        /// Sample frames of sound the tick brings, given its period's; -1: the clock skipped the tick.
        std::function<int64_t(int64_t tick, int64_t period)> sound;
        /// Program has a picture at this tick.
        std::function<bool(int64_t tick)> picture = [](int64_t) { return true; };
    };
    const Source sources[] = {
        {"sends sound throughout", [](int64_t, int64_t period) { return period; }},
        {"stops sending sound", [](int64_t n, int64_t period) { return n < 40 ? period : 0; }},
        {"sends less than it shows (42 % of real time)", [](int64_t, int64_t period) { return period * 42 / 100; }},
        {"the clock stalls and skips ticks", [](int64_t n, int64_t period) { return n % 25 >= 20 ? -1 : period; }},
        {"the pictures stop, the sound goes on", [](int64_t, int64_t period) { return period; },
         [](int64_t n) { return n < 100; }},
    };
    for (const FrameRate rate : {FrameRate(1001, 60000), FrameRate(1001, 30000)}) {
        for (const auto& source : sources) {
            SCOPED_TRACE(fmt::format("{} at {}", source.name, rate.displayName()));
            Harness h;
            h.format = test::fixtureFormat(rate);
            h.make();
            test::BusyCores load;  // a busy thread per core: the encoder falls behind and drops
            constexpr int64_t ticks = 150;
            std::vector<std::pair<int64_t, float>> sent;  // (slot, level) of the ticks that brought sound
            for (int64_t n = 0; n < ticks; ++n) {
                const int64_t start = ProgramRecorder::soundFrameOfSlot(n, rate);
                const int64_t period = ProgramRecorder::soundFrameOfSlot(n + 1, rate) - start;
                const int64_t frames = source.sound(n, period);
                if (frames < 0) continue;
                ProgramTick t;
                t.number = n;
                t.time = MediaTime::make(int64_t(rate.duration) * (5000 + n), rate.timescale);
                t.frameRate = rate;
                if (source.picture(n)) t.frame = h.live();
                t.isNewFrame = n % 3 != 1;  // the sources lag: some pictures are shown twice
                const float level = float(n % 100 + 1) / 256;
                t.audio.assign(size_t(frames) * 2, level);
                t.audioSample = start;
                if (frames > 0) sent.emplace_back(n, level);
                h.send(t);
                if (n % 4 == 0) h.recorder->drainForTesting();
            }
            h.finishAndWait();
            const auto stats = h.recorder->statistics();
            EXPECT_FALSE(stats.failure);

            auto streams = test::demux(h.folder.path() / "Program.mov");
            ASSERT_EQ(streams.size(), 2u);
            const auto& video = streams[0].isVideo ? streams[0] : streams[1];
            const auto& audio = streams[0].isVideo ? streams[1] : streams[0];
            ASSERT_FALSE(video.pts.empty());
            ASSERT_FALSE(audio.pts.empty());
            ASSERT_EQ(video.timeBaseDen, rate.timescale);
            const int64_t lastSlot = video.pts.back() / rate.duration;
            EXPECT_EQ(int64_t(video.pts.size()), stats.frames);
            // Where each sample frame of the sound track lies; a hole or an overlap is a fault.
            const int64_t base = audio.pts.front();
            std::vector<int32_t> track;  // from `base` on
            int64_t largest = 0;
            for (size_t i = 0; i < audio.pts.size(); ++i) {
                const int64_t count = int64_t(audio.data[i].size()) / 8;
                ASSERT_EQ(audio.pts[i], base + int64_t(track.size())) << "sound packet " << i << " does not follow on";
                for (int64_t k = 0; k < count; ++k) {
                    int32_t v;
                    std::memcpy(&v, audio.data[i].data() + k * 8, 4);
                    track.push_back(v);
                }
                largest = std::max(largest, count);
            }
            EXPECT_EQ(base, ProgramRecorder::soundFrameOfSlot(video.pts.front() / rate.duration, rate));
            const int64_t picturesEnd = ProgramRecorder::soundFrameOfSlot(lastSlot + 1, rate);
            EXPECT_LE(std::llabs(base + int64_t(track.size()) - picturesEnd), largest);
            // Each tick's own sound where its slot begins.
            for (const auto& [slot, level] : sent) {
                const int64_t at = ProgramRecorder::soundFrameOfSlot(slot, rate) - base;
                if (at < 0 || at >= int64_t(track.size())) continue;
                EXPECT_EQ(track[size_t(at)], int32_t(double(level) * 2147483647.0)) << "slot " << slot;
            }
        }
    }
}
