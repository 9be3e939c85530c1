// The recording's promise under faults and load: a picture that did not reach the drive is never
// claimed (it is a hole its segment lists), every frame number the index claims decodes as that
// very picture, every dropped picture is counted once by the stage that dropped it, and the sound
// covers the pictures that were kept.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <set>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "recording/ArchivedRecording.h"
#include "recording/RecordingEngine.h"
#include "recording/support/ClaimCheck.h"
#include "recording/support/EncodedMedia.h"
#include "recording/support/FakeFrameEncoder.h"
#include "recording/support/SampleSeries.h"
#include "support/TestSupport.h"

using namespace velmorant;
namespace fs = std::filesystem;

namespace {

const AudioFormat integrityStereo32{48000, 2, 32};
constexpr double integritySegmentSeconds = 3;

/// A new series of '2vuy' pictures of the given size, with stereo sound.
RecordingSeries seriesAt(FrameRate rate, int width, int height) {
    RecordingSeries series = test::sampleSeries(rate);
    series.id = Uuid::random();
    series.format.width = width;
    series.format.height = height;
    series.format.pixelFormat = CapturePixelFormat::yuv422_8bit;
    return series;
}

/// A segment writer whose input refuses the pictures `refuses` names, as a writer input that is
/// not ready for more does.
class RefusingOutput final : public SegmentOutput {
public:
    RefusingOutput(std::unique_ptr<SegmentOutput> inner, std::function<bool(int64_t)> refuses)
        : inner_(std::move(inner)), refuses_(std::move(refuses)) {}
    bool start(int64_t atFrame) override { return inner_->start(atFrame); }
    bool append(const EncodedSample& video, int64_t frameIndex) override {
        if (refuses_ && refuses_(frameIndex)) return false;
        return inner_->append(video, frameIndex);
    }
    bool append(const TimedAudioPacket& audio) override { return inner_->append(audio); }
    SegmentWriter::FinishResult finish() override { return inner_->finish(); }
    void cancel() override { inner_->cancel(); }
    bool hasFailed() const override { return inner_->hasFailed(); }
    std::optional<std::string> errorText() const override { return inner_->errorText(); }
    std::optional<int64_t> lastFrame() const override { return inner_->lastFrame(); }
    std::optional<int64_t> lastFrameOnDisk() const override { return inner_->lastFrameOnDisk(); }
    int64_t droppedVideo() const override { return inner_->droppedVideo(); }
    int64_t droppedAudio() const override { return inner_->droppedAudio(); }

private:
    std::unique_ptr<SegmentOutput> inner_;
    std::function<bool(int64_t)> refuses_;
};

void endAndWait(RecordingEngine& engine, const Uuid& series) {
    engine.endSeries(series);
    std::promise<void> idle;
    engine.whenWriterIdle([&] { idle.set_value(); });
    idle.get_future().wait();
}

/// The sound of each segment starts with its range, runs without a break and reaches its end.
void expectSoundCoversPictures(const SegmentIndex& index) {
    constexpr int64_t slack = SegmentWriter::soundJoinTolerance;
    for (const auto& segment : index.segments) {
        if (segment.isEmpty() || segment.state == RecordingSegment::State::failed) continue;
        SCOPED_TRACE(fmt::format("segment {} (frames {}-{})", segment.index, segment.firstFrame, segment.lastFrame));
        const auto streams = test::demux(segment.url);
        const auto audio = std::find_if(streams.begin(), streams.end(), [](const auto& s) { return !s.isVideo; });
        ASSERT_NE(audio, streams.end()) << "no sound track";
        ASSERT_EQ(audio->timeBaseDen, 48000);
        std::vector<std::pair<int64_t, int64_t>> spans;  // [start, end) in sample frames
        for (size_t i = 0; i < audio->pts.size(); ++i) spans.emplace_back(audio->pts[i], audio->pts[i] + audio->byteSizes[i] / 8);
        std::sort(spans.begin(), spans.end());
        ASSERT_FALSE(spans.empty());
        const FrameRate rate = segment.format.frameRate;
        const int64_t from = rate.time(segment.firstFrame).convertScale(48000).value;
        const int64_t to = rate.time(segment.lastFrame + 1).convertScale(48000).value;
        EXPECT_LE(spans.front().first, from + slack);
        EXPECT_GE(spans.front().first, from - slack);
        int64_t reached = spans.front().second;
        for (const auto& [start, end] : spans) {
            EXPECT_LE(start, reached + slack) << "sound breaks off at sample " << reached;
            reached = std::max(reached, end);
        }
        EXPECT_GE(reached, to - slack);
        EXPECT_LE(reached, to + slack);
    }
}

int64_t countIn(int64_t frames, const std::function<bool(int64_t)>& pattern) {
    int64_t n = 0;
    for (int64_t f = 0; f < frames; ++f) n += pattern && pattern(f) ? 1 : 0;
    return n;
}

}  // namespace

