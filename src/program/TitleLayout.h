#pragma once
// Where the bars and lines of a title go, computed apart from drawing so the geometry does not
// depend on the fonts of the machine: the text measurer is injected.
//
// Coordinates are pixels from the bottom-left corner of the image, y upwards; a line's
// position is the left end of its baseline. Sizes are fractions of the image's width W and
// height H, so a title looks the same at any resolution.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/TitleContent.h"

namespace velmorant {

/// Straight (not premultiplied) sRGB colour, components 0 … 1.
struct TitleColour {
    double red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const TitleColour&) const = default;
};

/// The accent colours, at opacity 0.95.
TitleColour accentColour(TitleAccent accent);
/// The dark bar under a lower third's second line: (0.06, 0.06, 0.07) at 0.82.
TitleColour secondLineBarColour();

enum class TitleFontWeight { regular, bold };

/// Typographic width of a single line of text set at `size` points (1 point = 1 pixel).
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double width(std::string_view text, double size, TitleFontWeight weight) const = 0;
};

struct TitleBar {
    double x = 0, y = 0, width = 0, height = 0;
    TitleColour colour;
};

struct TitleLine {
    std::string text;
    TitleFontWeight weight = TitleFontWeight::regular;
    double nominalSize = 0;  // the size the layout is built on
    double size = 0;         // the size the text is set at after shrinking to fit
    double width = 0;        // measured at `size`
    double x = 0, baseline = 0;
};

/// Shadow under everything drawn: offset (y upwards), blur radius and colour.
struct TitleShadow {
    double dx = 0, dy = 0, blur = 0;
    TitleColour colour;
};

/// Drawn in this order: bar 0, line 0, bar 1, line 1, … (a line's glyphs may reach into the
/// next bar, which covers them). Lines are white.
struct TitleLayout {
    int width = 0, height = 0;
    std::vector<TitleBar> bars;
    std::vector<TitleLine> lines;
    std::optional<TitleShadow> shadow;  // under every line when present
};

/// The layout of `content` in a `width` × `height` image; none when either is 0 or less.
/// Lines are trimmed of spaces and tabs; an empty first line is set as a single space, an
/// empty second line is left out. A line wider than its allowed width shrinks
/// (size × allowed ÷ width × 0.98, again while it is too wide and the size is 8 or more),
/// while bars and baselines keep the nominal sizes.
std::optional<TitleLayout> computeTitleLayout(const TitleContent& content, int width, int height,
                                              const TextMeasurer& measure);

}  // namespace velmorant
