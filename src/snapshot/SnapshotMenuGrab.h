#pragma once
// A menu as the screen shows it: the deck in a window on the screen, the Program monitor's menu
// popped up over it, and the screen's pixels where the menu lies, read back once it has drawn.
// An off-screen render would draw the menu whatever the display does; this proves it reaches the
// screen (an X server without a compositor, for one).
#include <QImage>

#include "ui/kit/model/Theme.h"

namespace velmorant {

class AppState;
class SnapshotArgs;

namespace DebugSnapshot {

/// The screen's picture of the open menu; null when it did not come up.
QImage grabMenuOnScreen(AppState& state, const SnapshotArgs& args, ColorScheme scheme);

/// Whether every pixel of `image` has one colour (an empty popup reads so).
bool oneColour(const QImage& image);

/// The appearance a picture reads as: dark when its average lightness is below half.
ColorScheme schemeOf(const QImage& image);

}  // namespace DebugSnapshot

}  // namespace velmorant
