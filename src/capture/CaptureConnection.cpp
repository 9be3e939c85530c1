/*
 * Maps each connection to two independent texts, one for storage and one for the operator. Reading
 * compares against the texts that writing produces, so the two directions cannot drift apart. A
 * stored text must stay as it is, or settings saved with it no longer load; a label can change
 * without that effect.
 */
#include "capture/CaptureConnection.h"

namespace velmorant {

std::string_view toString(CaptureConnection c) {
    switch (c) {
        case CaptureConnection::sdi: return "sdi";
        case CaptureConnection::hdmi: return "hdmi";
        case CaptureConnection::opticalSDI: return "opticalSDI";
        case CaptureConnection::component: return "component";
        case CaptureConnection::composite: return "composite";
        case CaptureConnection::sVideo: return "sVideo";
        case CaptureConnection::usb: return "usb";
        case CaptureConnection::virtual_: return "virtual";
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new connection is not handled.
    return "sdi";
}

std::optional<CaptureConnection> captureConnectionFromString(std::string_view text) {
    for (auto c : allCaptureConnections)
        if (toString(c) == text) return c;
    return std::nullopt;
}

std::string_view label(CaptureConnection c) {
    switch (c) {
        case CaptureConnection::sdi: return "SDI";
        case CaptureConnection::hdmi: return "HDMI";
        case CaptureConnection::opticalSDI: return "Optical SDI";
        case CaptureConnection::component: return "Component";
        case CaptureConnection::composite: return "Composite";
        case CaptureConnection::sVideo: return "S-Video";
        case CaptureConnection::usb: return "USB input";
        case CaptureConnection::virtual_: return "Internal";
    }
    return "";
}

}  // namespace velmorant
