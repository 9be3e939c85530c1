/*
 * Copies a driver display mode into plain values, asking the input about pixel formats if one is
 * given, and supplies the rate and scan conversions that playout uses as well.
 */
#include "devices/decklink/DLDisplayMode.h"

namespace velmorant {

using namespace decklink;

DLDisplayMode::DLDisplayMode(const DisplayMode& mode, Input* input, uint32_t connection) {
    modeID = mode.mode();
    name = mode.name().value_or("");
    width = mode.width();
    height = mode.height();
    frameRateOf(mode, frameDuration, timeScale);
    scanMode = scanModeOf(mode.fieldDominance());
    isRec2020 = (mode.flags() & displayModeColorspaceRec2020) != 0;
    if (input) {
        auto supports = [&](uint32_t pixelFormat) {
            bool supported = false;
            // A failed query counts as unsupported, whatever it left in the flag.
            return succeeded(input->doesSupportVideoMode(connection, modeID, pixelFormat, noConversion, 0, supported)) &&
                   supported;
        };
        supports8BitYUV = supports(pixelFormat8BitYUV);
        supports10BitYUV = supports(pixelFormat10BitYUV);
    }
}

int DLDisplayMode::scanModeOf(uint32_t fieldDominance) {
    switch (fieldDominance) {
        case fieldUpperFirst: return 1;
        case fieldLowerFirst: return 2;
        case fieldProgressiveSegmented: return 3;
        // Progressive and any unknown dominance both give 0.
        default: return 0;
    }
}

void DLDisplayMode::frameRateOf(const DisplayMode& mode, int64_t& frameDuration, int64_t& timeScale) {
    // Read into locals so that a failed call cannot leave one value set: the pair is 0/0 or the
    // driver's own, such as 1001/30000 for 29.97 frames a second.
    int64_t duration = 0, scale = 0;
    if (succeeded(mode.frameRate(duration, scale))) {
        frameDuration = duration;
        timeScale = scale;
    } else {
        frameDuration = timeScale = 0;
    }
}

}  // namespace velmorant
