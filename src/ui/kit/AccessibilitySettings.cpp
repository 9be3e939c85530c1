#include "ui/kit/AccessibilitySettings.h"

#include <QPalette>
#include <QWidget>

namespace velmorant {

ColorScheme colorSchemeOf(const QWidget* widget) {
    const QPalette palette = widget ? widget->palette() : QPalette();
    return palette.color(QPalette::Window).lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

}  // namespace velmorant
