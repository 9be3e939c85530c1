#pragma once
// The bordered prominent style of a push button: filled with a tint (the accent colour of the
// button's palette when none is given), its title in a contrasting ink, rounded; disabled, it
// looks like a disabled plain button. Turned off, the button goes back to the ordinary bordered
// look. It is a style sheet, so the platform style still measures and lays out the button.
#include <QColor>

class QPushButton;

namespace velmorant {

/// `ink` none: white. `horizontalPadding` is on each side of the title.
void setBorderedProminent(QPushButton* button, bool prominent, QColor tint = {}, QColor ink = {},
                          int horizontalPadding = 4);

}  // namespace velmorant
