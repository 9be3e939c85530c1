#pragma once
// The 5 × 7 bitmap font of the test pattern's texts: digits, ":;.-/", space and A–Z.
#include <array>
#include <cstdint>
#include <optional>

namespace velmorant::PixelFont {

/// Seven rows, top to bottom; bit 4 is the leftmost of the five columns.
using Rows = std::array<uint8_t, 7>;

/// The rows of `character`, upper-cased first (so "p" draws as "P"); absent without a glyph.
std::optional<Rows> rows(char32_t character);

}  // namespace velmorant::PixelFont
