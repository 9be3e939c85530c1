#pragma once
// The sizes a control comes in. The small size takes a smaller face and less padding, so a row
// of small controls is narrower and lower; the regular and the large size keep the font the
// control has (the large one only where there is height to spare for it).
#include <QFont>

class QWidget;

namespace velmorant {

enum class ControlSize { small, regular, large };

/// `base` (the control's font at the regular size) at `size`: 11/13 of it when small, at least 7
/// points; unchanged otherwise.
QFont controlFont(const QFont& base, ControlSize size);
/// Vertical padding of a button's face at `size`, above and below its text together.
int controlPadding(ControlSize size);
/// Gives `widget` (and the children that inherit its font) the font of `size`, from its parent's
/// font; calling it again with another size starts from that font again.
void applyControlSize(QWidget* widget, ControlSize size);

}  // namespace velmorant
