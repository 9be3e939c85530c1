#pragma once
// How a device is to capture; saved with the input settings.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "capture/CaptureConnection.h"
#include "capture/CaptureFormat.h"

namespace velmorant {

struct CaptureConfiguration {
    CaptureConnection connection = CaptureConnection::sdi;
    /// The wanted video format.
    CaptureFormat format;
    /// Follow the incoming format where the device can detect it.
    bool autoDetectFormat = false;
    /// Audio channels to capture; 0 or less means no audio.
    int64_t audioChannels = 0;
    int64_t audioBitDepth = 32;

    /// SDI, 1920 × 1080 progressive at 59.94 (1001 / 60000), 8-bit 4:2:2, Rec. 709, format
    /// detection on, 8 channels of 32-bit audio: what a capture session starts with and what
    /// the settings hold until the operator chooses otherwise.
    static CaptureConfiguration standard();

    bool operator==(const CaptureConfiguration&) const = default;
};

/// Keys "connection", "format", "autoDetectFormat", "audioChannels", "audioBitDepth".
nlohmann::json toJson(const CaptureConfiguration& configuration);
/// All five keys required with their types; an unknown connection text is a JsonDecodeError.
CaptureConfiguration captureConfigurationFromJson(const nlohmann::json& json);

}  // namespace velmorant
