#pragma once
// The inputs bar's height and its tiles' widths, and the sizes the "Input Tile Size" menu offers.
// The stored height "deck.inputs.height" has several writers (this menu, the deck's resize
// handle, the workspaces); all of them write the defaults store, whose change notification
// resizes the bar.
#include <array>
#include <optional>
#include <string>

namespace velmorant {

class DefaultsStore;

enum class InputTileSize { compact, regular, large };

namespace InputTileSizes {

inline constexpr const char* heightKey = "deck.inputs.height";
inline constexpr double minimumHeight = 58, maximumHeight = 200;
inline constexpr double regularHeight = 72, compactHeight = 58;
inline constexpr double minimumMaxWidth = 128;
inline constexpr double corner = 6;

inline constexpr std::array<InputTileSize, 3> all{InputTileSize::compact, InputTileSize::regular, InputTileSize::large};

std::string rawValue(InputTileSize size);
std::optional<InputTileSize> fromRawValue(const std::string& raw);
/// "Compact", "Regular", "Large".
std::string label(InputTileSize size);
/// What choosing the size stores: 58, 0 (automatic) or 120.
double storedHeight(InputTileSize size);
/// The size a stored height stands for: 0 or less (and what is not a finite number) is regular,
/// exactly 58 compact, exactly 120 large; any other height (dragged) none.
std::optional<InputTileSize> matching(double stored);

/// The bar's height: a chosen height clamped to 58…200; automatic (0 or less, or not a finite
/// number) 72, or 58 in the compact deck.
double barHeight(double chosenHeight, bool compact);
/// The widest a tile may grow: h × 16 ÷ 9 rounded (halves away from zero), at least 128.
double maxTileWidth(double barHeight);

/// The stored height as a number; 0 when absent or unreadable.
double readChosenHeight(const DefaultsStore& store);

}  // namespace InputTileSizes
}  // namespace velmorant
