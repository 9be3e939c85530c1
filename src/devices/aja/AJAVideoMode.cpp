/*
 * Builds mode descriptions from the backend's format facts, with the frame rate kept as an exact
 * fraction. A format passes only if it is defined, has a known rate and has a picture size; the
 * mode list drops the others silently and keeps the offered order.
 */
#include "devices/aja/AJAVideoMode.h"

namespace velmorant {

std::optional<AJAFrameRate> ajaFrameRate(uint32_t rateValue) {
    switch (rateValue) {
        case 1: return AJAFrameRate{1000, 60000};
        case 2: return AJAFrameRate{1001, 60000};
        case 3: return AJAFrameRate{1000, 30000};
        case 4: return AJAFrameRate{1001, 30000};
        case 5: return AJAFrameRate{1000, 25000};
        case 6: return AJAFrameRate{1000, 24000};
        case 7: return AJAFrameRate{1001, 24000};
        case 8: return AJAFrameRate{1000, 50000};
        case 9: return AJAFrameRate{1000, 48000};
        case 10: return AJAFrameRate{1001, 48000};
        default: return std::nullopt;
    }
}

AJAFrameRate ajaFrameRateOrDefault(uint32_t rateValue) {
    return ajaFrameRate(rateValue).value_or(AJAFrameRate{1001, 30000});
}

std::optional<AJAVideoMode> AJAVideoMode::modeForFormat(const aja::AjaBackend& backend, uint32_t format) {
    if (!aja::isDefinedVideoFormat(format)) return std::nullopt;
    auto rate = ajaFrameRate(backend.frameRateOfFormat(format));
    if (!rate) return std::nullopt;
    // The pixel format is arbitrary here, since only the line and pixel counts are read and not
    // the row size.
    auto descriptor = backend.formatDescriptor(format, aja::fbf8BitYCbCr);
    if (!descriptor || descriptor->pixelsPerLine <= 0 || descriptor->lines - descriptor->firstActiveLine <= 0)
        return std::nullopt;
    AJAVideoMode mode;
    mode.formatID = format;
    mode.name = backend.formatText(format, false);
    mode.width = descriptor->pixelsPerLine;
    mode.height = descriptor->lines - descriptor->firstActiveLine;
    mode.frameDuration = rate->frameDuration;
    mode.timeScale = rate->timeScale;
    // Segmented frame is tested first because `isProgressive` is true for it as well. Format 6
    // gives 2, format 8 gives 0 and format 2 gives 1.
    mode.scanMode = backend.isPSF(format) ? 2 : backend.isProgressive(format) ? 0 : 1;
    return mode;
}

std::vector<AJAVideoMode> AJAVideoMode::allOfferedModes(const aja::AjaBackend& backend) {
    std::vector<AJAVideoMode> modes;
    for (uint32_t format : kOfferedFormats)
        if (auto mode = modeForFormat(backend, format)) modes.push_back(*mode);
    return modes;
}

}  // namespace velmorant
