#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/Json.h"
#include "base/MainExecutor.h"
#include "base/SerialQueue.h"
#include "recording/ArchiveStatus.h"
#include "recording/ArchivedRecording.h"
#include "recording/SegmentWriter.h"
#include "recording/support/EncodedMedia.h"
#include "recording/support/SampleSeries.h"
#include "support/MovieFixture.h"
#include "support/TestSupport.h"

using namespace velmorant;
using velmorant::test::LogCapture;
using velmorant::test::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

using State = RecordingSegment::State;
using Kind = ArchiveError::Kind;

const FrameRate pal{1, 25};
const FrameRate archiveRate{1001, 60000};

RecordingSeries makeSeries(FrameRate rate) { return test::sampleSeries(rate); }

/// A session folder as the recording engine leaves it: "series.json", "index.json" and the
/// segment files (placeholder bytes: finished segments are never opened when a folder opens).
struct Session {
    fs::path folder;
    RecordingSeries series;
    SegmentIndex index;

    Session(fs::path at, FrameRate rate = pal) : folder(std::move(at)), series(makeSeries(rate)), index(series) {
        fs::create_directories(folder);
    }

    RecordingSegment& add(int64_t first, int64_t last, State state, bool withFile = true) {
        RecordingSegment s = test::sampleSegment(series, folder, index.nextIndex(), first, last);
        s.byteSize = state == State::writing ? 0 : 1000;
        s.state = state;
        if (withFile) std::ofstream(s.url) << std::string(1000, 'x');
        index.upsert(s);
        return index.segments.back();
    }

    void write() const {
        writeJsonAtomically(folder / ArchivedRecording::seriesFileName, toJson(series));
        index.write(folder);
    }

    void writeText(const std::string& name, const std::string& text) const { std::ofstream(folder / name) << text; }
};

}  // namespace

