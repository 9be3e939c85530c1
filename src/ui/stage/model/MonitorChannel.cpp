#include "ui/stage/model/MonitorChannel.h"

#include "app/AppState.h"

namespace velmorant {

VideoFrameStore& frameStore(AppState& state, MonitorChannel channel) {
    switch (channel) {
        case MonitorChannel::program: return state.programMonitorFrameStore;
        case MonitorChannel::live: return state.liveFrameStore;
        case MonitorChannel::replay: return state.replayFrameStore;
        case MonitorChannel::review: return state.reviewFrameStore;
        case MonitorChannel::onAir: return state.onAirFrameStore;
        case MonitorChannel::mediaPreview: return state.mediaPreviewFrameStore;
        case MonitorChannel::switcherPreview: return state.previewBusFrameStore;
    }
    return state.programMonitorFrameStore;
}

MonitorPictures monitorPictures(AppState& state) {
    return {[&state](MonitorChannel channel) -> VideoFrameStore& { return frameStore(state, channel); },
            [&state](double ms) { state.reportLiveLatency(ms); }};
}

std::string_view toString(MonitorChannel channel) {
    switch (channel) {
        case MonitorChannel::program: return "program";
        case MonitorChannel::live: return "live";
        case MonitorChannel::replay: return "replay";
        case MonitorChannel::review: return "review";
        case MonitorChannel::onAir: return "onAir";
        case MonitorChannel::mediaPreview: return "mediaPreview";
        case MonitorChannel::switcherPreview: return "switcherPreview";
    }
    return "program";
}

}  // namespace velmorant
