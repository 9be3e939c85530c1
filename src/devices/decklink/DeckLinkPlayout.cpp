/*
 * Builds the hardware output lists by asking the DLPlayout bridge and translating its records, and
 * wraps an opened bridge device in a playout, or gives null when the bridge has none.
 */
#include "devices/decklink/DeckLinkPlayout.h"

#include <algorithm>
#include <cstdint>

#include "devices/decklink/DLDiscoveryHub.h"

namespace velmorant {

DeckLinkOutputBackend::DeckLinkOutputBackend() : api_(DLDiscoveryHub::shared().api()) {}

std::shared_ptr<DeckLinkPlayout> DeckLinkPlayout::open(decklink::Api& api, const std::string& deviceID) {
    auto device = DLPlayout::open(api, deviceID);
    return device ? std::make_shared<DeckLinkPlayout>(std::move(device)) : nullptr;
}

std::vector<HardwareOutputDevice> DeckLinkPlayout::devices(decklink::Api& api) {
    std::vector<HardwareOutputDevice> list;
    // The connection bits become two separate flags: 3 sets both, 2 only the second, and bits
    // above these are dropped.
    for (const auto& info : DLPlayout::outputDevices(api))
        list.push_back({info.persistentID, info.displayName, (info.outputConnections & 1) != 0,
                        (info.outputConnections & 2) != 0, info.maxAudioChannels});
    return list;
}

HardwareOutputMode DeckLinkPlayout::mode(const DLOutputMode& m) {
    // FrameRate is given 32-bit numbers, so a 64-bit value outside that range is pinned to its
    // nearest end instead of wrapping; 1001 and 60000 pass unchanged.
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {m.modeID, m.name, m.width, m.height, FrameRate(clamp(m.frameDuration), clamp(m.timeScale)),
            m.scanMode == 1 || m.scanMode == 2, m.supports10BitYUV};
}

std::vector<HardwareOutputMode> DeckLinkPlayout::modes(decklink::Api& api, const std::string& deviceID,
                                                       HardwareOutputConnection connection) {
    std::vector<HardwareOutputMode> list;
    for (const auto& m : DLPlayout::modesForDevice(api, deviceID, bridgeValue(connection))) list.push_back(mode(m));
    return list;
}

}  // namespace velmorant
