#pragma once
// What a monitor shows: one of the model's picture stores.
#include <functional>
#include <string_view>

#include "base/WholeModelFor.h"

namespace velmorant {

class VideoFrameStore;

enum class MonitorChannel { program, live, replay, review, onAir, mediaPreview, switcherPreview };

inline constexpr MonitorChannel allMonitorChannels[] = {
    MonitorChannel::program,      MonitorChannel::live,           MonitorChannel::replay,
    MonitorChannel::review,       MonitorChannel::onAir,          MonitorChannel::mediaPreview,
    MonitorChannel::switcherPreview};

/// The model's picture stores a monitor can show.
struct MonitorStores {
    VideoFrameStore& programMonitor;
    VideoFrameStore& live;
    VideoFrameStore& replay;
    VideoFrameStore& review;
    VideoFrameStore& onAir;
    VideoFrameStore& mediaPreview;
    VideoFrameStore& previewBus;

    template <class Model>
    static MonitorStores of(Model& model) {
        return {model.programMonitorFrameStore, model.liveFrameStore, model.replayFrameStore, model.reviewFrameStore,
                model.onAirFrameStore,          model.mediaPreviewFrameStore, model.previewBusFrameStore};
    }
};

/// The store that the channel shows: program → the Program monitor's store, live → the live
/// store, switcherPreview → the preview bus store, the others their namesakes.
VideoFrameStore& frameStore(const MonitorStores& stores, MonitorChannel channel);
/// The same of the model's stores.
template <class Model>
    requires WholeModelFor<Model, MonitorStores>
VideoFrameStore& frameStore(Model& model, MonitorChannel channel) {
    return frameStore(MonitorStores::of(model), channel);
}

/// Where a monitor's pictures come from: the store each channel shows, and where the live
/// channel's surface reports how late its frames are drawn.
struct MonitorPictures {
    std::function<VideoFrameStore&(MonitorChannel channel)> store;
    std::function<void(double ms)> reportLiveLatency;
};
/// The stores as `frameStore` picks them, and `reportLiveLatency`.
MonitorPictures monitorPictures(const MonitorStores& stores, std::function<void(double ms)> reportLiveLatency);
/// The model's stores and its live latency report.
template <class Model>
MonitorPictures monitorPictures(Model& model) {
    return monitorPictures(MonitorStores::of(model), [&model](double ms) { model.reportLiveLatency(ms); });
}

/// "program", "live", …, "switcherPreview".
std::string_view toString(MonitorChannel channel);

}  // namespace velmorant
