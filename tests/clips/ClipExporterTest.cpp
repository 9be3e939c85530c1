/*
 * Runs whole clip exports against a scripted segment source and real movie files in a temporary
 * folder, then inspects what reached the disk. A test writes a fixture series, publishes its
 * segment index to the source, and calls run, which blocks until the exporter reports a clip or an
 * error. The movie is demuxed again and compared with the stored frames, while progress reports,
 * log lines and the protect and unprotect calls show how the export got there. A stepping clock
 * stands in for real waiting, and its hook lets a test change the index in the middle of an
 * export. The last tests decode thumbnails to find which frame was chosen.
 */
#include <future>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "base/Json.h"
#include "capture/TimeFormatter.h"
#include "clips/ClipExporter.h"
#include "clips/ClipLibrary.h"
#include "clips/support/ClipFixtures.h"
#include "media/StillImage.h"
#include "support/MovieFixture.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using State = RecordingSegment::State;

/// An exporter over a scripted source, with a clock whose waits pass at once.
struct Harness {
    // The source and clock have default initializers, so both exist before this body hands them to
    // the exporter. The progress handler is connected here, ahead of the first export, so no
    // report is missed.
    explicit Harness(std::filesystem::path clips) : clipFolder(std::move(clips)) {
        exporter = ClipExporter::create(source, clipFolder, clock);
        connection = exporter->connectProgress([this](const ClipExportProgress& p) {
            std::lock_guard g(lock);
            progress.push_back(p);
        });
    }
    // Shutting down in the destructor body comes before the members are destroyed, while the list,
    // the mutex and the clock that the exporter's callbacks use still exist.
    ~Harness() { exporter->shutdown(); }

    ClipExportResult run(const ClipExportRequest& request, const RecordingSeries& series) {
        std::promise<ClipExportResult> done;
        // The callback holds a reference to the local promise. That works because the next line
        // blocks until the result is set.
        exporter->exportClip(request, series, [&](const ClipExportResult& r) { done.set_value(r); });
        return done.get_future().get();
    }
    std::vector<ClipExportProgress> reports() {
        // Returns a copy made under the lock, so a test can walk the reports without holding it.
        std::lock_guard g(lock);
        return progress;
    }

    std::filesystem::path clipFolder;
    std::shared_ptr<test::ScriptedFrameSource> source = std::make_shared<test::ScriptedFrameSource>();
    test::SteppingClock clock;
    std::shared_ptr<ClipExporter> exporter;
    std::mutex lock;
    std::vector<ClipExportProgress> progress;
    Connection connection;
};

