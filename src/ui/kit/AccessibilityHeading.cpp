#include "ui/kit/AccessibilityHeading.h"

#include <QPalette>

namespace velmorant {

AccessibilityHeading::AccessibilityHeading(const QString& title, QWidget* parent) : QWidget(parent) {
    setFixedSize(1, 1);
    setAccessibleName(title);
    setAccessibleDescription("heading");
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void applyInkWhenEnabled(QWidget* widget, const QColor& ink) {
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive})
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) palette.setColor(group, role, ink);
    widget->setPalette(palette);
}

}  // namespace velmorant
