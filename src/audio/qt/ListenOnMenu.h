#pragma once
// The "Listen on" items in a Qt menu: checkable actions in one action group that allows no
// check at all (none is checked while the chosen device is absent), separators, and the
// note as a disabled item. Build them when the menu is about to open, so the list is fresh.
#include <QActionGroup>
#include <QMenu>

#include "audio/AudioDevices.h"
#include "audio/MonitorOutputChooser.h"

namespace velmorant {

/// Appends the items to `menu` and returns the group of their check items (owned by `menu`).
/// Choosing an unchecked item calls `chooser` (which must outlive the menu's actions);
/// choosing the checked one changes and saves nothing.
QActionGroup* addListenOnMenuItems(QMenu& menu, MonitorOutputChooser& chooser, const AudioDevices& devices);

}  // namespace velmorant
