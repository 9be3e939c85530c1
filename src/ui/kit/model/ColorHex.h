#pragma once
// Colours written as hex text, as markers and presets store them.
#include <optional>
#include <string_view>

#include <QColor>

namespace velmorant {

/// "#RRGGBB" or "#RRGGBBAA" as an sRGB colour, read as `rgbaFromHex` reads it (format/HexColor.h):
/// surrounding white space and the leading "#" are optional. None for any other text.
std::optional<QColor> colorFromHex(std::string_view text);

}  // namespace velmorant
