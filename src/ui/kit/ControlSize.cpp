#include "ui/kit/ControlSize.h"

#include <algorithm>

#include <QApplication>
#include <QWidget>

namespace velmorant {

QFont controlFont(const QFont& base, ControlSize size) {
    if (size != ControlSize::small) return base;
    QFont font = base;
    const qreal points = base.pointSizeF() > 0 ? base.pointSizeF() : QFont().pointSizeF();
    font.setPointSizeF(std::max(7.0, points * 11 / 13));
    return font;
}

int controlPadding(ControlSize size) {
    switch (size) {
        case ControlSize::small: return 6;
        case ControlSize::regular: return 10;
        case ControlSize::large: return 14;
    }
    return 10;
}

void applyControlSize(QWidget* widget, ControlSize size) {
    const QFont inherited = widget->parentWidget() ? widget->parentWidget()->font() : QApplication::font();
    const QFont font = controlFont(inherited, size);
    if (size == ControlSize::small) {
        if (widget->font() != font || !widget->testAttribute(Qt::WA_SetFont)) widget->setFont(font);
    } else if (widget->testAttribute(Qt::WA_SetFont)) {
        // Back to the inherited font, so a later change of the parent's reaches it again.
        widget->setFont(QFont());
    }
}

}  // namespace velmorant