TEST(ArchivedRecording, FoldersThatCannotOpenSayWhy) {
    struct Case {
        const char* name;
        std::function<void(Session&)> prepare;
        std::optional<Kind> error;  // absent: the JSON decoding error of "series.json"
        std::string reason = {};    // what the log line adds to the error's text (its beginning)
    };
    const Case cases[] = {
        {"no series.json", [](Session& s) { fs::remove(s.folder / "series.json"); }, Kind::noSeries,
         " (series.json cannot be read: No such file or directory)"},
        {"empty folder", [](Session& s) { fs::remove_all(s.folder); fs::create_directory(s.folder); }, Kind::noSeries,
         " (series.json cannot be read: No such file or directory)"},
        {"series.json is a folder",
         [](Session& s) {
             fs::remove(s.folder / "series.json");
             fs::create_directory(s.folder / "series.json");
         },
         Kind::noSeries, " (series.json cannot be read: Is a directory)"},
        {"truncated series.json",
         [](Session& s) {
             auto text = Json::pretty(toJson(s.series));
             s.writeText("series.json", text.substr(0, text.size() / 2));
         },
         std::nullopt},
        {"series.json without a codec",
         [](Session& s) {
             auto json = nlohmann::json(toJson(s.series));
             json.erase("codec");
             s.writeText("series.json", json.dump());
         },
         std::nullopt},
        {"no index.json", [](Session& s) { fs::remove(s.folder / "index.json"); }, Kind::noIndex,
         " (index.json cannot be read: No such file or directory)"},
        {"index.json is a folder",
         [](Session& s) {
             fs::remove(s.folder / "index.json");
             fs::create_directory(s.folder / "index.json");
         },
         Kind::noIndex, " (index.json cannot be read: Is a directory)"},
        {"unknown state text",
         [](Session& s) {
             auto json = toJson(s.index);
             json["segments"][0]["state"] = "COMPLETE";
             s.writeText("index.json", json.dump());
         },
         Kind::noIndex, " (\"segments\"[0] (segment 1): \"state\": unknown state \"COMPLETE\")"},
        {"a segment claiming frames to the end of time",
         [](Session& s) {
             auto json = toJson(s.index);
             json["segments"][1]["lastFrame"] = INT64_MAX;
             s.writeText("index.json", json.dump());
         },
         Kind::noIndex,
         " (\"segments\"[1] (segment 2): \"lastFrame\": 9223372036854775807 lies beyond any recording)"},
        {"index.json not JSON", [](Session& s) { s.writeText("index.json", "{\"segments\": ["); }, Kind::noIndex,
         " (index.json is not valid JSON: "},
        {"every file deleted",
         [](Session& s) {
             for (const auto& seg : s.index.segments) fs::remove(seg.url);
         },
         Kind::empty},
        {"every file emptied",
         [](Session& s) {
             for (const auto& seg : s.index.segments) fs::resize_file(seg.url, 0);
         },
         Kind::empty},
        {"all segments failed",
         [](Session& s) {
             for (auto& seg : s.index.segments) seg.state = State::failed;
             s.index.write(s.folder);
         },
         Kind::empty},
        {"only the finished segment's file deleted",
         [](Session& s) {
             s.index.segments[0].state = State::failed;
             s.index.write(s.folder);
             fs::remove(s.index.segments[1].url);
         },
         Kind::empty},
        {"an unfinished segment that does not read",
         [](Session& s) {
             s.index.segments.erase(s.index.segments.begin());
             s.index.segments[0].state = State::writing;
             s.index.write(s.folder);  // its file holds placeholder bytes, not a movie
         },
         Kind::empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder root;
        Session session(root.path() / "Session 2025-03-01 18.30.05");
        session.add(0, 249, State::complete);
        session.add(250, 499, State::complete);
        session.write();
        c.prepare(session);
        LogCapture log;
        std::string text;
        try {
            ArchivedRecording archive(session.folder);
            ADD_FAILURE() << "opened";
        } catch (const ArchiveError& e) {
            ASSERT_TRUE(c.error) << e.what();
            EXPECT_EQ(e.kind(), *c.error);
            EXPECT_STREQ(e.what(), ArchiveError::description(*c.error));
            text = e.what();
        } catch (const JsonDecodeError& e) {
            EXPECT_FALSE(c.error) << e.what();
            text = e.what();
        }
        const auto messages = log.messages();
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
            return m.starts_with("Cannot open archive Session 2025-03-01 18.30.05: " + text + c.reason);
        })) << ::testing::PrintToString(messages);
    }
    EXPECT_STREQ(ArchiveError::description(Kind::noSeries),
                 "The folder has no series.json; it is not a Velmorant Vazaro session.");
    EXPECT_STREQ(ArchiveError::description(Kind::noIndex),
                 "The session has no index.json, so its segments cannot be located.");
    EXPECT_STREQ(ArchiveError::description(Kind::empty), "The session holds no complete segments.");
}

