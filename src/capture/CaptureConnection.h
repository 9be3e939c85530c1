#pragma once
// The physical or logical input a device captures from. Stored texts go into settings.
#include <array>
#include <optional>
#include <string_view>

namespace velmorant {

enum class CaptureConnection { sdi, hdmi, opticalSDI, component, composite, sVideo, usb, virtual_ };

/// Every connection, in this order.
constexpr std::array<CaptureConnection, 8> allCaptureConnections{
    CaptureConnection::sdi,       CaptureConnection::hdmi,   CaptureConnection::opticalSDI,
    CaptureConnection::component, CaptureConnection::composite, CaptureConnection::sVideo,
    CaptureConnection::usb,       CaptureConnection::virtual_};

/// The stored text: "sdi", "hdmi", "opticalSDI", "component", "composite", "sVideo", "usb", "virtual".
std::string_view toString(CaptureConnection connection);
/// Exact (case-sensitive) stored text only.
std::optional<CaptureConnection> captureConnectionFromString(std::string_view text);
/// Operator-facing name ("SDI", …, "USB input", "Internal"); a series takes it as its input name.
std::string_view label(CaptureConnection connection);

}  // namespace velmorant
