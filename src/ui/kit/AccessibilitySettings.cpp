#include "ui/kit/AccessibilitySettings.h"

#include <QPalette>
#include <QWidget>

namespace velmorant {

ColorScheme colorSchemeOf(const QWidget* widget) { return colorSchemeOf(widget ? widget->palette() : QPalette()); }

ColorScheme colorSchemeOf(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

}  // namespace velmorant