// Both in and out are inclusive: 45 to 134 asks for 90 frames. The random id comes back in the
// progress reports and as the id of the saved clip.
ClipExportRequest request(const RecordingSeries& series, int64_t in, int64_t out, std::string name = "Goal") {
    ClipExportRequest r;
    r.id = Uuid::random();
    r.seriesID = series.id;
    r.inFrame = in;
    r.outFrame = out;
    r.name = std::move(name);
    r.notes = "notes";
    return r;
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // With an error code a missing folder yields an empty list instead of an exception, so "no
    // files" also holds when the clip folder was not created.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) names.push_back(it->path().lexically_relative(folder).string());
    // Directory order is unspecified, so the names are sorted to make lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Returns a reference into the result, so the result must outlive it; callers passing a temporary
// copy the clip or use it within the same expression. On an error the message is recorded first,
// then std::get throws and ends the test.
const ReplayClip& clipOf(const ClipExportResult& result) {
    if (auto* e = std::get_if<ClipExportError>(&result)) ADD_FAILURE() << e->message();
    return std::get<ReplayClip>(result);
}

// The counterpart of clipOf: an unexpected success is recorded as a failure before std::get
// throws.
const ClipExportError& errorOf(const ClipExportResult& result) {
    if (std::holds_alternative<ReplayClip>(result)) ADD_FAILURE() << "the export succeeded";
    return std::get<ClipExportError>(result);
}

struct RateCase {
    FrameRate rate;
    int64_t samplesPerFrame;  // as the fixture writes the sound (rounded)
};

class ClipExportOutput : public testing::TestWithParam<RateCase> {};

// Exports across three segments at both rates and checks the file twice, first through libavformat
// and then through ffprobe when it is installed.
TEST_P(ClipExportOutput, IsFrameExactWithSoundAndReadsInFfprobe) {
    const FrameRate rate = GetParam().rate;
    const int64_t d = rate.duration, t = rate.timescale;
    test::TemporaryFolder folder;
    const AudioFormat audio{48000, 2, 32};
    // The range 45 to 134 starts inside the first segment, takes the second whole and ends inside
    // the third, so both joins and both cut ends are covered.
    test::FixtureSeries fx(folder.path(), rate, {{0, 59}, {60, 119}, {120, 179}}, audio);
    Harness h(folder.path() / "Clips");
    h.source->publish(fx.index());
    test::LogCapture log;

    auto result = h.run(request(fx.series, 45, 134), fx.series);
    const ReplayClip& clip = clipOf(result);
    const int64_t frames = 90;
    EXPECT_EQ(clip.url, folder.path() / "Clips" / "Goal.mov");
    EXPECT_EQ(clip.inFrame, 45);
    EXPECT_EQ(clip.outFrame, 134);
    EXPECT_EQ(clip.name, "Goal");
    EXPECT_EQ(clip.frameRate, rate);
    EXPECT_EQ(clip.format, fx.format);
    EXPECT_EQ(clip.startDate, fx.series.date(45));
    EXPECT_EQ(clip.sourceName, "Camera A");
    EXPECT_EQ(clip.inputName, "Input 1");
    EXPECT_EQ(clip.byteSize, int64_t(std::filesystem::file_size(clip.url)));

    // Reopened with libavformat: exactly the stored pictures, restamped from zero.
    auto streams = test::demux(clip.url);
    ASSERT_EQ(streams.size(), 2u);
    // The order of the tracks in the file is not assumed; the stream flagged as video decides
    // which is which.
    const auto& video = streams[0].isVideo ? streams[0] : streams[1];
    const auto& sound = streams[0].isVideo ? streams[1] : streams[0];
    EXPECT_EQ(video.timeBaseNum, 1);
    EXPECT_EQ(video.timeBaseDen, t);
    ASSERT_EQ(int64_t(video.pts.size()), frames);
    for (int64_t i = 0; i < frames; ++i) {
        EXPECT_EQ(video.pts[i], i * d);
        auto stored = fx.frames.frame(45 + i);
        // Comparing packet bytes shows that the pictures were copied, not encoded again.
        EXPECT_EQ(video.data[i], *stored.data) << "frame " << i;
    }
    EXPECT_EQ(sound.codecName, "pcm_s32le");
    EXPECT_EQ(sound.sampleRate, 48000);
    EXPECT_EQ(sound.channels, 2);
    int64_t soundBytes = 0;
    for (auto b : sound.byteSizes) soundBytes += b;
    // Each edge of the sound is rounded on its own, so rounding errors do not add up over the
    // frames. At 1001/60000 the start is 45 × 1001 × 48000 / 60000 = 36036.
    const int64_t soundStart = divideRoundingHalfAway(__int128(45) * d * 48000, t);
    // The end edge is frame 135, one past the inclusive out point. At 1001/60000 that is 108108,
    // leaving 72072 sample frames.
    const int64_t soundEnd = divideRoundingHalfAway(__int128(135) * d * 48000, t);
    // One sample frame is 2 channels × 4 bytes = 8 bytes.
    EXPECT_EQ(soundBytes, (soundEnd - soundStart) * 8);
    EXPECT_EQ(sound.pts.front(), 0);

    // The sidecar describes the clip; the thumbnail is there.
    EXPECT_EQ(replayClipFromJson(Json::readFile(ClipFiles::sidecarURL(clip.url))).id, clip.id);
    ASSERT_TRUE(clip.thumbnailURL);
    EXPECT_EQ(*clip.thumbnailURL, folder.path() / "Clips" / ".thumbnails" / "Goal.jpg");
    EXPECT_TRUE(std::filesystem::exists(*clip.thumbnailURL));

    // Progress and log lines.
    std::vector<std::pair<double, std::string>> seen;
    for (const auto& p : h.reports()) {
        EXPECT_EQ(p.requestID, clip.id);
        seen.emplace_back(p.fraction, p.phase);
    }
    // Copying reports after every 30 frames here. The third would be 90 / 90 but reads 0.9, which
    // leaves room for the thumbnail at 0.95 and the end at 1. The doubles are compared exactly.
    EXPECT_EQ(seen, (std::vector<std::pair<double, std::string>>{
                        {30.0 / 90, "copying"}, {60.0 / 90, "copying"}, {0.9, "copying"}, {0.95, "thumbnail"}, {1, "done"}}));
    EXPECT_TRUE(log.contains("Export 'Goal': frames 45...134 (" + TimeFormatter::hmsTenths(90.0 * d / t) + ")"));
    EXPECT_TRUE(log.contains("Clip saved: Goal.mov (90 frames, " + TimeFormatter::bytes(clip.byteSize) + ")"));
    EXPECT_TRUE(log.contains("finishing: 90 frames written"));

    // The peer reads the same: frame count, times and durations.
    if (!test::havePeer("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    auto probe = test::ffprobe(clip.url);
    ASSERT_FALSE(probe.is_discarded());
    int64_t videoPackets = 0, expectPts = 0;
    for (const auto& s : probe["streams"]) {
        if (s["codec_type"] == "video") {
            EXPECT_EQ(s["codec_name"], "prores");
            EXPECT_EQ(s["time_base"], fmt::format("1/{}", t));
            EXPECT_EQ(s["r_frame_rate"], fmt::format("{}/{}", t, d));
            EXPECT_EQ(s["avg_frame_rate"], fmt::format("{}/{}", t, d));
            EXPECT_EQ(s["nb_frames"], std::to_string(frames));
            EXPECT_EQ(s["duration_ts"], frames * d);
            EXPECT_EQ(s["start_pts"], 0);
        } else {
            EXPECT_EQ(s["codec_type"], "audio");
            EXPECT_EQ(s["codec_name"], "pcm_s32le");
            // The sound track counts time in samples, so its duration is the number of sample
            // frames, not bytes.
            EXPECT_EQ(s["duration_ts"], soundEnd - soundStart);
            EXPECT_EQ(s["start_pts"], 0);
        }
    }
    for (const auto& p : probe["packets"]) {
        // Packets of both tracks share one list; skipping the sound keeps expectPts stepping by
        // one frame per video packet.
        if (p["codec_type"] != "video") continue;
        EXPECT_EQ(p["pts"], expectPts);
        EXPECT_EQ(p["duration"], d);
        expectPts += d;
        ++videoPackets;
    }
    EXPECT_EQ(videoPackets, frames);
}

// Test names may hold only letters, digits and underscores, so 59.94 is written At5994.
INSTANTIATE_TEST_SUITE_P(Rates, ClipExportOutput,
                         testing::Values(RateCase{FrameRate(1001, 60000), 801}, RateCase{FrameRate(1001, 30000), 1602}),
                         [](const auto& info) { return info.param.rate.timescale == 60000 ? "At5994" : "At2997"; });

TEST(ClipExporter, ARangeWithoutSoundGivesOneVideoTrackAndEqualNamesGetNumbers) {
    test::TemporaryFolder folder;
    test::FixtureSeries fx(folder.path(), FrameRate(1001, 30000), {{0, 29}});
    Harness h(folder.path() / "Clips");
    h.source->publish(fx.index());
    // The result is a temporary that ends with this statement, so the clip is copied rather than
    // bound by reference.
    const ReplayClip first = clipOf(h.run(request(fx.series, 0, 9, "Save"), fx.series));
    const ReplayClip second = clipOf(h.run(request(fx.series, 10, 19, "Save"), fx.series));
    EXPECT_EQ(first.url.filename(), "Save.mov");
    EXPECT_EQ(second.url.filename(), "Save 2.mov");
    // Only the file name gets the number; the clip keeps the name the user asked for. Sidecar and
    // thumbnail follow the numbered file, which keeps the two clips' files apart.
    EXPECT_EQ(first.name, second.name);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "Clips" / "Save 2.ombrelclip.json"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "Clips" / ".thumbnails" / "Save 2.jpg"));
    auto streams = test::demux(second.url);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_TRUE(streams[0].isVideo);
    EXPECT_EQ(streams[0].pts.size(), 10u);
}

TEST(ClipExporter, WaitsForAWritingSegmentThenGivesUpAndReleasesEverySegment) {
    test::TemporaryFolder folder;
    test::FixtureSeries fx(folder.path(), FrameRate(1, 25), {{0, 29}, {30, 59}});
    auto index = fx.index();
    // The out point 50 lies in this segment, and nothing in the test completes it, so the export
    // polls until its deadline.
    index.segments[1].state = State::writing;
    Harness h(folder.path() / "Clips");
    h.source->publish(index);
    h.source->seconds = 2;
    int waits = 0;
    h.clock.onWait = [&](int64_t) { ++waits; };
    test::LogCapture log;

    auto result = h.run(request(fx.series, 10, 50), fx.series);
    EXPECT_EQ(errorOf(result).kind(), ClipExportError::Kind::segmentsNotReady);
    EXPECT_EQ(errorOf(result).message(), "The segment covering the out point did not finish in time.");
    // 2 × 2 s + 5 s of 0.25 s polls: the 37th wait ends past the deadline (9 s is not yet
    // later than it), and its poll reports once more before failing.
    EXPECT_EQ(waits, 37);
    auto reports = h.reports();
    // Each of the 37 waits follows a report, and the last poll adds one more.
    EXPECT_EQ(reports.size(), 38u);
    for (const auto& p : reports) EXPECT_EQ(p, (ClipExportProgress{p.requestID, 0, "waiting for segment"}));
    const std::unordered_set<Uuid> both{fx.segments[0].id, fx.segments[1].id};
    // Both segments are protected in a single call, although one is still being written, and the
    // timeout releases the same set.
    EXPECT_EQ(h.source->protectCalls(), std::vector<std::unordered_set<Uuid>>{both});
    EXPECT_EQ(h.source->unprotectCalls(), std::vector<std::unordered_set<Uuid>>{both});
    EXPECT_TRUE(log.contains("Clip export 'Goal' failed: The segment covering the out point did not finish in time."));
    EXPECT_TRUE(folderEntries(folder.path() / "Clips").empty());
}

TEST(ClipExporter, ProtectsOnlyNewSegmentsWhileWaitingAndCopiesOnceComplete) {
    test::TemporaryFolder folder;
    test::FixtureSeries fx(folder.path(), FrameRate(1001, 60000), {{0, 29}, {30, 59}, {60, 89}});
    auto early = fx.index();
    // The exporter first sees an index that ends at frame 45, with the third segment not listed at
    // all. It has to wait for segments it does not know yet.
    early.segments.pop_back();
    early.segments[1].state = State::writing;
    early.segments[1].lastFrame = 45;
    Harness h(folder.path() / "Clips");
    h.source->publish(early);
    h.clock.onWait = [&](int64_t) {
        static int calls = 0;
        // The complete index arrives during the third wait, so reports 0 to 2 are waits and report
        // 3 is the first from copying.
        if (++calls == 3) h.source->publish(fx.index());
    };
    auto result = h.run(request(fx.series, 0, 89), fx.series);
    const auto& clip = clipOf(result);
    EXPECT_EQ(clip.outFrame, 89);
    auto protects = h.source->protectCalls();
    ASSERT_EQ(protects.size(), 2u);
    EXPECT_EQ(protects[0], (std::unordered_set<Uuid>{fx.segments[0].id, fx.segments[1].id}));
    // Segments protected earlier are not protected again, or the calls would no longer balance
    // with the single release at the end.
    EXPECT_EQ(protects[1], std::unordered_set<Uuid>{fx.segments[2].id});
    EXPECT_EQ(h.source->unprotectCalls(),
              (std::vector<std::unordered_set<Uuid>>{{fx.segments[0].id, fx.segments[1].id, fx.segments[2].id}}));
    auto reports = h.reports();
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports[0].phase, "waiting for segment");
    EXPECT_EQ(reports[2].phase, "waiting for segment");
    EXPECT_EQ(reports[3].phase, "copying");
}

