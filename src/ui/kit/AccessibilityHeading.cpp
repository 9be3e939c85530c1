#include "ui/kit/AccessibilityHeading.h"

#include <QPalette>

#include "ui/kit/ControlAccessibility.h"

namespace velmorant {

AccessibilityHeading::AccessibilityHeading(const QString& title, QWidget* parent) : QWidget(parent) {
    setFixedSize(1, 1);
    setAccessibleName(title);
    markAsHeading(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void applyInkWhenEnabled(QWidget* widget, const QColor& ink) {
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) palette.setColor(group, role, ink);
    widget->setPalette(palette);
}

}  // namespace velmorant
