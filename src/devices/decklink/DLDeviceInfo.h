#pragma once
// What the application shows and keys on about one DeckLink device, read once from its
// attributes and configuration. Failed reads leave the defaults.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "devices/decklink/DeckLinkApi.h"

namespace velmorant {

struct DLDeviceInfo {
    std::string displayName;
    std::string modelName;
    /// The persistent ID in lower-case hex; the display name when it is 0 or unreadable.
    std::string persistentID;
    /// "PCIe", "Thunderbolt", "USB" or empty.
    std::string busName;
    /// The six connection bits (SDI 1, HDMI 2, optical SDI 4, component 8, composite 16,
    /// S-Video 32); 0 when unreadable or when the device's duplex mode is inactive.
    uint64_t inputConnections = 0;
    uint64_t currentInput = 0;
    int64_t maxAudioChannels = 0;
    bool supportsFormatDetection = false;
    bool hasInput = false;

    DLDeviceInfo() = default;
    /// A device on PCIe counts as tunnelled by `hasTunnelledBlackmagicDevice`.
    explicit DLDeviceInfo(decklink::DeckLink& deckLink);
    /// `tunnelled` is asked only for a device on PCIe.
    DLDeviceInfo(decklink::DeckLink& deckLink, const std::function<bool()>& tunnelled);

    /// The persistent ID attribute in lower-case hex, or the display name when it is 0 or
    /// cannot be read.
    static std::string persistentIDOf(decklink::DeckLink& deckLink);

    /// A PCI function of vendor 0xbdbd behind a Thunderbolt link: the function or one of the
    /// bridges above it is marked removable by the kernel, as it marks everything behind an
    /// external-facing (Thunderbolt) port. A heuristic: Linux names no tunnel as such.
    static bool hasTunnelledBlackmagicDevice(const std::filesystem::path& sysfs = "/sys");
};

}  // namespace velmorant