TEST(ClipExporter, ClampsToTheOldestHeldFrame) {
    test::TemporaryFolder folder;
    test::FixtureSeries fx(folder.path(), FrameRate(1001, 30000), {{40, 59}, {60, 79}});
    Harness h(folder.path() / "Clips");
    h.source->publish(fx.index());
    const ReplayClip clip = clipOf(h.run(request(fx.series, 10, 64), fx.series));
    // Frames 10 to 39 are no longer held, so the in point moves to 40 and the start date moves
    // with it. The clip has 64 - 40 + 1 = 25 pictures.
    EXPECT_EQ(clip.inFrame, 40);
    EXPECT_EQ(clip.outFrame, 64);
    EXPECT_EQ(clip.startDate, fx.series.date(40));
    EXPECT_EQ(test::demux(clip.url)[0].pts.size(), 25u);
}

TEST(ClipExporter, RefusesWhatItCannotExportAndLeavesNoFile) {
    test::TemporaryFolder folder;
    test::FixtureSeries fx(folder.path(), FrameRate(1, 25), {{100, 149}});
    auto failedOnly = fx.index();
    failedOnly.segments[0].state = State::failed;
    // The same segments under a different series id: the frame numbers match, but the export must
    // still refuse them.
    auto otherSeries = fx.index();
    otherSeries.series.id = Uuid::random();
    struct Case {
        const char* what;
        std::optional<SegmentIndex> index;
        int64_t in, out;
        ClipExportError::Kind kind;
        bool protects;
    } cases[] = {
        {"range entirely gone", fx.index(), 0, 99, ClipExportError::Kind::noSegments, false},
        {"no index yet", std::nullopt, 100, 110, ClipExportError::Kind::noSegments, false},
        {"index of another series", otherSeries, 100, 110, ClipExportError::Kind::noSegments, false},
        {"only a failed segment", failedOnly, 100, 110, ClipExportError::Kind::noSegments, false},
        {"out before in", fx.index(), 120, 110, ClipExportError::Kind::invalidRange, false},
    };
    for (const auto& c : cases) {
        // A new harness for each case starts with an empty call list, so an earlier case cannot
        // hide or cause a protect call.
        Harness h(folder.path() / "Clips");
        h.source->publish(c.index);
        test::LogCapture log;
        auto result = h.run(request(fx.series, c.in, c.out), fx.series);
        EXPECT_EQ(errorOf(result).kind(), c.kind) << c.what;
        // These requests are refused before anything is protected, so there is nothing to release
        // either.
        EXPECT_TRUE(h.source->protectCalls().empty()) << c.what;
        EXPECT_TRUE(folderEntries(folder.path() / "Clips").empty()) << c.what;
        EXPECT_TRUE(log.contains("Clip export 'Goal' failed: " + errorOf(result).message())) << c.what;
    }
    Harness h(folder.path() / "Clips");
    h.source->publish(fx.index());
    EXPECT_EQ(errorOf(h.run(request(fx.series, 0, 99), fx.series)).message(),
              "The requested range is no longer in the buffer.");
}

