#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/Json.h"
#include "recording/SegmentIndex.h"
#include "recording/SegmentWriter.h"
#include "recording/support/EncodedMedia.h"
#include "recording/support/SampleSeries.h"
#include "support/MovieFixture.h"
#include "support/TestSupport.h"

using namespace velmorant;
using velmorant::test::LogCapture;
using velmorant::test::TemporaryFolder;

namespace {

using State = RecordingSegment::State;

const FrameRate ntsc60{1001, 60000};

RecordingSeries makeSeries() { return test::sampleSeries(ntsc60); }

RecordingSegment makeSegment(const RecordingSeries& series, int64_t index, int64_t first, int64_t last, State state,
                             const std::filesystem::path& folder = "/recordings/Session 2025-03-01 18.30.05") {
    RecordingSegment s = test::sampleSegment(series, folder, index, first, last);
    s.byteSize = state == State::writing ? 0 : 1000 * index;
    s.state = state;
    return s;
}

std::vector<int64_t> indexes(const std::vector<RecordingSegment>& segments) {
    std::vector<int64_t> out;
    for (const auto& s : segments) out.push_back(s.index);
    return out;
}

}  // namespace

TEST(SegmentIndex, NextIndexFollowsTheLargestNumber) {
    auto series = makeSeries();
    SegmentIndex index(series);
    EXPECT_EQ(index.nextIndex(), 1);
    for (int64_t n : {1, 5, 2}) index.upsert(makeSegment(series, n, n * 100, n * 100 + 99, State::complete));
    EXPECT_EQ(index.nextIndex(), 6);
}

TEST(SegmentIndex, UpsertKeepsFrameOrderAndReplacesInPlace) {
    auto series = makeSeries();
    SegmentIndex index(series);
    auto a = makeSegment(series, 1, 0, 239, State::complete);
    auto b = makeSegment(series, 2, 240, 479, State::complete);
    auto c = makeSegment(series, 3, 480, 479, State::writing);
    index.upsert(c);
    index.upsert(a);
    index.upsert(b);
    EXPECT_EQ(indexes(index.segments), (std::vector<int64_t>{1, 2, 3}));

    auto sameStart = makeSegment(series, 4, 240, 300, State::complete);
    index.upsert(sameStart);  // after the segment with the equal first frame
    EXPECT_EQ(indexes(index.segments), (std::vector<int64_t>{1, 2, 4, 3}));

    auto grown = c;
    grown.lastFrame = 500;
    grown.firstFrame = 0;  // even a changed first frame keeps the position of its id
    index.upsert(grown);
    EXPECT_EQ(indexes(index.segments), (std::vector<int64_t>{1, 2, 4, 3}));
    EXPECT_EQ(index.segments[3], grown);
}

