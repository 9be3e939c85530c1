/*
 * Turns device families into their stored texts and back; the reverse lookup runs the forward one
 * over the list of families, so the two directions cannot disagree.
 */
#include "capture/CaptureManufacturer.h"

namespace velmorant {

std::string_view toString(CaptureManufacturer m) {
    switch (m) {
        case CaptureManufacturer::blackmagic: return "blackmagic";
        case CaptureManufacturer::aja: return "aja";
        case CaptureManufacturer::usb: return "usb";
        case CaptureManufacturer::network: return "network";
        case CaptureManufacturer::ndi: return "ndi";
        case CaptureManufacturer::srt: return "srt";
        case CaptureManufacturer::mock: return "mock";
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer.
    return "mock";
}

std::optional<CaptureManufacturer> captureManufacturerFromString(std::string_view text) {
    for (auto m : allCaptureManufacturers)
        if (toString(m) == text) return m;
    return std::nullopt;
}

}  // namespace velmorant
