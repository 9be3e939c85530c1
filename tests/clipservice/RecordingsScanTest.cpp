// The recordings list read from a recording root: which entries are sessions, what is counted
// and summed, the format name from "series.json", the date and the order, and the bad input a
// root can hold. Fixture trees are made in a temporary folder.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "capture/RecordingSeries.h"
#include "capture/TimeFormatter.h"
#include "clipservice/RecordingsScan.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// A fixed moment in place of the clock. It is later than the other dates used here, so a date that
// fell back to the moment of the scan can be recognised.
const Date scanMoment = Date(seconds(1'800'000'000));

// Movies are counted and weighed but not opened by the scan, so filler of a known length will do.
void writeBytes(const fs::path& file, size_t count) { test::writeText(file, std::string(count, 'x')); }

// A complete series, so that its JSON parses and a test can spoil one detail at a time.
RecordingSeries series(CaptureFormat format, RecordingCodec codec) {
    RecordingSeries s;
    s.id = Uuid::random();
    s.format = format;
    s.codec = codec;
    s.startDate = Date(seconds(1'740'857'405));
    s.deviceName = "Test Pattern";
    s.inputName = "Input 1";
    return s;
}

// 30000/1001 is 29.97 frames per second. An interlaced frame has two fields, and the name gives
// the field rate, so this reads 1080i59.94.
const CaptureFormat interlaced5994{1920, 1080, FrameRate(1001, 30000), ScanMode::interlacedUpperFieldFirst,
                                   CapturePixelFormat::yuv422_8bit, VideoColorspace::rec709};
// The same rate as the interlaced format, but named by its frames: 720p29.97.
const CaptureFormat progressive2997{1280, 720, FrameRate(1001, 30000), ScanMode::progressive,
                                    CapturePixelFormat::yuv422_8bit, VideoColorspace::rec709};

// No birth or modification time: every date comes from the name or the moment of the scan.
RecordingsScan::FolderTimes noTimes(const fs::path&) { return {}; }

std::vector<std::string> names(const std::vector<RecordingSessionInfo>& sessions) {
    std::vector<std::string> out;
    for (const auto& session : sessions) out.push_back(session.name);
    return out;
}

class RecordingsScanTest : public testing::Test {
protected:
    // Only a path. The folder appears with the first session() or writeBytes() below it, so a test
    // that calls neither scans a missing root.
    fs::path root() const { return folder.path() / "recordings"; }
    fs::path session(const std::string& name) const {
        // Creates the folder as well as naming it, so calling this and ignoring the result is
        // enough to add a session.
        fs::create_directories(root() / name);
        return root() / name;
    }
    // The times default to noTimes because folders made within one test have nearly the same real
    // times, which would make the order depend on the file system.
    std::optional<std::vector<RecordingSessionInfo>> scan(const std::optional<fs::path>& current = std::nullopt,
                                                          const RecordingsScan::TimesReader& times = noTimes) {
        return RecordingsScan::scan(root(), current, scanMoment, times);
    }

    test::TemporaryFolder folder;
};

TEST_F(RecordingsScanTest, MoviesInTheFolderAreCountedAndMoviesUnderInputsAddOnlyToTheSize) {
    // Hides the fixture's member of the same name for the rest of the test; session() still works
    // from the member.
    const fs::path folder = session("Session 2025-03-01 18.30.05");
    for (int i = 0; i < 120; ++i) writeBytes(folder / fmt::format("segment_{:06d}.mov", i), 10);
    writeBytes(folder / "Program.mov", 7);
    // Not movies: other extensions, another case, a hidden name with no extension.
    writeBytes(folder / "index.json", 1000);
    writeBytes(folder / "segment_000999.MOV", 1000);
    writeBytes(folder / ".mov", 1000);
    writeBytes(folder / "Inputs" / "Camera 2" / "segment_000000.mov", 100);
    writeBytes(folder / "Inputs" / "Camera 3" / "deeper" / "segment_000000.mov", 200);
    writeBytes(folder / "Inputs" / "Camera 3" / "notes.txt", 5000);

    const auto sessions = scan();
    ASSERT_TRUE(sessions);
    ASSERT_EQ(sessions->size(), 1u);
    const RecordingSessionInfo& info = sessions->front();
    // The 120 segments and "Program.mov". The two movies under "Inputs" are left out of the count.
    EXPECT_EQ(info.segmentCount, 121);
    // 1200 + 7 + 100 + 200 = 1507 bytes. The decoys are 1000 bytes or more, so one counted by
    // mistake would show clearly.
    EXPECT_EQ(info.byteSize, 120 * 10 + 7 + 100 + 200);
    EXPECT_EQ(info.name, "Session 2025-03-01 18.30.05");
    EXPECT_EQ(info.id, folder.string());
    EXPECT_EQ(info.url, folder);
    EXPECT_FALSE(info.isCurrent);
}

TEST_F(RecordingsScanTest, OnlyListableFoldersNamedSessionWithASpaceAreSessions) {
    session("Session A");
    session("Sessions");
    session("session B");
    session("SessionC");
    // The name fits, but it is a file and not a folder.
    writeBytes(root() / "Session file", 10);
    // An empty folder is a session with nothing in it.
    const auto sessions = scan();
    ASSERT_TRUE(sessions);
    EXPECT_EQ(names(*sessions), std::vector<std::string>{"Session A"});
    EXPECT_EQ(sessions->front().segmentCount, 0);
    EXPECT_EQ(sessions->front().byteSize, 0);
}

TEST_F(RecordingsScanTest, ARootThatCannotBeListedGivesNoListAndAnEmptyOneAnEmptyList) {
    // No list and an empty list are different answers: the first means the root could not be read,
    // the second that it holds no sessions.
    EXPECT_EQ(scan(), std::nullopt);  // missing
    writeBytes(root(), 3);             // a file in its place
    EXPECT_EQ(scan(), std::nullopt);
    fs::remove(root());
    fs::create_directories(root());
    const auto sessions = scan();
    ASSERT_TRUE(sessions);
    EXPECT_TRUE(sessions->empty());
}

TEST_F(RecordingsScanTest, TheFormatNameComesFromTheSeriesOrIsADash) {
    // Spaces after the document are still valid JSON, so the size is the one thing that can make
    // this text fail. It exceeds the limit by the length of the document itself.
    const std::string tooLarge = toJson(series(interlaced5994, RecordingCodec::proRes422)).dump() +
                                 std::string(RecordingsScan::seriesByteLimit, ' ');
    nlohmann::ordered_json zeroRate = toJson(series(interlaced5994, RecordingCodec::proRes422));
    // The rate is the timescale divided by this duration, so zero gives no rate that could be
    // named. The rest of the document stays valid.
    zeroRate["format"]["frameRate"]["duration"] = 0;
    const std::string valid = toJson(series(interlaced5994, RecordingCodec::proRes422)).dump();
    struct Case {
        const char* what;
        std::optional<std::string> text;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"interlaced 59.94 ProRes 422", valid, "1080i59.94 \u00b7 ProRes 422"},
        {"progressive 29.97 H.264", toJson(series(progressive2997, RecordingCodec::h264Intra)).dump(),
         "720p29.97 \u00b7 H.264 (all-intra)"},
        {"no series", std::nullopt, "\u2014"},
        {"truncated", valid.substr(0, valid.size() / 2), "\u2014"},
        {"not a series", "{\"id\": 3}", "\u2014"},
        {"unknown codec", [&] {
             auto j = nlohmann::json::parse(valid);
             j["codec"] = "dnxhd";
             return j.dump();
         }(), "\u2014"},
        {"frame rate of 0", zeroRate.dump(), "\u2014"},
        {"larger than the limit", tooLarge, "\u2014"},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder, so a "series.json" from an earlier one cannot be read by
        // mistake.
        const fs::path folder = session(std::string("Session ") + c.what);
        // The case without text leaves the file out altogether, which is not the same as an empty
        // file.
        if (c.text) test::writeText(folder / "series.json", *c.text);
        EXPECT_EQ(RecordingsScan::formatName(folder), c.expected) << c.what;
    }
    // "series.json" as a folder cannot be read either.
    fs::create_directories(session("Session folder") / "series.json");
    EXPECT_EQ(RecordingsScan::formatName(root() / "Session folder"), "\u2014");
}

TEST_F(RecordingsScanTest, EveryCodecHasItsLabel) {
    const std::map<RecordingCodec, std::string> labels{
        {RecordingCodec::proRes422HQ, "ProRes 422 HQ"},        {RecordingCodec::proRes422, "ProRes 422"},
        {RecordingCodec::proRes422LT, "ProRes 422 LT"},        {RecordingCodec::proRes422Proxy, "ProRes 422 Proxy"},
        {RecordingCodec::hevcIntra, "HEVC (all-intra)"},       {RecordingCodec::h264Intra, "H.264 (all-intra)"}};
    // Stops here when a codec is added without a label; otherwise labels.at would throw inside the
    // loop.
    ASSERT_EQ(labels.size(), RecordingCodecs::allCases.size());
    for (RecordingCodec codec : RecordingCodecs::allCases) {
        const fs::path folder = session("Session " + std::string(toString(codec)));
        test::writeText(folder / "series.json", toJson(series(progressive2997, codec)).dump());
        EXPECT_EQ(RecordingsScan::formatName(folder), "720p29.97 \u00b7 " + labels.at(codec)) << toString(codec);
    }
}

TEST_F(RecordingsScanTest, TheDateIsTheBirthTimeThenTheNamesDateThenTheModificationTimeThenTheScan) {
    const Date birth(seconds(1'700'000'000)), modified(seconds(1'750'000'000));
    // Dereferenced without a check, so the stamp has to be one the parser accepts.
    const Date named = *TimeFormatter::parseSessionStamp("2025-03-01 18.30.05");
    struct Case {
        RecordingsScan::FolderTimes times;
        const char* name;
        Date expected;
    };
    const std::vector<Case> cases{
        {{birth, modified}, "Session 2025-03-01 18.30.05", birth},
        {{std::nullopt, modified}, "Session 2025-03-01 18.30.05", named},
        {{std::nullopt, modified}, "Session 2025-03-01 18.30.05 (2)", named},
        {{std::nullopt, modified}, "Session imported", modified},
        {{std::nullopt, std::nullopt}, "Session imported", scanMoment},
    };
    // Calls the rule directly with made-up times, so no folders are needed. The name "Session
    // 2025-03-01 18.30.05 (2)" shows that text after the stamp does not stop it from being read.
    for (const Case& c : cases) EXPECT_EQ(RecordingsScan::sessionDate(c.times, c.name, scanMoment), c.expected) << c.name;
}

TEST_F(RecordingsScanTest, SessionsComeNewestFirstAndEqualDatesKeepTheListingOrder) {
    // Created in neither rising nor falling order, so a scan that kept the order of creation would
    // fail.
    for (const char* name : {"Session 2025-03-01 10.00.00", "Session 2025-03-03 10.00.00", "Session 2025-03-02 10.00.00"})
        session(name);
    auto sessions = scan();
    ASSERT_TRUE(sessions);
    EXPECT_EQ(names(*sessions), (std::vector<std::string>{"Session 2025-03-03 10.00.00", "Session 2025-03-02 10.00.00",
                                                          "Session 2025-03-01 10.00.00"}));

    // Same date for all (none from the file system, none in the names): the listing's order.
    fs::remove_all(root());
    for (const char* name : {"Session d", "Session a", "Session c", "Session b", "Session e"}) session(name);
    std::vector<std::string> listed;
    // The order of a directory_iterator is unspecified, so it is read from the folder and not
    // assumed. Nothing may change in the root between this and the scan.
    for (const auto& entry : fs::directory_iterator(root())) listed.push_back(entry.path().filename().string());
    sessions = scan();
    ASSERT_TRUE(sessions);
    // With equal dates this holds only if the sort is stable.
    EXPECT_EQ(names(*sessions), listed);
    for (const auto& info : *sessions) EXPECT_EQ(info.date, scanMoment);
}

TEST_F(RecordingsScanTest, TheFoldersOwnTimesComeFromTheFileSystem) {
    // Two seconds of slack on either side, since file times can be coarser than the system clock
    // and lag behind it.
    const Date before = std::chrono::system_clock::now() - seconds(2);
    const fs::path made = session("Session 2020-01-01 10.00.00");
    const Date after = std::chrono::system_clock::now() + seconds(2);
    const RecordingsScan::FolderTimes times = RecordingsScan::folderTimes(made);
    ASSERT_TRUE(times.modified);
    EXPECT_GE(*times.modified, before);
    EXPECT_LE(*times.modified, after);
    // Not every file system reports a birth time, so it is checked only when there is one.
    if (times.birth) {
        EXPECT_GE(*times.birth, before);
        EXPECT_LE(*times.birth, after);
    }
    // The scan dates the folder by them, not by the older date in its name.
    const auto sessions = RecordingsScan::scan(root(), std::nullopt, scanMoment);
    ASSERT_TRUE(sessions);
    ASSERT_EQ(sessions->size(), 1u);
    // Without a birth time the date in the name is next in line, ahead of the modification time.
    EXPECT_EQ(sessions->front().date, times.birth ? *times.birth : *TimeFormatter::parseSessionStamp("2020-01-01 10.00.00"));
    EXPECT_EQ(RecordingsScan::folderTimes(root() / "missing").modified, std::nullopt);
}

TEST_F(RecordingsScanTest, OnlyTheFolderOfTheRecordingInProgressIsCurrent) {
    const fs::path running = session("Session 2025-03-02 10.00.00");
    session("Session 2025-03-01 10.00.00");
    // Nothing in progress, the exact path, and the same folder spelled with a "." in it. The third
    // would not match if the paths were compared as plain text.
    for (const std::optional<fs::path>& current :
         {std::optional<fs::path>(), std::optional<fs::path>(running), std::optional<fs::path>(root() / "." / running.filename())}) {
        const auto sessions = scan(current);
        ASSERT_TRUE(sessions);
        ASSERT_EQ(sessions->size(), 2u);
        // The running session has the later date in its name and so comes first in the list.
        EXPECT_EQ((*sessions)[0].isCurrent, current.has_value());
        EXPECT_FALSE((*sessions)[1].isCurrent);
    }
}

TEST_F(RecordingsScanTest, LinksUnderInputsAreNotFollowedSoALoopEnds) {
    const fs::path folder = session("Session loop");
    writeBytes(folder / "Inputs" / "Camera 2" / "segment_000000.mov", 50);
    // Leads back to "Inputs" from inside it; a walk that followed links would go round and count
    // the movie again.
    fs::create_directory_symlink(folder / "Inputs", folder / "Inputs" / "Camera 2" / "loop");
    // Ends in ".mov" but leads to a folder, so it is neither walked nor counted as a movie.
    fs::create_directory_symlink(folder, folder / "Inputs" / "session.mov");
    // A link to a movie counts the movie it leads to.
    fs::create_symlink(folder / "Inputs" / "Camera 2" / "segment_000000.mov", folder / "Inputs" / "link.mov");
    // An "Inputs" that is itself a link to a folder is not walked either.
    const fs::path elsewhere = session("Session linked");
    fs::create_directory_symlink(folder / "Inputs", elsewhere / "Inputs");
    const auto sessions = scan();
    ASSERT_TRUE(sessions);
    ASSERT_EQ(names(*sessions).size(), 2u);
    for (const auto& info : *sessions) {
        // 50 bytes for the movie and 50 again for the link to it make 100. The session whose
        // "Inputs" is a link adds nothing.
        EXPECT_EQ(info.byteSize, info.name == "Session loop" ? 100 : 0) << info.name;
        // Zero for both sessions, as neither has a movie directly in its own folder.
        EXPECT_EQ(info.segmentCount, 0);
    }
}

}  // namespace
}  // namespace velmorant
