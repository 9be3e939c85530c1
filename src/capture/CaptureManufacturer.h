#pragma once
// Device families. The stored texts are written into settings and show projects.
#include <array>
#include <optional>
#include <string_view>

namespace velmorant {

enum class CaptureManufacturer { blackmagic, aja, usb, network, ndi, srt, mock };

/// Every family, in this order.
constexpr std::array<CaptureManufacturer, 7> allCaptureManufacturers{
    CaptureManufacturer::blackmagic, CaptureManufacturer::aja, CaptureManufacturer::usb,
    CaptureManufacturer::network,    CaptureManufacturer::ndi, CaptureManufacturer::srt,
    CaptureManufacturer::mock};

/// The stored text: "blackmagic", "aja", "usb", "network", "ndi", "srt", "mock".
std::string_view toString(CaptureManufacturer manufacturer);
/// Exact (case-sensitive) stored text only.
std::optional<CaptureManufacturer> captureManufacturerFromString(std::string_view text);

}  // namespace velmorant
