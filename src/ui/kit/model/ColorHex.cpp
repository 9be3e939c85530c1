/*
 * Has rgbaFromHex read the text and turns its four channels into a QColor, passing a failed
 * reading on as none.
 */
#include "ui/kit/model/ColorHex.h"

#include "format/HexColor.h"

namespace velmorant {

std::optional<QColor> colorFromHex(std::string_view text) {
    const auto rgba = rgbaFromHex(text);
    if (!rgba) return std::nullopt;
    return QColor::fromRgbF(float(rgba->red), float(rgba->green), float(rgba->blue), float(rgba->alpha));
}

}  // namespace velmorant