TEST(RecordingIntegrity, PicturesThatDoNotReachTheDriveAreHolesNeverClaims) {
    using Pattern = std::function<bool(int64_t)>;
    struct Case {
        const char* name;
        Pattern encoderDrops;
        Pattern writerRefuses;
    };
    // Segments hold 3 s and fragments 2 s: at 29.97 a segment is 90 frames, at 59.94 180.
    const Case cases[] = {
        {"single", [](int64_t f) { return f == 37; }, {}},
        {"burst", [](int64_t f) { return f >= 50 && f < 70; }, {}},
        {"every other", {}, [](int64_t f) { return f >= 100 && f < 200 && f % 2 == 1; }},
        {"around a segment boundary", [](int64_t f) { return f >= 88 && f <= 92; }, [](int64_t f) { return f == 180; }},
        {"first of a segment", {}, [](int64_t f) { return f == 90 || f == 360; }},
        // Two before and two after every cut of either rate (every 90 frames at 29.97, 180 at 59.94).
        {"on both sides of every cut", [](int64_t f) { return f > 1 && (f % 90 >= 88 || f % 90 <= 1); }, {}},
        {"at a fragment boundary", [](int64_t f) { return f == 59 || f == 60 || f == 120; }, {}},
        {"last picture of the series", [](int64_t f) { return f == 449; }, [](int64_t f) { return f == 448; }},
    };
    constexpr int64_t frames = 450;
    for (const FrameRate rate : {FrameRate(1001, 30000), FrameRate(1001, 60000)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(fmt::format("{} at {}", c.name, rate.displayName()));
            test::TemporaryFolder root;
            const fs::path folder = root.path() / "Session";
            auto backend = std::make_shared<test::FakeFrameEncoder>();
            backend->drops = c.encoderDrops;
            RecordingEngineOptions options;
            options.makeEncoder = [backend](const CaptureFormat& format, RecordingCodec codec) {
                return test::FakeFrameEncoder::make(backend, format, codec);
            };
            options.makeWriter = [refuses = c.writerRefuses](const fs::path& url, FrameRate r, VideoFormatDescription v,
                                                             std::optional<AudioFormat> a) -> std::unique_ptr<SegmentOutput> {
                return std::make_unique<RefusingOutput>(
                    std::make_unique<SegmentWriterOutput>(url, r, std::move(v), std::move(a)), refuses);
            };
            options.freeSpaceProbe = [](const fs::path&) { return std::optional<int64_t>(); };
            options.maxWriterBacklog = 0;  // fed far faster than real time: only the pattern drops
            auto engine = RecordingEngine::create(test::recordingInto(folder, integritySegmentSeconds), std::move(options));
            const RecordingSeries series = seriesAt(rate, 64, 64);
            engine->startSeries(series);
            test::ToneFeed feed(rate, integrityStereo32);
            for (int64_t f = 0; f < frames; ++f) {
                TimedFrame frame;
                frame.frameIndex = f;
                engine->receiveFrame(frame);
                if (auto encoder = engine->encoder()) encoder->flush();  // the pattern's drops only
                engine->receiveAudio(feed.packet(f));
            }
            endAndWait(*engine, series.id);

            // Each drop counted once, by the stage that made it, and the totals outlive the encoder.
            const RecordingStatistics stats = engine->statistics();
            const int64_t encoderDrops = countIn(frames, c.encoderDrops);
            const int64_t writerDrops = countIn(frames, c.writerRefuses);
            EXPECT_EQ(stats.receivedFrames, frames);
            EXPECT_EQ(stats.encoderDropped, encoderDrops);
            EXPECT_EQ(stats.writerDropped, writerDrops);
            EXPECT_EQ(stats.writtenFrames, frames - encoderDrops - writerDrops);
            EXPECT_EQ(stats.receivedFrames,
                      stats.writtenFrames + stats.encoderDropped + stats.writerDropped + stats.pausedFrames);

            auto dropped = [&](int64_t f) {
                return (c.encoderDrops && c.encoderDrops(f)) || (c.writerRefuses && c.writerRefuses(f));
            };
            auto expected = [](int64_t f) { return int(f % 25); };
            // The index on the drive, and the same folder opened again as an archive.
            const SegmentIndex written = SegmentIndex::read(folder);
            const ArchivedRecording archive(folder);
            for (const SegmentIndex* index : {&written, &archive.segmentIndex()}) {
                const auto report = test::checkClaims(*index, test::decodedFrameNumbersMod25, expected);
                for (const auto& problem : report.problems) ADD_FAILURE() << problem;
                EXPECT_EQ(report.claimed, frames - encoderDrops - writerDrops);
                for (int64_t f = 0; f < frames; ++f) EXPECT_EQ(index->holds(f), !dropped(f)) << "frame " << f;
                // A reader finds every lost picture in the index: up to the last picture written,
                // each frame number lies in some segment's range, dropped ones listed missing
                // (also those lost at a cut, which lead the segment that follows).
                const int64_t last = *index->newestFrame();
                for (int64_t f = 0; f <= last; ++f) EXPECT_NE(index->segment(f), nullptr) << "frame " << f << " is in no segment";
            }
            EXPECT_EQ(written.segments, archive.segmentIndex().segments);
            expectSoundCoversPictures(written);
            engine->shutdown();
        }
    }
}

