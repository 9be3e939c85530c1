#pragma once
// What a monitor shows: one of the model's picture stores.
#include <functional>
#include <string_view>

namespace velmorant {

class AppState;
class VideoFrameStore;

enum class MonitorChannel { program, live, replay, review, onAir, mediaPreview, switcherPreview };

inline constexpr MonitorChannel allMonitorChannels[] = {
    MonitorChannel::program,      MonitorChannel::live,           MonitorChannel::replay,
    MonitorChannel::review,       MonitorChannel::onAir,          MonitorChannel::mediaPreview,
    MonitorChannel::switcherPreview};

/// The store of the model that the channel shows: program → the Program monitor's store, live →
/// the live store, switcherPreview → the preview bus store, the others their namesakes.
VideoFrameStore& frameStore(AppState& state, MonitorChannel channel);

/// Where a monitor's pictures come from: the store each channel shows, and where the live
/// channel's surface reports how late its frames are drawn.
struct MonitorPictures {
    std::function<VideoFrameStore&(MonitorChannel channel)> store;
    std::function<void(double ms)> reportLiveLatency;
};
/// The model's stores (as `frameStore` picks them) and its live latency report.
MonitorPictures monitorPictures(AppState& state);

/// "program", "live", …, "switcherPreview".
std::string_view toString(MonitorChannel channel);

}  // namespace velmorant
