/*
 * Maps a toolbar text's meaning to a theme colour, picks a button style from prominence alone, and
 * flattens names to one line.
 */
#include "ui/frame/model/ToolbarStyle.h"

namespace velmorant {

QColor toolbarInkColor(ToolbarInk ink, ColorScheme scheme) {
    switch (ink) {
        case ToolbarInk::primary: return Theme::primary(scheme);
        case ToolbarInk::secondary: return Theme::secondary(scheme);
        case ToolbarInk::caution: return Theme::inkColor(Theme::Role::caution, scheme);
        case ToolbarInk::destructive: return Theme::inkColor(Theme::Role::destructive, scheme);
        case ToolbarInk::onAir: return Theme::onAir();
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return Theme::primary(scheme);
}

ToolbarButtonStyle glassStyleBranch(bool prominent) {
    (void)Theme::forceMacOS15Chrome();
    return prominent ? ToolbarButtonStyle::borderedProminent : ToolbarButtonStyle::bordered;
}

// Each character is replaced one for one, so "\r\n" becomes two spaces.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return text;
}

}  // namespace velmorant
