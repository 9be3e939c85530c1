#pragma once
// A menu, slider or spin box inside a scrolled pane takes the mouse wheel only while it has the
// keyboard focus; otherwise the turn scrolls the pane, so scrolling past a control never changes
// a setting. Once installed, an application-wide filter does this for every pane: such controls
// no longer take the focus from the wheel, and a turn over one without the focus goes to the
// viewport of the scroll area around it. Controls outside a scroll area keep Qt's behaviour.

class QObject;
class QWidget;

namespace velmorant::WheelGuard {

/// Installs the filter on the application once; later calls do nothing.
void install();

/// Whether the wheel over `widget` would change a value: a menu, spin box or slider (not a
/// scroll bar).
bool changesValueByWheel(const QObject* widget);

/// The viewport of the scroll area a wheel turn over `control` goes to instead of changing it,
/// or none when the control has the focus or stands in no scroll area.
QWidget* paneFor(const QWidget* control);

}  // namespace velmorant::WheelGuard
