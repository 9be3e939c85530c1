#pragma once
// A camera or microphone as the system lists it, before a family claims it.
#include <string>

namespace velmorant {

struct PlatformCaptureDevice {
    enum class DeviceType { external, builtIn };

    /// "0x" + 8 hex digits of USB location + 4 of vendor + 4 of product for cameras; a
    /// microphone's identifier contains the same location.
    std::string uniqueID;
    std::string manufacturer;
    /// "UVC Camera VendorID_<decimal> ProductID_<decimal>" for USB devices.
    std::string modelID;
    std::string localizedName;
    DeviceType deviceType = DeviceType::external;
    /// The /dev/video node of a camera; the ALSA card of a microphone.
    std::string systemPath;
};

}  // namespace velmorant
