/*
 * Checks the decisions behind the recording's regular upkeep: which frame readers still need, when
 * the show's replay counts as a reader, and which cached files belong to segments that have gone.
 * All of them are plain functions of their arguments, so no engine or disk is needed.
 */
#include "engine/RecordingUpkeep.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(EverySecond, TheReaderFloorIsTheSmallestShownFrame) {
    EXPECT_EQ(RecordingUpkeep::readerFloor(std::nullopt, std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(RecordingUpkeep::readerFloor(500, 300, std::nullopt), 300);
    EXPECT_EQ(RecordingUpkeep::readerFloor(std::nullopt, 700, 650), 650);
    // A negative frame is a position like any other and wins as the smallest; only an absent value
    // is left out.
    EXPECT_EQ(RecordingUpkeep::readerFloor(-1, 0, 5), -1);
}

TEST(EverySecond, TheShowsReplayHoldsTheRecordingOnlyWhileReplayPlaysTheShow) {
    struct Case {
        const char* name;
        ProgramMode mode;
        bool angleRuns, archiveOpen;
        std::optional<int64_t> held;
    } cases[] = {
        {"replay of the show", ProgramMode::replay, false, false, 200},
        {"delayed live of the show", ProgramMode::delayedLive, false, false, 200},
        {"Program live", ProgramMode::live, false, false, std::nullopt},
        {"an angle plays", ProgramMode::replay, true, false, std::nullopt},
        {"an earlier recording plays", ProgramMode::replay, false, true, std::nullopt},
    };
    // The show's replay stands at frame 200 throughout, so only the mode and the two flags decide
    // whether it holds the recording.
    for (const Case& c : cases)
        EXPECT_EQ(RecordingUpkeep::replayReaderFrame(200, c.mode, c.angleRuns, c.archiveOpen), c.held) << c.name;
}

// A file is dropped when its folder is the session folder and the index lacks it. Paths are
// compared in normalized form, so "./" and "x/../" make no difference.
TEST(EverySecond, OnlyCachedFilesDirectlyInTheSessionFolderAndNotIndexedAreDropped) {
    const std::filesystem::path session = "/rec/Session 2026-03-01 10.00.00";
    RecordingSegment kept;
    kept.url = session / "segment_000002.mov";
    const SegmentIndex index(RecordingSeries{}, {kept});
    struct Case {
        std::filesystem::path file;
        bool dropped;
    } cases[] = {
        {session / "segment_000001.mov", true},
        {session / "segment_000002.mov", false},
        {"/rec/Session 2026-03-01 10.00.00/./segment_000002.mov", false},
        {"/rec/x/../Session 2026-03-01 10.00.00/segment_000001.mov", true},
        {session / "Inputs" / "segment_000001.mov", false},
        {"/rec/Other Session/segment_000001.mov", false},
    };
    for (const Case& c : cases) EXPECT_EQ(RecordingUpkeep::isDroppedSegment(c.file, session, index), c.dropped) << c.file;
    // A trailing slash on the session folder must not make its files look foreign.
    EXPECT_TRUE(RecordingUpkeep::isDroppedSegment(session / "segment_000001.mov", session.string() + "/", index));
}

}  // namespace
}  // namespace velmorant
