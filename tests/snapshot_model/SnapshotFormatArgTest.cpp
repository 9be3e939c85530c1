// What the scripted run reads from its arguments before acting: the test format, the program
// delay it asks for, and the replay figures line of the long run.
#include <gtest/gtest.h>

#include <chrono>

#include "capture/TimeFormatter.h"
#include "snapshot/model/SnapshotFormatArg.h"

namespace velmorant {
namespace {

using namespace DebugSnapshot;

// Puts the program name at index 0, so the cases list only what follows it.
SnapshotArgs argsOf(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "velmorant");
    return SnapshotArgs(std::move(arguments));
}

TEST(SnapshotFormatArg, ReadsSizeRateAndColourSpace) {
    struct Case {
        const char* text;
        // Duration over timescale is the length of one frame in seconds: 1/50 for a rate of 50.
        // The rate 59.94 must become the exact 1001/60000, since 60000/1001 is about 59.94006 and
        // a rounded decimal would drift over a long run.
        int64_t width, height, duration, timescale;
        // The cases sit right at the limits: 1280x720 and 1920x1080 are both rec709, one line
        // fewer than 720 turns to rec601, and one line more than 1080 turns to rec2020.
        VideoColorspace colorspace;
    };
    const Case cases[] = {
        {"1280x720@50", 1280, 720, 1, 50, VideoColorspace::rec709},
        {"3840x2160@59.94", 3840, 2160, 1001, 60000, VideoColorspace::rec2020},
        {"720x576@25", 720, 576, 1, 25, VideoColorspace::rec601},
        {"1920x1080@30", 1920, 1080, 1, 30, VideoColorspace::rec709},
        {"1920x1081@30", 1920, 1081, 1, 30, VideoColorspace::rec2020},
        {"1280x719@30", 1280, 719, 1, 30, VideoColorspace::rec601},
        // Empty pieces are dropped, and so are size pieces that are no number.
        {"1920x1080x@60", 1920, 1080, 1, 60, VideoColorspace::rec709},
        {"1920x1080@60@", 1920, 1080, 1, 60, VideoColorspace::rec709},
        {"x1920xabcx1080@60", 1920, 1080, 1, 60, VideoColorspace::rec709},
        {"+1920x1080@60", 1920, 1080, 1, 60, VideoColorspace::rec709},
        {"8192x8192@30", 8192, 8192, 1, 30, VideoColorspace::rec2020},
    };
    for (const Case& c : cases) {
        const auto format = parseFormatArg(c.text);
        // Ends the test on an empty result, since the lines below dereference it.
        ASSERT_TRUE(format) << c.text;
        EXPECT_EQ(format->width, c.width) << c.text;
        EXPECT_EQ(format->height, c.height) << c.text;
        EXPECT_EQ(format->frameRate.duration, c.duration) << c.text;
        EXPECT_EQ(format->frameRate.timescale, c.timescale) << c.text;
        // The argument text says nothing about scan mode or pixel format, so both must come out
        // the same for every case.
        EXPECT_EQ(format->scanMode, ScanMode::progressive) << c.text;
        EXPECT_EQ(format->pixelFormat, CapturePixelFormat::yuv422_8bit) << c.text;
        EXPECT_EQ(format->colorspace, c.colorspace) << c.text;
    }
}

TEST(SnapshotFormatArg, ValuesThatDoNotReadKeepTheStoredFormat) {
    // Sizes a frame could not sensibly have are refused as a whole, so no test source is asked
    // for gigabyte frames.
    for (const char* text : {"1920X1080@60", "1920x1080x2@60", "1920@60", "@", "", "1920x1080@abc", "1920x1080",
                             "1920x1080@60@30", "0x0@30", "99999x99999@60", "-1920x1080@60", "8193x720@30",
                             "99999999999999999999x1080@60", "1920x1080@inf", "1920x1080@nan", "1920 x1080@60"})
        EXPECT_FALSE(parseFormatArg(text)) << text;

    // The stored size differs from all sizes asked for below, so the result shows clearly which of
    // the two was used.
    CaptureFormat stored;
    stored.width = 640;
    stored.height = 480;
    // A size that is refused takes its rate with it: the 30 from `0x0@30` must not end up in the
    // stored format.
    EXPECT_EQ(testFormat(argsOf({"--format", "0x0@30"}), stored), stored);
    EXPECT_EQ(testFormat(argsOf({"--format"}), stored), stored);
    EXPECT_EQ(testFormat(argsOf({}), stored), stored);
    EXPECT_EQ(testFormat(argsOf({"--format", "1280x720@50"}), stored).width, 1280);
}

TEST(SnapshotFormatArg, ProgramDelayIsWholeSecondsUpToAnHour) {
    struct Case {
        std::vector<std::string> arguments;
        // Empty means no delay. Values outside 1 to 3600 are dropped, not moved to the nearest
        // limit, so 3601 gives nothing and not 3600.
        std::optional<int> seconds;
    };
    const Case cases[] = {
        {{"--program-delay", "30"}, 30},   {{"--program-delay", "1"}, 1},      {{"--program-delay", "3600"}, 3600},
        {{"--program-delay", "0"}, {}},    {{"--program-delay", "abc"}, {}},   {{"--program-delay", "1e9"}, {}},
        {{"--program-delay", "3601"}, {}}, {{"--program-delay", "-5"}, {}},    {{"--program-delay", "30.5"}, {}},
        {{"--program-delay"}, {}},         {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(programDelaySeconds(argsOf(c.arguments)), c.seconds)
            << (c.arguments.size() > 1 ? c.arguments[1] : "(none)");
}

TEST(SnapshotFormatArg, LongRunLineListsTheFiguresInOrder) {
    // A fixed instant with a quarter second in it, so the tenths are not zero. The expected text
    // takes its clock from the same formatter, which means this test pins the layout of the line
    // and not that of the clock.
    const Date now = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'250));
    ReplayEngineStatus status;
    // Neighbouring figures differ, 1234 from 1230 and 600 from 598, so two fields printed in each
    // other's place would fail the comparison.
    status.targetFrame = 1234;
    status.currentFrame = 1230;
    status.ticks = 600;
    status.shows = 598;
    status.clockRate = 1.0;
    status.missingFrames = 2;
    status.lateFrames = 0;
    EXPECT_EQ(longRunLine(now, 1300, status), TimeFormatter::clockWithTenths(now) +
                                                  " live=1300 target=1234 shown=1230 ticks=600 shows=598 rate=1.0"
                                                  " missing=2 late=0\n");

    // Only the rate is set here. Frame numbers that are not known must print as -1, which keeps
    // them apart from a real frame 0, while the counters print as plain 0.
    ReplayEngineStatus empty;
    empty.clockRate = 0.5;
    EXPECT_EQ(longRunLine(now, std::nullopt, empty), TimeFormatter::clockWithTenths(now) +
                                                         " live=-1 target=-1 shown=-1 ticks=0 shows=0 rate=0.5"
                                                         " missing=0 late=0\n");
}

}  // namespace
}  // namespace velmorant