TEST(ArchivedRecording, CopiedFolderOpensReRootedWithItsListsAndRepairedSegments) {
    TemporaryFolder root;
    Session original(root.path() / "recordings" / "Session 2025-03-01 18.30.05");
    original.add(0, 249, State::complete);
    original.add(250, 499, State::failed);
    original.add(500, 749, State::complete);
    auto& crashed = original.add(750, 749, State::writing, false);  // the crash left it open
    {
        // Frames 750 to 759 reached the drive; the index was last written before the first.
        test::ProResFrames frames(pal);
        SegmentWriter writer(crashed.url, pal, frames.format(), std::nullopt);
        ASSERT_TRUE(writer.start(750));
        for (int64_t f = 750; f < 760; ++f) ASSERT_TRUE(writer.append(frames.frame(f), f));
        ASSERT_TRUE(std::holds_alternative<int64_t>(writer.finish()));
    }
    original.write();
    original.writeText("markers.json", R"([{"frame": 12, "label": "Goal"}, {"frame": 600}])");
    original.writeText("edits.json", R"([{"action": "remove"}])");
    original.writeText("Program.mov", "movie");

    fs::path copy = root.path() / "other drive" / "Session 2025-03-01 18.30.05 copy";
    fs::create_directories(copy.parent_path());
    fs::copy(original.folder, copy, fs::copy_options::recursive);
    fs::remove_all(original.folder);

    LogCapture log;
    ArchivedRecording archive(copy / "");  // a trailing separator does not hide the folder's name
    EXPECT_EQ(archive.directory(), copy);
    EXPECT_EQ(archive.name(), "Session 2025-03-01 18.30.05 copy");
    EXPECT_EQ(archive.series(), original.series);

    const auto& segments = archive.segmentIndex().segments;
    ASSERT_EQ(segments.size(), 4u);
    for (size_t i = 0; i < segments.size(); ++i) {
        EXPECT_EQ(segments[i].url, copy / original.index.segments[i].url.filename()) << i;
        EXPECT_EQ(segments[i].id, original.index.segments[i].id) << i;
    }
    EXPECT_EQ(segments[1].state, State::failed);  // kept, but not counted for the range
    EXPECT_EQ(segments[3].state, State::complete);
    EXPECT_EQ(segments[3].lastFrame, 759);
    ASSERT_TRUE(archive.index());
    EXPECT_EQ(*archive.index(), archive.segmentIndex());

    EXPECT_EQ(archive.markerCount(), 2);
    EXPECT_EQ(archive.markers()[0]["label"], "Goal");  // kept whole, as stored
    EXPECT_EQ(archive.editCount(), 1);
    EXPECT_EQ(archive.programMovieURL(), copy / "Program.mov");
    EXPECT_TRUE(log.contains("Opened archive Session 2025-03-01 18.30.05 copy: 4 segments, 2 markers, 1 edits"));
    for (const auto& e : log.entries())
        if (e.message.starts_with("Opened archive")) {
            EXPECT_EQ(e.level, LogLevel::notice);
            EXPECT_EQ(e.category, LogCategory::replay);
        }

    auto status = ArchiveStatus::of(archive);
    EXPECT_EQ(status.name, archive.name());
    EXPECT_EQ(status.url, copy);
    EXPECT_EQ(status.seriesID, original.series.id);
    EXPECT_EQ(status.startDate, original.series.startDate);
    EXPECT_EQ(status.format, original.series.format);
    EXPECT_EQ(status.range, (FrameRange{0, 759}));
    EXPECT_EQ(status.segmentCount, 4);
    EXPECT_EQ(status.markerCount, 2);
    EXPECT_EQ(status.editCount, 1);
    EXPECT_TRUE(status.hasProgramMovie);
}

TEST(ArchivedRecording, MalformedOrMissingListsAndNoProgramMovieStillOpen) {
    const std::optional<std::string> markerFiles[] = {
        std::nullopt, "", "[{\"frame\": 1}", "{\"frame\": 1}", "[1, 2]", "null", "[{}, \"x\"]",
    };
    for (const auto& markers : markerFiles) {
        SCOPED_TRACE(markers.value_or("(no file)"));
        TemporaryFolder root;
        Session session(root.path() / "Session A");
        session.add(0, 249, State::complete);
        session.write();
        if (markers) session.writeText("markers.json", *markers);
        session.writeText("edits.json", "[{}, {}, {}]");
        fs::create_directory(session.folder / "Program.mov");  // not a file: no Program movie

        LogCapture log;
        ArchivedRecording archive(session.folder);
        EXPECT_EQ(archive.markerCount(), 0);
        EXPECT_TRUE(archive.markers().is_array());
        EXPECT_EQ(archive.editCount(), 3);
        EXPECT_FALSE(archive.programMovieURL());
        EXPECT_FALSE(ArchiveStatus::of(archive).hasProgramMovie);
        EXPECT_TRUE(log.contains("Opened archive Session A: 1 segments, 0 markers, 3 edits"));
    }
}

