#pragma once
// What lists and pickers show of a present device. Kept in memory only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "capture/CaptureConnection.h"
#include "capture/CaptureDeviceID.h"

namespace velmorant {

struct CaptureDeviceInfo {
    CaptureDeviceID id;
    /// Display name; used in log lines and as a series' device name.
    std::string name;
    std::string modelName;
    /// How the device is attached (bus, transport).
    std::string busName;
    /// Connections it can capture from, in the device's order.
    std::vector<CaptureConnection> inputs;
    /// Audio channels it can deliver; 0 means no audio at all.
    int64_t maxAudioChannels = 0;
    bool supportsFormatDetection = false;

    bool operator==(const CaptureDeviceInfo&) const = default;
};

}  // namespace velmorant

template <>
struct std::hash<velmorant::CaptureDeviceInfo> {
    size_t operator()(const velmorant::CaptureDeviceInfo& info) const noexcept;
};
