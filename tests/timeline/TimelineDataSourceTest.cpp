/*
 * Checks the data a timeline view draws from: the stores a TimelineDataSource starts with, how a
 * refill swaps them for another series, and when that source may serve an open archive. The edit
 * tool list and its raw values are covered at the end. A source reads its cuts and removed ranges
 * from the timeline it was given, and without a timeline both are empty.
 */
#include <gtest/gtest.h>

#include "delay/ProgramTimeline.h"
#include "media/WaveformStore.h"
#include "recording/SignalGapStore.h"
#include "timeline/EditTool.h"
#include "timeline/TimelineDataSource.h"
#include "timeline/TimelineThumbnailService.h"

namespace velmorant {
namespace {

// FrameRate takes the length of a frame as a fraction of a second, so this is 60000 / 1001, about
// 59.94 frames per second.
const FrameRate ntsc60(1001, 60000);

TEST(TimelineDataSource, StartsWithEmptyStoresAndNoSeries) {
    const TimelineDataSource source(ntsc60);
    EXPECT_EQ(source.frameRate, ntsc60);
    EXPECT_EQ(source.waveforms->frameRate(), ntsc60);
    EXPECT_EQ(source.waveforms->capacityFrames(), WaveformStore(ntsc60, 14400).capacityFrames());
    // Guards against a capacity that is equal on both sides yet far too small: 14400 seconds at
    // about 59.94 frames per second is some 863,000 frames, just above the 862,560 asked for here.
    EXPECT_GT(source.waveforms->capacityFrames(), int64_t(14400 * 59.9));
    EXPECT_EQ(source.waveforms->count(), 0);
    EXPECT_EQ(source.gaps->gaps(FrameRange{INT64_MIN, INT64_MAX}), SignalGapStore::Gaps{});
    EXPECT_EQ(SignalGapStore::capacity, 2000);
    EXPECT_EQ(source.thumbnails, nullptr);
    EXPECT_EQ(source.timeline, nullptr);
    EXPECT_EQ(source.seriesID, std::nullopt);
    EXPECT_TRUE(source.removed().empty());
    EXPECT_TRUE(source.cuts().empty());
}

// The source is given content at one rate first, so that anything surviving the refill would show
// up in the checks after it.
TEST(TimelineDataSource, RefillTakesTheSeriesAndEmptiesTheStores) {
    TimelineDataSource source(ntsc60);
    source.gaps->record(10, false);
    // No sample source or decoder is needed, because the picture is put in with store() and
    // nothing is requested.
    const auto old = TimelineThumbnailService::create(nullptr, nullptr, VideoColorspace::rec709, 48, 1 << 20);
    old->store(PixelBuffer::create(PixelFormat::bgra, 85, 48), 5);
    source.thumbnails = old;

    const FrameRate pal(1, 25);
    const auto timeline = std::make_shared<ProgramTimeline>(pal);
    timeline->cut(40);
    EditDecision removal;
    removal.sourceStart = 100;
    removal.sourceEnd = 160;
    removal.action = EditAction::remove();
    timeline->apply(removal);
    const auto fresh = TimelineThumbnailService::create(nullptr, nullptr, VideoColorspace::rec709, 48, 1 << 20);
    const Uuid series = Uuid::random();
    source.refill(fresh, pal, series, timeline);

    // The test still holds the old service, so an empty answer shows that refill cleared it and
    // did not merely drop its own pointer.
    EXPECT_EQ(old->imageNear(5, 0), nullptr) << "the previous series' decoder is cleared";
    EXPECT_EQ(source.thumbnails, fresh);
    EXPECT_EQ(source.frameRate, pal);
    EXPECT_EQ(source.waveforms->frameRate(), pal);
    EXPECT_EQ(source.seriesID, series);
    EXPECT_EQ(source.gaps->gaps(FrameRange{0, 100}), SignalGapStore::Gaps{});
    EXPECT_EQ(source.cuts(), std::vector<int64_t>{40});
    EXPECT_EQ(source.removed(), (std::vector<HalfOpenFrameRange>{{100, 160}}));
}

TEST(TimelineDataSource, FootageDataIsTheLiveSourceUnlessAnArchiveOfAnotherSeriesIsOpen) {
    const auto live = std::make_shared<TimelineDataSource>(ntsc60);
    const Uuid held = Uuid::random(), other = Uuid::random();
    live->seriesID = held;
    const auto unfilled = std::make_shared<TimelineDataSource>(ntsc60);
    struct Case {
        const char* what;
        std::shared_ptr<TimelineDataSource> source;
        std::optional<Uuid> archive;
        std::shared_ptr<TimelineDataSource> expected;
    };
    // Pointers are compared, so a match means the very same source. A source whose seriesID is
    // unset matches no archive, and without an archive the source is passed through even when
    // null.
    const Case cases[] = {
        {"no archive", live, std::nullopt, live},
        {"archive of the series held", live, held, live},
        {"archive of another series", live, other, nullptr},
        {"archive, source without a series", unfilled, held, nullptr},
        {"archive, no source", nullptr, held, nullptr},
        {"no archive, no source", nullptr, std::nullopt, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(footageTimelineData(c.source, c.archive), c.expected) << c.what;
}

TEST(EditTool, ListsPointerRangeBladeAndKnowsOnlyItsOwnRawValues) {
    // Must stop the test on failure, since the loop below indexes the list up to 2.
    ASSERT_EQ(allEditTools.size(), 3u);
    struct Case {
        EditTool tool;
        const char *raw, *title, *key;
    };
    const Case cases[] = {{EditTool::pointer, "pointer", "Pointer", "A"},
                          {EditTool::range, "range", "Range", "Shift+A"},
                          {EditTool::blade, "blade", "Blade", "B"}};
    for (size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allEditTools[i], c.tool);
        EXPECT_EQ(rawValue(c.tool), c.raw);
        EXPECT_EQ(title(c.tool), c.title);
        EXPECT_EQ(keyText(c.tool), c.key);
        EXPECT_EQ(editToolFromRawValue(c.raw), c.tool);
    }
    // Matching is exact: a capital letter, a trailing space or an empty string gives no tool.
    for (const char* wrong : {"Pointer", "", "blade ", "arrow.up.left"})
        EXPECT_EQ(editToolFromRawValue(wrong), std::nullopt) << wrong;
}

}  // namespace
}  // namespace velmorant