TEST(ArchivedRecording, ListsTheirOwnersCannotReadCountNone) {
    TemporaryFolder root;
    Session session(root.path() / "Session A");
    session.add(0, 249, State::complete);
    session.write();
    session.writeText("markers.json", R"([{"frame": 1}, {"frame": 2}])");
    session.writeText("edits.json", R"([{"action": "remove"}])");
    std::vector<nlohmann::json> asked;
    ArchiveListChecks checks;
    checks.markers = [&](const nlohmann::json& list) { return asked.push_back(list), false; };
    checks.edits = [&](const nlohmann::json& list) { return asked.push_back(list), true; };

    LogCapture log;
    ArchivedRecording archive(session.folder, &SegmentIndex::pictures, checks);
    EXPECT_EQ(archive.markerCount(), 0);
    EXPECT_TRUE(archive.markers().is_array());
    EXPECT_EQ(archive.editCount(), 1);
    EXPECT_EQ(ArchiveStatus::of(archive).markerCount, 0);
    EXPECT_TRUE(log.contains("Opened archive Session A: 1 segments, 0 markers, 1 edits"));
    ASSERT_EQ(asked.size(), 2u);  // each list once, as stored
    EXPECT_EQ(asked[0].size(), 2u);
    EXPECT_EQ(asked[1][0]["action"], "remove");
}

TEST(ArchivedRecording, ServesItsIndexWithoutRingsAndIgnoresProtection) {
    TemporaryFolder root;
    Session session(root.path() / "Session A");
    auto first = session.add(0, 249, State::complete);
    session.add(250, 499, State::complete);
    session.write();
    ArchivedRecording archive(session.folder);
    FrameSource& source = archive;

    auto before = source.index();
    ASSERT_TRUE(before);
    EXPECT_FALSE(source.ringRange());
    for (int64_t frame : {-1, 0, 100, 499, 500}) EXPECT_FALSE(source.ringSample(frame)) << frame;
    EXPECT_TRUE(source.audioPackets(MediaTime::zero(), MediaTime::make(20, 1)).empty());
    source.protect({first.id, Uuid::random()});
    source.unprotect({first.id});
    ASSERT_TRUE(source.index());
    EXPECT_EQ(*source.index(), *before);
    EXPECT_TRUE(fs::exists(first.url));
    EXPECT_DOUBLE_EQ(source.segmentSeconds(), 10.0);
}

TEST(ArchivedRecording, SegmentSecondsFollowTheFirstNonEmptySegment) {
    auto segment = [](int64_t first, int64_t last, State state = State::complete) {
        RecordingSegment s;
        s.firstFrame = first;
        s.lastFrame = last;
        s.state = state;
        return s;
    };
    struct Case {
        const char* name;
        std::vector<RecordingSegment> segments;
        FrameRate rate;
        double seconds;
    };
    const Case cases[] = {
        {"240 frames at 59.94", {segment(0, 239), segment(240, 300)}, archiveRate, 4.004},
        {"10 frames at 25: at least one second", {segment(0, 9)}, pal, 1.0},
        {"no segments", {}, pal, 4.0},
        {"only just-started segments", {segment(0, -1, State::writing)}, pal, 4.0},
        {"an empty first segment is skipped", {segment(0, -1), segment(0, 49)}, pal, 2.0},
        {"a failed one counts", {segment(0, 74, State::failed), segment(75, 99)}, pal, 3.0},
        {"frame numbers far apart",
         {segment(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max())},
         pal, 0x1p64 / 25},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ArchivedRecording::segmentSeconds(c.segments, c.rate), c.seconds) << c.name;

    TemporaryFolder root;
    Session session(root.path() / "Session A", archiveRate);
    session.add(0, 239, State::complete);
    session.write();
    EXPECT_DOUBLE_EQ(ArchivedRecording(session.folder).segmentSeconds(), 4.004);
}