TEST(RecordingIntegrity, TheRealEncoderOnAStarvedMachineClaimsOnlyPicturesThatDecodeAsThemselves) {
    constexpr double seconds = 10;
    for (const FrameRate rate : {FrameRate(1001, 30000), FrameRate(1001, 60000)}) {
        SCOPED_TRACE(rate.displayName());
        test::TemporaryFolder root;
        const fs::path folder = root.path() / "Session";
        RecordingEngineOptions options;
        options.freeSpaceProbe = [](const fs::path&) { return std::optional<int64_t>(); };
        auto engine = RecordingEngine::create(test::recordingInto(folder, integritySegmentSeconds), std::move(options));
        const RecordingSeries series = seriesAt(rate, 1920, 1080);
        engine->startSeries(series);
        {
            test::BusyCores load;
            // Fed as a device delivers: on time, and a picture whose moment has passed is never made
            // (its number is a gap), so the feeder never falls behind the clock.
            test::ToneFeed feed(rate, integrityStereo32);
            const auto period = std::chrono::duration<double>(rate.seconds(1));
            const auto begin = std::chrono::steady_clock::now();
            const int64_t total = rate.frames(seconds);
            int64_t made = 0;
            for (int64_t f = 0; f < total;) {
                std::this_thread::sleep_until(begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(f * period));
                auto picture = PixelBuffer::create(PixelFormat::uyvy422, 1920, 1080);
                test::paintPictureCode(*picture, f);
                TimedFrame frame;
                frame.frameIndex = f;
                frame.frame.pixelBuffer = std::move(picture);
                frame.frame.format = series.format;
                frame.frame.streamTime = rate.time(f);
                frame.frame.duration = rate.frameDurationTime();
                engine->receiveFrame(frame);
                ++made;
                // The sound runs on whether or not pictures come: a packet for every period.
                const auto due = int64_t((std::chrono::steady_clock::now() - begin) / period);
                const int64_t next = std::max(f + 1, std::min(due, total));
                for (int64_t s = f; s < next; ++s) engine->receiveAudio(feed.packet(s));
                f = next;
            }
            endAndWait(*engine, series.id);
            const RecordingStatistics stats = engine->statistics();
            EXPECT_EQ(stats.receivedFrames, made);
            EXPECT_EQ(stats.receivedFrames,
                      stats.writtenFrames + stats.encoderDropped + stats.writerDropped + stats.pausedFrames);
            std::printf("[ starved  ] %s: received %lld, written %lld, encoder dropped %lld, writer dropped %lld (%u busy threads)\n",
                        rate.displayName().c_str(), (long long)stats.receivedFrames, (long long)stats.writtenFrames,
                        (long long)stats.encoderDropped, (long long)stats.writerDropped,
                        std::max(1u, std::thread::hardware_concurrency()));
        }
        const SegmentIndex index = SegmentIndex::read(folder);
        const auto report = test::checkClaims(index, test::decodedPictureCodes,
                                              [](int64_t f) { return int(f & ((1 << test::codeBits) - 1)); });
        for (const auto& problem : report.problems) ADD_FAILURE() << problem;
        EXPECT_EQ(report.claimed, engine->statistics().writtenFrames);
        // Pictures dropped at a cut between segments are listed as well: from the first picture
        // to the last, every frame number lies in some segment's range.
        ASSERT_TRUE(index.oldestFrame() && index.newestFrame());
        for (int64_t f = *index.oldestFrame(); f <= *index.newestFrame(); ++f)
            EXPECT_NE(index.segment(f), nullptr) << "frame " << f << " is in no segment";
        expectSoundCoversPictures(index);
        engine->shutdown();
    }
}
