#pragma once
// What the toolbar's controls share: the foreground of a text by meaning (resolved against the
// appearance where it is drawn), the keys named in help texts as this platform writes them, and
// the choice of button style.
#include <string>
#include <string_view>

#include <QColor>

#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

/// The foreground of a toolbar text.
enum class ToolbarInk { primary, secondary, caution, destructive, onAir };

/// The colour of `ink` in `scheme`: the roles' inks for caution and destructive, the on-air
/// colour for onAir, the appearance's foregrounds for the others.
QColor toolbarInkColor(ToolbarInk ink, ColorScheme scheme);

/// The button styles of the toolbar. This platform has one look: the bordered styles.
enum class ToolbarButtonStyle { borderedProminent, bordered };
/// The style of a (prominent) toolbar button. The classic-chrome flag is read, as it is for the
/// other window chrome, but there is no other chrome to choose here.
ToolbarButtonStyle glassStyleBranch(bool prominent);

/// A name shown on one line: line breaks and tabs read as spaces.
std::string oneLine(std::string text);

}  // namespace velmorant
