#include "ui/kit/ProminentStyle.h"

#include <QPushButton>

namespace velmorant {

void setBorderedProminent(QPushButton* button, bool prominent, QColor tint, QColor ink, int horizontalPadding) {
    if (!prominent) {
        button->setStyleSheet(QString());
        return;
    }
    const QColor text = ink.isValid() ? ink : QColor(Qt::white);
    // Without a tint of its own, the palette's accent: read when drawn, so it follows the appearance.
    const QString fill = tint.isValid() ? tint.name() : QStringLiteral("palette(highlight)");
    // Disabled, it is drawn like a disabled plain button: a filled face would read as pressable.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; "
                                         "padding: 4px %3px; } "
                                         "QPushButton:disabled { background: palette(button); color: palette(mid); }")
                              .arg(fill, text.name(), QString::number(horizontalPadding)));
}

}  // namespace velmorant
