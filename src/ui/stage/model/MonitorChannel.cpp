/*
 * Maps each channel to its picture store and its name, and packs the store mapping with a latency
 * report for the monitors to use.
 */
#include "ui/stage/model/MonitorChannel.h"

#include <utility>

namespace velmorant {

VideoFrameStore& frameStore(const MonitorStores& stores, MonitorChannel channel) {
    // There is no default case, so a compiler that checks enum switches can point out a channel
    // added without a store. The return after the switch serves a value outside the enumeration.
    switch (channel) {
        case MonitorChannel::program: return stores.programMonitor;
        case MonitorChannel::live: return stores.live;
        case MonitorChannel::replay: return stores.replay;
        case MonitorChannel::review: return stores.review;
        case MonitorChannel::onAir: return stores.onAir;
        case MonitorChannel::mediaPreview: return stores.mediaPreview;
        case MonitorChannel::switcherPreview: return stores.previewBus;
    }
    return stores.programMonitor;
}

MonitorPictures monitorPictures(const MonitorStores& stores, std::function<void(double ms)> reportLiveLatency) {
    // Capturing `stores` by value copies its references, not the stores: they must outlive the
    // returned function.
    return {[stores](MonitorChannel channel) -> VideoFrameStore& { return frameStore(stores, channel); },
            std::move(reportLiveLatency)};
}

std::string_view toString(MonitorChannel channel) {
    // The views point to string literals and so stay valid.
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
