/*
 * Converts the menu's sizes to and from their names and stored heights, and works out the bar's
 * height and a tile's greatest width. A stored number can go through `readChosenHeight`,
 * `barHeight` and `maxTileWidth` in that order, with 0 meaning automatic.
 */
#include "ui/tiles/model/InputTileSize.h"

#include <algorithm>
#include <cmath>

#include "settings/DefaultsStore.h"
#include "settings/SettingsReaders.h"

namespace velmorant::InputTileSizes {

std::string rawValue(InputTileSize size) {
    switch (size) {
        case InputTileSize::compact: return "compact";
        case InputTileSize::regular: return "regular";
        case InputTileSize::large: return "large";
    }
    return "regular";
}

std::optional<InputTileSize> fromRawValue(const std::string& raw) {
    // Searching through `rawValue` keeps the names in one place. The match is case-sensitive, so
    // "Compact" finds nothing.
    for (InputTileSize size : all)
        if (rawValue(size) == raw) return size;
    return std::nullopt;
}

std::string label(InputTileSize size) {
    std::string text = rawValue(size);
    // The cast matters because `toupper` is undefined for negative char values.
    text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

double storedHeight(InputTileSize size) {
    switch (size) {
        case InputTileSize::compact: return 58;
        case InputTileSize::regular: return 0;
        case InputTileSize::large: return 120;
    }
    return 0;
}

std::optional<InputTileSize> matching(double stored) {
    if (!std::isfinite(stored) || stored <= 0) return InputTileSize::regular;
    if (stored == 58) return InputTileSize::compact;
    if (stored == 120) return InputTileSize::large;
    return std::nullopt;
}

double barHeight(double chosenHeight, bool compact) {
    // 30 becomes 58 and 250 becomes 200. Without the finite test, infinity would clamp to 200
    // instead of reading as automatic.
    if (std::isfinite(chosenHeight) && chosenHeight > 0) return std::clamp(chosenHeight, minimumHeight, maximumHeight);
    return compact ? compactHeight : regularHeight;
}

// A height of 72 gives exactly 128, 58 gives 103 and is raised to 128, and 120 gives 213.
double maxTileWidth(double barHeight) { return std::max(minimumMaxWidth, std::round(barHeight * 16 / 9)); }

double readChosenHeight(const DefaultsStore& store) {
    const auto stored = SettingsReaders::number(store.object(heightKey));
    return stored && std::isfinite(*stored) ? *stored : 0;
}

}  // namespace velmorant::InputTileSizes
