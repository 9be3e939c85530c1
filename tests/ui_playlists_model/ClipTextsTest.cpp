// The clip pane's texts from plain values: the header's status, the format line, the duration
// and the marker and input cells, including sidecar figures that cannot be trusted.
#include "ui/playlists/model/ClipTexts.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmorant {
namespace {

// The tests below take this clip and change a few fields, so its numbers recur in their expected
// texts. Both frame numbers are inclusive: 1249 - 1000 + 1 = 250 frames, which at timescale over
// duration, 25/1, last 10 s. No marker label is set, and MarkerAndInputCells relies on that.
ReplayClip clip1080p25() {
    ReplayClip clip;
    clip.name = "Goal";
    clip.format.width = 1920;
    clip.format.height = 1080;
    clip.format.scanMode = ScanMode::progressive;
    clip.frameRate.duration = 1;
    clip.frameRate.timescale = 25;
    clip.inFrame = 1000;
    clip.outFrame = 1249;
    clip.byteSize = 1'500'000'000;
    clip.sourceName = "Program";
    clip.inputName = "Camera 1";
    return clip;
}

TEST(ClipTexts, StatusCountsClipsAndExportsUnderWay) {
    // A zero count drops its part together with the separator, so {0, 0} gives an empty string.
    const struct {
        int64_t clips, exporting;
        const char* text;
    } cases[] = {{1, 0, "1 clip"},   {0, 2, "2 exporting"}, {4, 2, "4 clips · 2 exporting"},
                 {0, 0, ""},         {3, 1, "3 clips · 1 exporting"}, {2, 0, "2 clips"}};
    for (const auto& c : cases) EXPECT_EQ(ClipTexts::status(c.clips, c.exporting), c.text) << c.clips << "," << c.exporting;
}

TEST(ClipTexts, FormatLineNamesSizeScanRateFramesAndBytes) {
    // Sizes use decimal units: 1,500,000,000 bytes read as 1.50 GB, where binary units would give
    // about 1.40.
    EXPECT_EQ(ClipTexts::formatLine(clip1080p25()), "1920 × 1080 p25 · 250 frames · 1.50 GB");

    // A rate that isn't whole shows two decimals: 24000/1001 = 23.976 reads 23.98, and 25/2 reads
    // 12.50. Both field orders share the letter i. 100001/4000 = 25.00025 is close enough to 25 to
    // lose its decimals.
    const struct {
        ScanMode scan;
        int32_t timescale, duration;
        const char* scanAndRate;
    } cases[] = {
        {ScanMode::progressive, 30000, 1001, "p29.97"},
        {ScanMode::progressive, 24000, 1001, "p23.98"},
        {ScanMode::progressive, 60000, 1001, "p59.94"},
        {ScanMode::progressive, 50, 1, "p50"},
        {ScanMode::interlacedUpperFieldFirst, 30000, 1001, "i29.97"},
        {ScanMode::interlacedLowerFieldFirst, 25, 1, "i25"},
        {ScanMode::progressiveSegmentedFrame, 25, 1, "PsF25"},
        // Within half a thousandth of a whole number reads as that number.
        {ScanMode::progressive, 100001, 4000, "p25"},
        {ScanMode::progressive, 25, 2, "p12.50"},
    };
    for (const auto& c : cases) {
        ReplayClip clip = clip1080p25();
        clip.format.scanMode = c.scan;
        clip.frameRate.timescale = c.timescale;
        clip.frameRate.duration = c.duration;
        EXPECT_EQ(ClipTexts::formatLine(clip), std::string("1920 × 1080 ") + c.scanAndRate + " · 250 frames · 1.50 GB")
            << c.timescale << "/" << c.duration;
    }
}

TEST(ClipTexts, DurationIsTheInclusiveFrameRangeAtTheClipsRate) {
    EXPECT_EQ(ClipTexts::duration(clip1080p25()), "00:00:10.0");
    ReplayClip ntsc = clip1080p25();
    ntsc.frameRate.timescale = 30000;
    ntsc.frameRate.duration = 1001;
    // Tenths are cut, not rounded: 1800 × 1001 / 30000 = 60.06 s shows as 60.0, where rounding
    // would show 60.1.
    ntsc.inFrame = 0;
    ntsc.outFrame = 1799;  // 1800 frames: 60.06 s
    EXPECT_EQ(ClipTexts::duration(ntsc), "00:01:00.0");
    // The length depends on the difference, not on where the range starts: 1,030,029 - 1,000,000 +
    // 1 = 30,030 frames, a little over 1002 s, or 16 min 42 s.
    ntsc.inFrame = 1'000'000;
    ntsc.outFrame = 1'030'029;  // 30030 frames at 29.97: 1002.002 s
    EXPECT_EQ(ClipTexts::duration(ntsc), "00:16:42.0");
}

TEST(ClipTexts, UnusableSidecarFiguresNeverReachAnIntegerConversion) {
    // Rates with a zero or negative member would divide into an infinity or NaN: "—".
    const std::pair<int32_t, int32_t> rates[] = {{0, 25}, {1, 0}, {-1, 25}, {1, -25}, {0, 0},
                                                 {std::numeric_limits<int32_t>::min(), 1}};
    // Each pair holds the duration first, so {0, 25} is the zero divisor. In the format line the
    // dash replaces just the rate; the scan letter, frame count and size stay.
    for (auto [duration, timescale] : rates) {
        ReplayClip clip = clip1080p25();
        clip.frameRate.duration = duration;
        clip.frameRate.timescale = timescale;
        EXPECT_EQ(ClipTexts::duration(clip), "—") << duration << "/" << timescale;
        EXPECT_EQ(ClipTexts::rate(clip.frameRate), "—");
        EXPECT_EQ(ClipTexts::formatLine(clip), "1920 × 1080 p— · 250 frames · 1.50 GB");
    }

    // Frame numbers whose difference leaves 64 bits are held, never wrapped.
    const struct {
        int64_t in, out, count;
        // Null marks a row whose exact text is not pinned; the loop then checks just that it isn't
        // the dash used for unusable rates.
        const char* duration;
    } ranges[] = {
        {10, 9, 0, "00:00:00.0"},
        {10, 0, -9, "00:00:00.0"},  // out before in: nothing to play
        {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
         nullptr},
        {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min(),
         "00:00:00.0"},
        {0, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(), nullptr},
    };
    // The + 1 of the inclusive count can overflow by itself: for 0..max the difference still fits,
    // but one more does not, so the count is held at max. A count of zero or less gives a zero
    // length, not a dash, because the rate is still usable.
    for (const auto& r : ranges) {
        ReplayClip clip = clip1080p25();
        clip.inFrame = r.in;
        clip.outFrame = r.out;
        EXPECT_EQ(ClipTexts::frameCount(clip), r.count) << r.in << ".." << r.out;
        if (r.duration) EXPECT_EQ(ClipTexts::duration(clip), r.duration) << r.in << ".." << r.out;
        else EXPECT_NE(ClipTexts::duration(clip), "—");  // huge, but a length all the same
    }
}

TEST(ClipTexts, MarkerAndInputCells) {
    ReplayClip clip = clip1080p25();
    // Without a label the marker cell shows a dash, while the compact line falls back to the
    // source and input; a label takes over both.
    EXPECT_EQ(ClipTexts::marker(clip), "—");
    EXPECT_EQ(ClipTexts::input(clip), "Program · Camera 1");
    EXPECT_EQ(ClipTexts::compactSecondLine(clip), "Program · Camera 1");
    clip.markerLabel = "Penalty";
    EXPECT_EQ(ClipTexts::marker(clip), "Penalty");
    EXPECT_EQ(ClipTexts::compactSecondLine(clip), "Penalty");
}

}  // namespace
}  // namespace velmorant
