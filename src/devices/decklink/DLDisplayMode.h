#pragma once
// One display mode of a DeckLink input, read once from the driver.
#include <cstdint>
#include <string>

#include "devices/decklink/DeckLinkApi.h"

namespace velmorant {

struct DLDisplayMode {
    uint32_t modeID = 0;
    std::string name;
    int64_t width = 0;
    int64_t height = 0;
    /// A frame lasts frameDuration ÷ timeScale seconds (0/0 when the driver gave no rate).
    int64_t frameDuration = 0;
    int64_t timeScale = 0;
    /// 0 progressive, 1 upper field first, 2 lower field first, 3 segmented frame.
    int scanMode = 0;
    bool supports8BitYUV = false;
    bool supports10BitYUV = false;
    bool isRec2020 = false;

    DLDisplayMode() = default;
    /// Reads `mode`; the support flags ask `input` (false without one) at `connection`.
    DLDisplayMode(const decklink::DisplayMode& mode, decklink::Input* input, uint32_t connection);

    /// The scan number of a field dominance.
    static int scanModeOf(uint32_t fieldDominance);
    /// The mode's rate as the driver gives it; 0/0 when it gives none.
    static void frameRateOf(const decklink::DisplayMode& mode, int64_t& frameDuration, int64_t& timeScale);
};

}  // namespace velmorant
