#pragma once
// Colours written as hex text (stored marker colours, fixed colours in the program), read without
// Qt so that the engines can use them too.
#include <optional>
#include <string_view>

namespace velmorant {

/// An sRGB colour, each channel from 0 to 1.
struct Rgba {
    double red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const Rgba&) const = default;
};

/// "RRGGBB" (opaque) or "RRGGBBAA", either case, with at most one leading "#", after the white
/// space and line breaks at both ends (Unicode's, in UTF-8) are removed. None for any other text:
/// another length, a sign, a "0x" prefix, inner spaces, anything that is not a hex digit.
std::optional<Rgba> rgbaFromHex(std::string_view text);

}  // namespace velmorant
