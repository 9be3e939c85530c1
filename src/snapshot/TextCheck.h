#pragma once
// The check a snapshot run makes of its final picture: every visible text that does not fit the
// room its widget gives it, and every visible text too faint against what is painted behind it.
// Texts are read from the standard text widgets (labels, buttons, tool buttons, check boxes,
// combo boxes, tab bars, header sections and the cells of item views); custom-painted controls
// are not read. A text of several words that elides on purpose passes when its whole text is both
// its tool tip and its accessible name; a single word cut short never passes.
#include <string>
#include <vector>

#include <QColor>
#include <QImage>

#include <nlohmann/json_fwd.hpp>

class QWidget;

namespace velmorant {

/// A text shown with less room than it needs.
struct ClippedText {
    std::string widgetClass;
    /// The object name, else the accessible name.
    std::string name;
    std::string text;
    int neededWidth = 0;
    int availableWidth = 0;
    /// Wrapped texts: the height they need and have (both 0 for one-line texts).
    int neededHeight = 0;
    int availableHeight = 0;
};

/// A text whose colour is too close to the colour behind it.
struct LowContrastText {
    std::string widgetClass;
    std::string name;
    std::string text;
    /// The contrast ratio (1 to 21) and the least ratio the text's size asks for.
    double ratio = 0;
    double required = 0;
    /// #RRGGBB.
    std::string foreground;
    std::string background;
};

struct TextCheckReport {
    std::vector<ClippedText> clipped;
    std::vector<LowContrastText> lowContrast;
    bool empty() const { return clipped.empty() && lowContrast.empty(); }
};

nlohmann::json toJson(const TextCheckReport& report);

namespace TextCheck {

/// The relative luminance of an opaque sRGB colour (0 black to 1 white).
double luminance(const QColor& colour);
/// The contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
/// 3 for text of 18 px and more, 4.5 below.
double requiredRatio(int pixelSize);

/// Checks every visible text under `root` (included). `picture` is `root` rendered at one
/// pixel per point with its top left corner at (0, 0); the colour behind a text is the most
/// common colour of the picture inside the text's room. A null picture skips the contrast check.
TextCheckReport check(const QWidget& root, const QImage& picture);

}  // namespace TextCheck

}  // namespace velmorant
