#pragma once
// Menus, popovers and other popups are windows of their own, so they do not take the palette of
// the window they open from, and a dark window would open light menus. Once installed, an
// application-wide filter makes each popup, as it is about to show, take its owner's palette
// (and follow that palette's later changes); a popup without an owner, such as a menu of the
// menu bar, takes the palette of the window that is active when it shows.

class QWidget;

namespace velmorant::PopupAppearance {

/// Installs the filter on the application once; later calls do nothing.
void install();

/// Gives one popup the palette it should show with now (what the filter does at each show).
void follow(QWidget* popup);

}  // namespace velmorant::PopupAppearance