TEST(SegmentIndex, FrameQueries) {
    auto series = makeSeries();
    SegmentIndex index(series, {makeSegment(series, 1, 0, 239, State::complete),
                                makeSegment(series, 2, 240, 479, State::failed),
                                makeSegment(series, 3, 600, 700, State::writing),
                                makeSegment(series, 4, 900, 899, State::writing)});  // just started: empty
    struct Case { int64_t frame; std::optional<int64_t> segment; };
    for (auto c : {Case{0, 1}, Case{239, 1}, Case{240, 2}, Case{300, 2}, Case{480, {}}, Case{599, {}}, Case{650, 3},
                   Case{700, 3}, Case{899, {}}, Case{900, {}}, Case{5000, {}}, Case{-1, {}}}) {
        const RecordingSegment* found = index.segment(c.frame);
        EXPECT_EQ(found ? std::optional<int64_t>(found->index) : std::nullopt, c.segment) << c.frame;
    }
    EXPECT_EQ(indexes(index.segmentsOverlapping(239, 600)), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(indexes(index.segmentsOverlapping(480, 599)), (std::vector<int64_t>{}));
    EXPECT_EQ(indexes(index.segmentsOverlapping(701, 2000)), (std::vector<int64_t>{}));
}

TEST(SegmentIndex, OldestAndNewestSkipFailedAndEmptySegments) {
    auto series = makeSeries();
    SegmentIndex index(series, {makeSegment(series, 1, 0, 239, State::complete),
                                makeSegment(series, 2, 240, 479, State::failed),
                                makeSegment(series, 3, 480, 500, State::writing),
                                makeSegment(series, 4, 501, 500, State::writing)});
    EXPECT_EQ(index.oldestFrame(), 0);
    EXPECT_EQ(index.newestFrame(), 500);

    SegmentIndex onlyFailed(series, {makeSegment(series, 2, 240, 479, State::failed)});
    EXPECT_FALSE(onlyFailed.oldestFrame());
    EXPECT_FALSE(onlyFailed.newestFrame());
    EXPECT_FALSE(SegmentIndex(series).oldestFrame());
}

TEST(SegmentIndex, ExpireRemovesOnlyUnprotectedFinishedSegmentsBelowTheCutoff) {
    auto series = makeSeries();
    auto first = makeSegment(series, 1, 0, 239, State::complete);
    auto second = makeSegment(series, 2, 240, 479, State::complete);
    auto open = makeSegment(series, 3, 480, 479, State::writing);  // never a victim, even empty
    SegmentIndex index(series, {first, second, open});
    auto removed = index.expire(480, {first.id});
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], second);
    EXPECT_EQ(indexes(index.segments), (std::vector<int64_t>{1, 3}));

    SegmentIndex withFailed(series, {first, makeSegment(series, 2, 240, 479, State::failed), open});
    EXPECT_EQ(indexes(withFailed.expire(10'000, {})), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(indexes(withFailed.segments), (std::vector<int64_t>{3}));
}

TEST(SegmentIndex, FileIsSortedWholeSecondsAndReplacedThroughATemporary) {
    TemporaryFolder folder;
    auto series = makeSeries();
    series.startDate += std::chrono::milliseconds(250);
    auto first = makeSegment(series, 1, 0, 239, State::complete, folder.path());
    first.startDate += std::chrono::milliseconds(700);
    auto open = makeSegment(series, 2, 240, 239, State::writing, folder.path());
    open.audio.reset();
    SegmentIndex index(series, {first, open});
    index.write(folder.path());

    EXPECT_TRUE(std::filesystem::exists(folder.path() / "index.json"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "index.json.tmp"));
    std::ifstream in(folder.path() / "index.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_LT(text.find("\"segments\""), text.find("\"series\""));
    // The text's own key order (an ordered reader keeps it).
    auto parsed = nlohmann::ordered_json::parse(text);
    auto keysOf = [](const nlohmann::ordered_json& object) {
        std::vector<std::string> keys;
        for (const auto& item : object.items()) keys.push_back(item.key());
        return keys;
    };
    EXPECT_EQ(keysOf(parsed), (std::vector<std::string>{"segments", "series"}));
    EXPECT_EQ(keysOf(parsed["segments"][0]),
              (std::vector<std::string>{"audio", "byteSize", "firstFrame", "format", "id", "index", "lastFrame", "seriesID",
                                        "startDate", "state", "url"}));
    EXPECT_EQ(keysOf(parsed["segments"][0]["format"]),
              (std::vector<std::string>{"colorspace", "frameRate", "height", "pixelFormat", "scanMode", "width"}));
    EXPECT_EQ(keysOf(parsed["series"]), (std::vector<std::string>{"audio", "codec", "deviceName", "format", "id",
                                                                  "inputName", "startDate"}));
    EXPECT_FALSE(parsed["segments"][1].contains("audio"));
    EXPECT_EQ(parsed["series"]["startDate"], "2025-03-01T18:30:05Z");
    EXPECT_EQ(parsed["segments"][0]["startDate"], "2025-03-01T18:30:05Z");
    EXPECT_EQ(text.substr(0, 18), "{\n  \"segments\": [\n");

    auto back = SegmentIndex::read(folder.path());
    auto expected = index;
    expected.series.startDate = Json::truncatedToSeconds(series.startDate);
    expected.segments[0].startDate = Json::truncatedToSeconds(first.startDate);
    EXPECT_EQ(back, expected);

    // A second write replaces the file; a failed write leaves the previous one.
    index.upsert(makeSegment(series, 3, 480, 700, State::complete, folder.path()));
    index.write(folder.path());
    EXPECT_EQ(SegmentIndex::read(folder.path()).segments.size(), 3u);
    EXPECT_THROW(index.write(folder.path() / "missing"), std::filesystem::filesystem_error);
    std::filesystem::create_directory(folder.path() / "index.json.tmp");  // the temporary cannot be made
    EXPECT_THROW(SegmentIndex(series).write(folder.path()), std::filesystem::filesystem_error);
    EXPECT_EQ(SegmentIndex::read(folder.path()).segments.size(), 3u);
}

TEST(SegmentIndex, OneMalformedEntryFailsTheWholeDecode) {
    auto series = makeSeries();
    SegmentIndex index(series, {makeSegment(series, 1, 0, 239, State::complete),
                                makeSegment(series, 2, 240, 479, State::complete)});
    auto good = toJson(index);
    EXPECT_EQ(segmentIndexFromJson(good), index);

    struct Case { const char* what; std::function<void(nlohmann::json&)> spoil; };
    for (const auto& c : std::vector<Case>{
             {"state", [](auto& j) { j["segments"][1]["state"] = "Complete"; }},
             {"fractional date", [](auto& j) { j["segments"][1]["startDate"] = "2025-03-01T18:30:05.5Z"; }},
             {"missing key", [](auto& j) { j["segments"][0].erase("lastFrame"); }},
             {"url", [](auto& j) { j["segments"][0]["url"] = "segment_000001.mov"; }},
             {"segments not a list", [](auto& j) { j["segments"] = nlohmann::json::object(); }},
             {"no series", [](auto& j) { j.erase("series"); }},
             {"not an object", [](auto& j) { j = nlohmann::json::array(); }},
         }) {
        auto bad = good;
        c.spoil(bad);
        EXPECT_THROW(segmentIndexFromJson(bad), JsonDecodeError) << c.what;
    }

    // Frame numbers off the series timeline are refused, naming the entry, before a session could
    // claim trillions of frames; the frame just before the first (an empty segment) and ten
    // years of frames are fine.
    struct Frames { int64_t first, last; const char* error; };
    for (const auto& c : std::vector<Frames>{
             {240, 239, nullptr},
             {240, 240 + int64_t(315'360'000) * 60, nullptr},
             {-1, 239, "\"segments\"[1] (segment 2): \"firstFrame\": -1 is negative"},
             {480, 239, "\"segments\"[1] (segment 2): \"lastFrame\": 239 lies before \"firstFrame\" 480"},
             {240, INT64_MAX, "\"segments\"[1] (segment 2): \"lastFrame\": 9223372036854775807 lies beyond any recording"},
             {INT64_MAX / 2, INT64_MAX / 2, "\"segments\"[1] (segment 2): \"firstFrame\": 4611686018427387903 lies beyond any recording"},
         }) {
        auto json = good;
        json["segments"][1]["firstFrame"] = c.first;
        json["segments"][1]["lastFrame"] = c.last;
        try {
            segmentIndexFromJson(json);
            EXPECT_FALSE(c.error) << c.first << "…" << c.last << " was taken";
        } catch (const JsonDecodeError& e) {
            EXPECT_EQ(std::string(e.what()), c.error ? c.error : "(taken)");
        }
    }

    // Entries out of frame order are put back in order, so that the lookups stay right.
    auto shuffled = good;
    std::swap(shuffled["segments"][0], shuffled["segments"][1]);
    EXPECT_EQ(segmentIndexFromJson(shuffled), index);
}

namespace {

struct ReconcileFixture {
    TemporaryFolder folder;
    RecordingSeries series = makeSeries();
    std::filesystem::path moved = folder.path() / "Moved Session";
    ReconcileFixture() { std::filesystem::create_directory(moved); }

    void touch(const std::string& name, size_t bytes = 10) {
        std::ofstream(moved / name) << std::string(bytes, 'x');
    }
};

}  // namespace

TEST(SegmentIndex, ReconcileReRootsMovedFoldersAndDropsMissingFiles) {
    ReconcileFixture f;
    auto old = std::filesystem::path("/elsewhere/Session 2025-03-01 18.30.05");
    SegmentIndex index(f.series, {makeSegment(f.series, 1, 0, 239, State::complete, old),
                                  makeSegment(f.series, 2, 240, 479, State::complete, old),
                                  makeSegment(f.series, 3, 480, 719, State::failed, old)});
    f.touch("segment_000001.mov", 1000);  // as long as recorded
    f.touch("segment_000003.mov");
    LogCapture log;
    auto expected = index;
    index.reconcileWithDisk(f.moved, [](auto&, auto) -> std::optional<SegmentIndex::PictureRuns> {
        ADD_FAILURE() << "finished segments are not counted";
        return std::nullopt;
    });
    ASSERT_EQ(indexes(index.segments), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(index.segments[0].url, f.moved / "segment_000001.mov");
    EXPECT_EQ(index.segments[1].url, f.moved / "segment_000003.mov");
    expected.segments[0].url = index.segments[0].url;
    EXPECT_EQ(index.segments[0], expected.segments[0]);  // nothing else changes
    EXPECT_EQ(index.segments[1], [&] {
        auto failed = expected.segments[2];  // a failed one is kept as it is, whatever its size
        failed.url = index.segments[1].url;
        return failed;
    }());
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Segment 2 is missing from the drive: left out of the recording"});
}

TEST(SegmentIndex, ReconcileFinishesReadableWritingSegmentsAndLeavesUnreadableOnesOnTheDrive) {
    ReconcileFixture f;
    SegmentIndex index(f.series, {makeSegment(f.series, 1, 0, 239, State::complete, f.moved),
                                  makeSegment(f.series, 2, 240, 300, State::writing, f.moved),
                                  makeSegment(f.series, 3, 480, 479, State::writing, f.moved)});
    f.touch("segment_000001.mov", 1000);
    f.touch("segment_000002.mov", 4321);
    f.touch("segment_000003.mov");
    LogCapture log;
    std::vector<std::string> asked;
    index.reconcileWithDisk(f.moved, [&](const std::filesystem::path& file,
                                         FrameRate rate) -> std::optional<SegmentIndex::PictureRuns> {
        asked.push_back(file.filename().string());
        EXPECT_EQ(rate, ntsc60);
        // 4.004 s of pictures from frame 240, and one the file holds before the segment's start.
        if (file.filename() == "segment_000002.mov") return SegmentIndex::PictureRuns{{200, 200}, {240, 479}};
        return std::nullopt;
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"segment_000002.mov", "segment_000003.mov"}));
    ASSERT_EQ(indexes(index.segments), (std::vector<int64_t>{1, 2}));
    const auto& recovered = index.segments[1];
    EXPECT_EQ(recovered.state, State::complete);
    EXPECT_EQ(recovered.firstFrame, 240);
    EXPECT_EQ(recovered.lastFrame, 479);  // 240 frames
    EXPECT_EQ(recovered.byteSize, 4321);
    EXPECT_TRUE(log.contains("Segment 2 was never marked finished but reads: kept, frames 240\u2013479"));
    EXPECT_TRUE(log.contains(
        "Segment 3 was never finished and cannot be read: left on the drive, out of the recording"));
    EXPECT_TRUE(std::filesystem::exists(f.moved / "segment_000003.mov"));
    for (const auto& e : log.entries()) {
        EXPECT_EQ(e.level, LogLevel::notice);
        EXPECT_EQ(e.category, LogCategory::storage);
    }
}

TEST(SegmentIndex, ReconcileDropsEntriesThatNameNoSegmentFile) {
    ReconcileFixture f;
    std::filesystem::create_directory(f.moved / "segment_000009.mov");  // a folder, not a movie
    f.touch("segment_000001.mov", 1000);
    f.touch("notes.txt");
    auto withUrl = [&](int64_t n, std::filesystem::path url) {
        auto s = makeSegment(f.series, n, n * 100, n * 100 + 99, State::complete);
        s.url = std::move(url);
        return s;
    };
    SegmentIndex index(f.series, {withUrl(1, "/old/segment_000001.mov"), withUrl(2, "/old/Session/.."),
                                  withUrl(3, "/old/Session/."), withUrl(4, "/old/"), withUrl(5, "/old/notes.txt"),
                                  withUrl(6, "/old/segment_1.mov"), withUrl(9, "/old/segment_000009.mov")});
    LogCapture log;
    int counted = 0;
    index.reconcileWithDisk(f.moved, [&](auto&, auto) -> std::optional<SegmentIndex::PictureRuns> {
        ++counted;
        return SegmentIndex::PictureRuns{{0, 0}};
    });
    EXPECT_EQ(indexes(index.segments), (std::vector<int64_t>{1}));
    EXPECT_EQ(counted, 0);
    EXPECT_TRUE(log.contains("Segment 2 does not name a segment file (\"..\"): left out of the recording"));
    EXPECT_TRUE(log.contains("Segment 4 does not name a segment file (\"\"): left out of the recording"));
    EXPECT_TRUE(log.contains("Segment 5 does not name a segment file (\"notes.txt\"): left out of the recording"));
    EXPECT_TRUE(log.contains("Segment 9 is missing from the drive: left out of the recording"));  // a folder
    EXPECT_EQ(log.messages().size(), 6u);
    EXPECT_TRUE(std::filesystem::exists(f.moved / "notes.txt"));
}

TEST(SegmentIndex, ReconcileCountsARealUnfinishedSegment) {
    // A session ended by a crash: the file of the open segment holds its complete fragments.
    ReconcileFixture f;
    test::ProResFrames frames(ntsc60);
    auto open = makeSegment(f.series, 1, 240, 239, State::writing, "/elsewhere");
    {
        SegmentWriter writer(f.moved / "segment_000001.mov", ntsc60, frames.format(), std::nullopt);
        ASSERT_TRUE(writer.start(240));
        for (int64_t frame = 240; frame < 600; ++frame) ASSERT_TRUE(writer.append(frames.frame(frame), frame));
        // Destroyed unfinished: frames 240–479 are in two complete fragments, the rest is lost.
    }
    SegmentIndex index(f.series, {open});
    index.reconcileWithDisk(f.moved);
    ASSERT_EQ(index.segments.size(), 1u);
    EXPECT_EQ(index.segments[0].state, State::complete);
    EXPECT_EQ(index.segments[0].lastFrame, 479);
    EXPECT_EQ(index.segments[0].byteSize, int64_t(std::filesystem::file_size(f.moved / "segment_000001.mov")));
}

// A finished segment cut short or emptied on the drive (a copy that stopped, a damaged disk):
// counted again as an unfinished one is, so the index claims only what reads back.
TEST(SegmentIndex, ReconcileCountsAgainACompleteSegmentShorterThanRecorded) {
    ReconcileFixture f;
    test::ProResFrames frames(ntsc60);
    std::vector<RecordingSegment> segments;
    for (int64_t n = 1; n <= 3; ++n) {
        auto segment = makeSegment(f.series, n, (n - 1) * 300, n * 300 - 1, State::complete, f.moved);
        SegmentWriter writer(segment.url, ntsc60, frames.format(), std::nullopt);
        ASSERT_TRUE(writer.start(segment.firstFrame));
        for (int64_t frame = segment.firstFrame; frame <= segment.lastFrame; ++frame)
            ASSERT_TRUE(writer.append(frames.frame(frame), frame));  // fragments of 120 frames
        segment.byteSize = std::get<int64_t>(writer.finish());
        segments.push_back(segment);
    }
    const int64_t recorded = segments[1].byteSize;
    std::filesystem::resize_file(segments[1].url, uint64_t(recorded) * 6 / 10);  // inside the second fragment
    std::filesystem::resize_file(segments[2].url, 0);                             // emptied
    SegmentIndex index(f.series, segments);
    LogCapture log;
    index.reconcileWithDisk(f.moved);

    ASSERT_EQ(indexes(index.segments), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(index.segments[0], segments[0]);  // as long as recorded: trusted
    const auto& cut = index.segments[1];
    EXPECT_EQ(cut.state, State::complete);
    EXPECT_GE(cut.lastFrame, 300 + 119);  // its first fragment whole, and what lies complete of the second
    EXPECT_LT(cut.lastFrame, 300 + 239);
    EXPECT_EQ(cut.byteSize, recorded * 6 / 10);
    auto decoded = test::decodedPictures(cut.url);
    for (int64_t frame = cut.firstFrame; frame <= cut.lastFrame; ++frame)
        EXPECT_TRUE(decoded.contains(frame * ntsc60.duration)) << "frame " << frame << " is claimed but does not decode";
    EXPECT_TRUE(log.contains(fmt::format("Segment 2 is shorter on the drive than recorded ({} of {} bytes): kept, "
                                         "frames 300\u2013{}",
                                         recorded * 6 / 10, recorded, cut.lastFrame)));
    EXPECT_TRUE(log.contains(fmt::format("Segment 3 is shorter on the drive than recorded (0 of {} bytes) and cannot "
                                         "be read: left on the drive, out of the recording",
                                         segments[2].byteSize)));
    EXPECT_TRUE(std::filesystem::exists(segments[2].url));
}

TEST(SegmentIndex, PicturesOfFilesWithoutReadableVideo) {
    TemporaryFolder folder;
    std::ofstream(folder.path() / "garbage.mov") << "not a movie";
    test::MovieFixtureOptions soundOnly;
    soundOnly.frames = 0;
    soundOnly.audio = test::MovieFixtureOptions::Audio::pcm;
    test::writeMovieFixture(folder.path() / "sound.mov", soundOnly);
    for (auto name : {"garbage.mov", "sound.mov", "missing.mov"})
        EXPECT_FALSE(SegmentIndex::pictures(folder.path() / name, ntsc60)) << name;
}
