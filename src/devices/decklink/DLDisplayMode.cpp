#include "devices/decklink/DLDisplayMode.h"

namespace velmorant {

using namespace decklink;

DLDisplayMode::DLDisplayMode(const DisplayMode& mode, Input* input, uint32_t connection) {
    modeID = mode.mode();
    name = mode.name().value_or("");
    width = mode.width();
    height = mode.height();
    int64_t duration = 0, scale = 0;
    if (succeeded(mode.frameRate(duration, scale))) {
        frameDuration = duration;
        timeScale = scale;
    }
    switch (mode.fieldDominance()) {
        case fieldUpperFirst: scanMode = 1; break;
        case fieldLowerFirst: scanMode = 2; break;
        case fieldProgressiveSegmented: scanMode = 3; break;
        default: scanMode = 0; break;
    }
    isRec2020 = (mode.flags() & displayModeColorspaceRec2020) != 0;
    if (input) {
        auto supports = [&](uint32_t pixelFormat) {
            bool supported = false;
            return succeeded(input->doesSupportVideoMode(connection, modeID, pixelFormat, noConversion, 0, supported)) &&
                   supported;
        };
        supports8BitYUV = supports(pixelFormat8BitYUV);
        supports10BitYUV = supports(pixelFormat10BitYUV);
    }
}

}  // namespace velmorant
