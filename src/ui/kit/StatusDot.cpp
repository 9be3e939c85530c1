/*
 * Paints one symbol in one colour, with an opacity that pulse_ supplies. setDot and setSymbol fill
 * the same fields, so a view holds either a dot or a symbol; each also tells pulse_ whether
 * pulsing is wanted.
 */
#include "ui/kit/StatusDot.h"

#include <QPainter>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/PulseAnimation.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

StatusMarkView::StatusMarkView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The caller's text carries the meaning.
    hideFromAccessibility(this);
    pulse_ = new PulseAnimation(this);
}

void StatusMarkView::setDot(const StatusDot& dot) {
    isDot_ = true;
    symbolName_ = "circle.fill";
    // 7 points of symbol in a 10-pixel square.
    size_ = 10;
    const QColor color = StatusDot::drawnColor(dot, Theme::secondary(colorSchemeOf(this)));
    if (color != color_) {
        color_ = color;
        update();
    }
    // An off dot does not pulse, whatever its pulse flag says.
    pulse_->setWanted(dot.on && dot.pulse);
}

void StatusMarkView::setSymbol(const StatusSymbol& symbol, int pixelSize) {
    isDot_ = false;
    if (symbol.systemName != symbolName_ || symbol.color != color_ || pixelSize != size_) {
        symbolName_ = symbol.systemName;
        color_ = symbol.color;
        size_ = pixelSize;
        updateGeometry();
        update();
    }
    // Outside the comparison, since the pulse flag can change while the mark looks the same.
    pulse_->setWanted(symbol.pulse);
}

bool StatusMarkView::isPulsing() const { return pulse_->isRunning(); }

void StatusMarkView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(pulse_->opacity());
    // Insetting the 10-pixel dot by 1.5 on each side leaves its 7; a symbol fills the widget.
    const double inset = isDot_ ? 1.5 : 0;
    SymbolIcon::paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), symbolName_, color_);
}

}  // namespace velmorant
