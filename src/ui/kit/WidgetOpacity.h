#pragma once
// A widget dimmed as a whole (its children with it): an opacity effect is installed only while
// the opacity is below full. At full opacity the widget draws plainly; an effect left in place
// would render it, and every small repaint inside it, through an offscreen layer.
class QWidget;

namespace velmorant {

/// Dims `widget` to `opacity` (0…1); full opacity removes the effect.
void setWidgetOpacity(QWidget& widget, double opacity);
/// The opacity `widget` is drawn with: its opacity effect's, or full without one.
double widgetOpacity(const QWidget& widget);

}  // namespace velmorant
