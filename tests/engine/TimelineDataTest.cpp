// The editing timeline's data source: made once with the coordinator and shared with the model,
// refilled for every new series.
#include <gtest/gtest.h>

#include "ReplayFixture.h"
#include "delay/ProgramTimeline.h"
#include "media/WaveformStore.h"
#include "timeline/TimelineDataSource.h"
#include "timeline/TimelineThumbnailService.h"

namespace velmorant {
namespace {

class TimelineDataTest : public test::ReplayFixture {};

TEST_F(TimelineDataTest, OneSourceIsSharedWithTheModelAndRefilledForEachSeries) {
    build();
    const std::shared_ptr<TimelineDataSource> data = state->timelineData;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->frameRate, (FrameRate{1001, 60000}));
    EXPECT_EQ(data->seriesID, std::nullopt);
    EXPECT_EQ(data->thumbnails, nullptr);
    EXPECT_EQ(state->footageTimelineData(), data);

    const RecordingSeries first = startSeries(FrameRate{1001, 30000});
    EXPECT_EQ(state->timelineData, data) << "refilled, never replaced";
    EXPECT_EQ(data->seriesID, first.id);
    EXPECT_EQ(data->frameRate, (FrameRate{1001, 30000}));
    EXPECT_EQ(data->waveforms->frameRate(), (FrameRate{1001, 30000}));
    EXPECT_EQ(data->timeline.get(), coordinator->programTimeline());
    const std::shared_ptr<TimelineThumbnailService> firstThumbnails = data->thumbnails;
    ASSERT_NE(firstThumbnails, nullptr);
    EXPECT_EQ(firstThumbnails->thumbnailHeight(), 48);
    EXPECT_EQ(firstThumbnails->maxCachedBytes(), 33'554'432);
    firstThumbnails->store(PixelBuffer::create(PixelFormat::bgra, 85, 48), 10);

    const RecordingSeries second = startSeries();
    EXPECT_EQ(data->seriesID, second.id);
    EXPECT_NE(data->thumbnails, firstThumbnails);
    EXPECT_EQ(firstThumbnails->imageNear(10, 0), nullptr) << "the previous series' thumbnails are cleared";
    EXPECT_EQ(data->timeline.get(), coordinator->programTimeline());
}

}  // namespace
}  // namespace velmorant
