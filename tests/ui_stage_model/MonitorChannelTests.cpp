// The monitor channels over a set of picture stores: each channel shows its own store, and the
// pictures made of the stores hand the live latency to the report they were given.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "capture/VideoFrameStore.h"
#include "ui/stage/model/MonitorChannel.h"

namespace velmorant {
namespace {

struct Stores {
    VideoFrameStore programMonitor, live, replay, review, onAir, mediaPreview, previewBus;
    MonitorStores refs() { return {programMonitor, live, replay, review, onAir, mediaPreview, previewBus}; }
};

TEST(MonitorChannel, EachChannelShowsItsOwnStoreAndThePicturesReportTheLiveLatency) {
    Stores stores;
    const MonitorStores refs = stores.refs();
    const struct {
        MonitorChannel channel;
        const VideoFrameStore* store;
    } rows[] = {
        {MonitorChannel::program, &stores.programMonitor}, {MonitorChannel::live, &stores.live},
        {MonitorChannel::replay, &stores.replay},          {MonitorChannel::review, &stores.review},
        {MonitorChannel::onAir, &stores.onAir},            {MonitorChannel::mediaPreview, &stores.mediaPreview},
        {MonitorChannel::switcherPreview, &stores.previewBus},
    };
    ASSERT_EQ(std::size(rows), std::size(allMonitorChannels));
    std::vector<double> reported;
    const MonitorPictures pictures = monitorPictures(refs, [&](double ms) { reported.push_back(ms); });
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(toString(row.channel)));
        EXPECT_EQ(&frameStore(refs, row.channel), row.store);
        EXPECT_EQ(&pictures.store(row.channel), row.store);
    }
    pictures.reportLiveLatency(12.5);
    pictures.reportLiveLatency(40);
    EXPECT_EQ(reported, (std::vector<double>{12.5, 40}));
}

}  // namespace
}  // namespace velmorant
