// The timeline's framing: the mode, the Up Next window, the viewport and the frame mapping, as
// tables over plain inputs.
#include <gtest/gtest.h>

#include <cmath>

#include "ModelTestSupport.h"
#include "settings/DefaultsStore.h"
#include "ui/timeline/model/TimelineViewport.h"

namespace velmorant {
namespace {

// A frame lasts 1/30 s, so the tables below count 30 frames to the second: 60 s is 1800 frames.
const FrameRate thirtyFps(1, 30);

// Leaves the other fields at their defaults, so a case adds just the field it is about. A case
// without a live frame must reset it afterwards, because a 0 passed here is a real frame number
// and not an absence.
TimelineFramingInputs liveInputs(int64_t program, int64_t live, bool building = false) {
    TimelineFramingInputs in;
    in.frameRate = thirtyFps;
    in.upNextAvailable = true;
    in.programFrame = program;
    in.liveFrame = live;
    in.delayBuilding = building;
    return in;
}

TEST(TimelineViewport, ModeFollowsTheOperatorThenThePreferenceThenAvailability) {
    struct Case {
        bool followsLive, available;
        TimelineFraming preference;
        TimelineFramingMode expected;
    };
    // Once the operator has left live, the mode is custom whatever the preference and availability
    // say. While following live, upNext needs both the preference and availability; without either
    // one the mode is latest.
    const Case cases[] = {
        {false, true, TimelineFraming::upNext, TimelineFramingMode::custom},
        {false, false, TimelineFraming::live, TimelineFramingMode::custom},
        {true, true, TimelineFraming::live, TimelineFramingMode::latest},
        {true, true, TimelineFraming::upNext, TimelineFramingMode::upNext},
        {true, false, TimelineFraming::upNext, TimelineFramingMode::latest},
    };
    for (const Case& c : cases) {
        TimelineFramingInputs in;
        in.followsLive = c.followsLive;
        in.upNextAvailable = c.available;
        EXPECT_EQ(TimelineViewport::modeOf(in, c.preference), c.expected) << c.followsLive << c.available;
    }
}

TEST(TimelineViewport, UpNextShowsProgramALeadInFromTheLeftAndEverythingToAirPastLive) {
    struct Case {
        const char* what;
        TimelineFramingInputs in;
        std::optional<FrameRange> expected;
    };
    // While the delay builds, the window starts at the oldest frame instead of the lead-in before
    // Program, which would be 100 - 60 = 40. It ends ten seconds on: 50 + 300 = 350. Without
    // availableRange, oldestFrame gives the start, hence 70 to 370.
    TimelineFramingInputs building = liveInputs(100, 160, true);
    building.availableRange = FrameRange{50, 160};
    TimelineFramingInputs buildingNoRange = liveInputs(100, 160, true);
    buildingNoRange.oldestFrame = 70;
    TimelineFramingInputs noLive = liveInputs(1000, 0);
    noLive.liveFrame.reset();
    TimelineFramingInputs archive = liveInputs(1000, 1900);
    archive.archiveRange = FrameRange{0, 1900};
    TimelineFramingInputs unavailable = liveInputs(1000, 1900);
    unavailable.upNextAvailable = false;
    TimelineFramingInputs zeroRate = liveInputs(1000, 1900);
    zeroRate.frameRate.duration = 0;
    // The lead-in is two seconds, 1000 - 60 = 940. The room past live varies: 27 frames when live
    // is 900 ahead, 9 when Program is at live. Both bounds count, so 4940 to 5009 is 70 frames. An
    // empty result means there is no Up Next window.
    const Case cases[] = {
        {"a long delay", liveInputs(1000, 1900), FrameRange{940, 1927}},
        {"building, from the oldest frame, ten seconds wide", building, FrameRange{50, 350}},
        {"building without a readable range", buildingNoRange, FrameRange{70, 370}},
        {"Program at live: 70 frames", liveInputs(5000, 5000), FrameRange{4940, 5009}},
        {"a frame rate with a zero field counts as 30 fps", zeroRate, FrameRange{940, 1927}},
        {"no live frame", noLive, std::nullopt},
        {"an archive open", archive, std::nullopt},
        {"unavailable", unavailable, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TimelineViewport::upNextRange(c.in), c.expected) << c.what;
}

TEST(TimelineViewport, WindowEndsPastLiveOrWhereTheOperatorTookIt) {
    struct Case {
        const char* what;
        TimelineFramingInputs in;
        TimelineFraming preference;
        TimelineViewport expected;
    };
    // Sets neither followsLive nor zoomSeconds, so the expected values rest on their defaults:
    // following live, 60 s wide.
    TimelineFramingInputs latest;
    latest.frameRate = thirtyFps;
    latest.liveFrame = 10000;
    // 0.04 s is 1.2 frames at 30 fps. The window still runs from 9999 to 10000, so its bounds
    // never coincide and a scale can be worked out from it.
    TimelineFramingInputs tiny = latest;
    tiny.zoomSeconds = 0.04;
    TimelineFramingInputs upNextWithoutLive = liveInputs(1000, 0);
    upNextWithoutLive.liveFrame.reset();
    TimelineFramingInputs custom = latest;
    custom.followsLive = false;
    custom.rightEdge = 5000;
    // The copy keeps rightEdge at 5000. Tracking live must override that edge and give the same
    // window as latest, while the mode stays custom.
    TimelineFramingInputs tracking = custom;
    tracking.customTracksLive = true;
    TimelineFramingInputs archive;
    archive.frameRate = thirtyFps;
    archive.followsLive = false;
    archive.archiveRange = FrameRange{100, 4000};
    archive.liveFrame = 4000;
    // The archive's right edge is held within its range: 9000 becomes 4000 and 20 becomes 100. The
    // left bound is not held, so an edge at 100 puts it at 100 - 1800 = -1700.
    TimelineFramingInputs archivePastEnd = archive;
    archivePastEnd.archiveRightEdge = 9000;
    TimelineFramingInputs archiveBeforeStart = archive;
    archiveBeforeStart.archiveRightEdge = 20;
    TimelineFramingInputs archiveInside = archive;
    archiveInside.archiveRightEdge = 3000;
    // Following live leaves room on the right: 10000 + 108 = 10108, and 1800 less is 8308. An edge
    // set by the operator or the archive gets no such room, so the window ends exactly there. A
    // missing live frame counts as 0, which gives -1692 to 108.
    const Case cases[] = {
        {"latest, 60 s", latest, TimelineFraming::live, {TimelineFramingMode::latest, {8308, 10108}}},
        {"a span under two frames", tiny, TimelineFraming::live, {TimelineFramingMode::latest, {9999, 10000}}},
        {"Up Next without live: latest at 0", upNextWithoutLive, TimelineFraming::upNext,
         {TimelineFramingMode::latest, {-1692, 108}}},
        {"custom stays put", custom, TimelineFraming::upNext, {TimelineFramingMode::custom, {3200, 5000}}},
        {"custom tracking live", tracking, TimelineFraming::upNext, {TimelineFramingMode::custom, {8308, 10108}}},
        {"archive, no edge: its last frame", archive, TimelineFraming::upNext, {TimelineFramingMode::custom, {2200, 4000}}},
        {"archive, edge past the end", archivePastEnd, TimelineFraming::upNext, {TimelineFramingMode::custom, {2200, 4000}}},
        {"archive, edge before the start", archiveBeforeStart, TimelineFraming::upNext,
         {TimelineFramingMode::custom, {-1700, 100}}},
        {"archive, edge inside", archiveInside, TimelineFraming::upNext, {TimelineFramingMode::custom, {1200, 3000}}},
    };
    for (const Case& c : cases) {
        const TimelineViewport got = TimelineViewport::of(c.in, c.preference);
        EXPECT_EQ(got.mode, c.expected.mode) << c.what;
        EXPECT_EQ(got.window, c.expected.window) << c.what << ": " << got.window.lowerBound << "…" << got.window.upperBound;
    }
}

TEST(TimelineGeom, MapsFramesToPointsAndBackRoundingHalfAwayFromZero) {
    // Frame 500 sits at x 28 and each frame is 2 points wide, so frame 510 is at 28 + 10 * 2 = 48.
    const TimelineGeom geom{28, 500, 2};
    EXPECT_EQ(geom.x(510), 48);
    EXPECT_EQ(geom.x(500), 28);
    struct Case {
        double x;
        int64_t frame;
    };
    // x 49 is 10.5 frames in and gives 511; x 27 is -0.5 and gives 499, where truncation would
    // give 500. Frames left of the origin therefore round the same way as those right of it.
    for (const Case c : {Case{49, 511}, Case{47, 510}, Case{28, 500}, Case{27, 499}, Case{26.9, 499}, Case{25, 498}})
        EXPECT_EQ(geom.frame(c.x), c.frame) << c.x;
    // A scale that is not above zero yields the first frame instead of a division. NaN needs care:
    // it compares false with everything, so a test for scale <= 0 would let it through.
    for (const double scale : {0.0, -1.0, double(NAN)}) EXPECT_EQ((TimelineGeom{28, 500, scale}.frame(100)), 500) << scale;
}

TEST(TimelineFraming, IsStoredUnderItsKeyWithUpNextAsTheDefault) {
    InMemoryDefaultsStore defaults;
    EXPECT_EQ(storedTimelineFraming(defaults), TimelineFraming::upNext);
    storeTimelineFraming(defaults, TimelineFraming::live);
    EXPECT_EQ(defaults.object("timelineFraming"), nlohmann::json("live"));
    EXPECT_EQ(storedTimelineFraming(defaults), TimelineFraming::live);
    // Matching is case-sensitive, and a value of the wrong JSON type reads as the default instead
    // of throwing.
    for (const nlohmann::json& junk : {nlohmann::json("Live"), nlohmann::json(3), nlohmann::json::object()}) {
        defaults.set("timelineFraming", junk);
        EXPECT_EQ(storedTimelineFraming(defaults), TimelineFraming::upNext) << junk.dump();
    }
}

}  // namespace
}  // namespace velmorant