TEST(ArchiveStatus, PresentsTheArchiveAsAnEngineStatus) {
    ArchiveStatus archive;
    archive.name = "Session 2025-03-01 18.30.05";
    archive.url = "/recordings/Session 2025-03-01 18.30.05";
    archive.seriesID = Uuid::random();
    archive.startDate = *Json::parseDate("2025-03-01T18:30:05Z");
    archive.format = makeSeries(pal).format;
    archive.range = FrameRange{0, 1799};
    archive.segmentCount = 8;
    archive.markerCount = 3;
    archive.editCount = 2;

    EXPECT_DOUBLE_EQ(archive.durationSeconds(), 72.0);
    EngineStatus expected;
    expected.deviceName = "Archive";
    expected.inputName = archive.name;
    expected.format = archive.format;
    expected.frameRate = pal;
    expected.hasFrames = true;
    expected.oldestFrame = 0;
    expected.liveFrame = 1799;
    expected.liveDate = archive.startDate + std::chrono::milliseconds(71'960);
    expected.seriesID = archive.seriesID;
    expected.seriesStartDate = archive.startDate;
    expected.segmentCount = 8;
    expected.bufferConfiguredSeconds = 72.0;
    EXPECT_EQ(archive.engineStatus(), expected);  // every other field at its idle default

    archive.format.frameRate = archiveRate;
    archive.range = FrameRange{240, 479};
    EXPECT_DOUBLE_EQ(archive.durationSeconds(), 4.004);
    EXPECT_EQ(*archive.engineStatus().liveDate, archive.startDate + std::chrono::nanoseconds(7'991'316'667));

    // Frame numbers read from a file can be anything; the status stays defined.
    archive.range = FrameRange{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    EXPECT_GT(archive.durationSeconds(), 0);
    EXPECT_EQ(archive.engineStatus().liveDate, Date::max());

    // A rate with a zero field (a damaged file) divides by nothing.
    archive.range = FrameRange{0, 1799};
    for (auto [duration, timescale] : {std::pair{0, 25}, std::pair{1, 0}}) {
        archive.format.frameRate.duration = duration;
        archive.format.frameRate.timescale = timescale;
        EXPECT_EQ(archive.durationSeconds(), 0);
        const EngineStatus status = archive.engineStatus();
        EXPECT_FALSE(status.liveDate);
        EXPECT_EQ(status.liveFrame, 1799);
        EXPECT_EQ(status.seriesStartDate, archive.startDate);
    }
}

TEST(EngineStatus, DefaultIsTheIdleStatus) {
    EngineStatus status;
    EXPECT_EQ(status.captureState, CaptureState::idle());
    EXPECT_FALSE(status.deviceID);
    EXPECT_EQ(status.deviceName, "No device");
    EXPECT_EQ(status.inputName, "\u2014");
    EXPECT_FALSE(status.format);
    EXPECT_EQ(status.frameRate, (FrameRate{1001, 60000}));
    EXPECT_FALSE(status.isRecording);
    EXPECT_FALSE(status.hasFrames);
    EXPECT_FALSE(status.liveFrame || status.oldestFrame || status.liveDate || status.seriesID ||
                 status.seriesStartDate);
    EXPECT_EQ(status.segmentCount, 0);
    EXPECT_EQ(status.bufferConfiguredSeconds, 1800);
    EXPECT_EQ(status.disk, DiskStatus());
}

TEST(ArchivedRecording, OpensOnAQueueAndCompletesOnTheMainExecutor) {
    TemporaryFolder root;
    Session session(root.path() / "Session A");
    session.add(0, 249, State::complete);
    session.write();
    SerialQueue queue("com.torvanel.Ombrel.archive-test", SerialQueue::Priority::utility);
    ManualExecutor main;

    std::vector<std::pair<std::shared_ptr<ArchivedRecording>, std::exception_ptr>> results;
    auto collect = [&](std::shared_ptr<ArchivedRecording> archive, std::exception_ptr error) {
        results.emplace_back(std::move(archive), error);
    };
    ArchivedRecording::open(session.folder, queue, main, collect);
    ArchivedRecording::open(root.path() / "not a session", queue, main, collect);
    queue.drain();
    EXPECT_TRUE(results.empty());  // nothing is reported off the main executor
    EXPECT_EQ(main.drain(), 2u);

    ASSERT_EQ(results.size(), 2u);
    ASSERT_TRUE(results[0].first);
    EXPECT_FALSE(results[0].second);
    EXPECT_EQ(results[0].first->series(), session.series);
    EXPECT_FALSE(results[1].first);
    ASSERT_TRUE(results[1].second);
    try {
        std::rethrow_exception(results[1].second);
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), Kind::noSeries);
    }
}