TEST(ClipExporter, AHoleInTheRangeFailsTheExportInsteadOfSavingItSilently) {
    test::TemporaryFolder folder;
    test::FixtureSeries fx(folder.path(), FrameRate(1001, 60000), {{0, 29}, {30, 59}, {60, 89}});
    test::MovieFixtureOptions soundOnly;
    soundOnly.frames = 0;
    soundOnly.audio = test::MovieFixtureOptions::Audio::pcm;
    soundOnly.audioSeconds = 0.5;
    // The middle segment's movie is replaced by one with sound but no pictures, while the index
    // still lists frames 30 to 59 as complete. The gap shows up only when the file is read.
    std::filesystem::remove(fx.segments[1].url);
    test::writeMovieFixture(fx.segments[1].url, soundOnly);
    Harness h(folder.path() / "Clips");
    h.source->publish(fx.index());
    auto result = h.run(request(fx.series, 0, 89), fx.series);
    EXPECT_EQ(errorOf(result).message(), "Export failed: 30 frames missing");
    EXPECT_TRUE(folderEntries(folder.path() / "Clips").empty());
    // Failing halfway through copying still releases the segments, once.
    EXPECT_EQ(h.source->unprotectCalls().size(), 1u);
}

// An out point inside frames the device dropped (the segment lists them as missing) is no hole
// in the clip: it is saved with the pictures the recording has.
TEST(ClipExporter, AnOutPointInsideFramesTheRecordingNeverHadSavesTheClip) {
    test::TemporaryFolder folder;
    test::FixtureSeries fx(folder.path(), FrameRate(1, 25), {});
    // The movie covers 0 to 99 without pictures for 50 to 59. Listing the same frames in
    // missingFrames below is what tells this gap from a hole: of 40 to 55, only 40 to 49 can be
    // copied.
    RecordingSegment gapped = test::writeSegment(folder.path(), 1, 0, 99, fx.frames, fx.format, std::nullopt,
                                                 fx.series.id, {50, 51, 52, 53, 54, 55, 56, 57, 58, 59});
    gapped.missingFrames = {FrameRange{50, 59}};
    fx.segments = {gapped};
    Harness h(folder.path() / "Clips");
    h.source->publish(fx.index());
    const ClipExportResult result = h.run(request(fx.series, 40, 55), fx.series);
    const ReplayClip& clip = clipOf(result);
    EXPECT_EQ(clip.inFrame, 40);
    // The clip keeps the requested out point, even though the recording has no picture for frame
    // 55.
    EXPECT_EQ(clip.outFrame, 55);
    EXPECT_TRUE(std::filesystem::exists(clip.url));
}

