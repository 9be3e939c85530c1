/*
 * Paints a plain panel with the widget's own object name in the middle, so the name given at
 * construction is also the text drawn.
 */
#include "ui/deck/DeckPlaceholders.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"
#include "ui/stage/StageStandIns.h"

namespace velmorant {

DeckPlaceholder::DeckPlaceholder(const char* name, int preferredHeight, QWidget* parent)
    : QWidget(parent), preferredHeight_(preferredHeight) {
    setObjectName(name);
}

// A preferred height of 0 or less asks for 120, while 44 asks for 44.
QSize DeckPlaceholder::sizeHint() const { return {200, preferredHeight_ > 0 ? preferredHeight_ : 120}; }

void DeckPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintStandInPanel(*this, painter);
    painter.setPen(Theme::secondary(colorSchemeOf(this)));
    painter.setFont(Fonts::text(11));
    painter.drawText(rect(), Qt::AlignCenter, objectName());
}

}  // namespace velmorant