TEST(ClipExporter, ASidecarThatCannotBeWrittenFailsTheExportButKeepsMovieAndThumbnail) {
    test::TemporaryFolder folder;
    test::FixtureSeries fx(folder.path(), FrameRate(1, 25), {{0, 49}});
    const auto clips = folder.path() / "Clips";
    std::filesystem::create_directories(clips / "Goal.ombrelclip.json");  // a folder in the sidecar's place
    Harness h(clips);
    h.source->publish(fx.index());
    auto result = h.run(request(fx.series, 0, 49), fx.series);
    EXPECT_EQ(errorOf(result).kind(), ClipExportError::Kind::fileSystem);
    // The movie and thumbnail are already in place when the sidecar fails, and they stay, unlike
    // the output of an export that fails while copying.
    EXPECT_TRUE(std::filesystem::exists(clips / "Goal.mov"));
    EXPECT_TRUE(std::filesystem::exists(clips / ".thumbnails" / "Goal.jpg"));
    EXPECT_EQ(h.source->unprotectCalls().size(), 1u);
}

TEST(ClipExporter, AFolderChangeDuringAnExportAppliesToTheNextOne) {
    test::TemporaryFolder folder;
    test::FixtureSeries fx(folder.path(), FrameRate(1, 25), {{0, 29}, {30, 59}});
    auto writing = fx.index();
    writing.segments[1].state = State::writing;
    Harness h(folder.path() / "A");
    h.source->publish(writing);
    // Runs while the first export waits for the second segment. The folder is switched and the
    // finished index published together, so that export then completes with the folder it started
    // with.
    h.clock.onWait = [&](int64_t) {
        h.exporter->setClipDirectory(folder.path() / "B");
        h.source->publish(fx.index());
    };
    EXPECT_EQ(clipOf(h.run(request(fx.series, 0, 59), fx.series)).url, folder.path() / "A" / "Goal.mov");
    // The index is complete by now, so this export does not wait. Folder B has no Goal.mov yet, so
    // the name needs no number.
    EXPECT_EQ(clipOf(h.run(request(fx.series, 0, 59), fx.series)).url, folder.path() / "B" / "Goal.mov");
}

/// The frame a thumbnail shows, from its mid-grey level (fixture frame n has luma 16 + 8 × (n mod 25)).
int thumbnailFrameMod25(const std::filesystem::path& jpeg, int* width = nullptr, int* height = nullptr) {
    auto picture = StillImage::decode(jpeg, 1000);
    // No expected frame is negative, so a thumbnail that cannot be decoded fails the comparison.
    if (!picture) return -1;
    if (width) *width = picture->width();
    if (height) *height = picture->height();
    // Points at the middle pixel, with 4 bytes per pixel; the rows are stepped by stride, which
    // may be wider than the picture.
    const uint8_t* p = picture->data(0) + picture->stride(0) * (picture->height() / 2) + 4 * (picture->width() / 2);
    // BGRA grey back to video-range luma (full-range JPEG).
    double luma = 16 + p[1] * 219.0 / 255.0;
    // Frames differ by 8 luma steps, so small JPEG errors round away. Frame 10 has luma 96, or
    // grey 93, which comes back as 9.98 and rounds to 10.
    return int(std::lround((luma - 16) / 8));
}

TEST(ClipThumbnail, TakesThePictureAtOneSecondOrHalfwayAndFitsIt) {
    test::TemporaryFolder folder;
    // The fixtures run at 25 frames a second, so 0.4 s is frame 10. Pictures are fitted into 480 ×
    // 270 with their shape kept: 720 × 576 becomes 720 × 270 / 576 = 337.5, rounded to 338. Small
    // ones are not enlarged.
    struct Case {
        int frames, width, height;
        int expectFrameMod25, expectWidth, expectHeight;
    } cases[] = {
        {50, 64, 36, 25 % 25, 64, 36},    // 2 s: at 1 s
        {20, 64, 36, 10, 64, 36},         // 0.8 s: at 0.4 s
        {30, 1920, 1080, 15, 480, 270},   // 1.2 s: at 0.6 s, fitted
        {30, 720, 576, 15, 338, 270},     // taller than 16:9
    };
    int n = 0;
    for (const auto& c : cases) {
        test::MovieFixtureOptions options;
        options.frames = c.frames;
        options.width = c.width;
        options.height = c.height;
        // Each movie gets its own number, because the thumbnail is named after the movie and equal
        // names would share one file.
        auto movie = folder.path() / fmt::format("movie {}.mov", ++n);
        test::writeMovieFixture(movie, options);
        auto thumbnail = ClipExporter::makeThumbnail(movie, folder.path());
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(*thumbnail, folder.path() / ".thumbnails" / fmt::format("movie {}.jpg", n));
        int w = 0, h = 0;
        EXPECT_EQ(thumbnailFrameMod25(*thumbnail, &w, &h), c.expectFrameMod25) << c.frames;
        EXPECT_EQ(w, c.expectWidth);
        EXPECT_EQ(h, c.expectHeight);
    }
    // A movie that cannot be opened gives an empty result, not an exception.
    EXPECT_FALSE(ClipExporter::makeThumbnail(folder.path() / "missing.mov", folder.path()));
}

}  // namespace
}  // namespace velmorant
