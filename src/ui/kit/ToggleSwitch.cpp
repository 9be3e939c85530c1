/*
 * Paints a checkable button as a pill-shaped track with a round knob; QAbstractButton keeps the
 * checked state, and painting reads it afresh.
 */
#include "ui/kit/ToggleSwitch.h"

#include <QPainter>

namespace velmorant {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::setTint(QColor tint) {
    tint_ = tint;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    // Without a valid tint the palette's highlight colour marks on; off ignores the tint.
    QColor fill = isChecked() ? (tint_.isValid() ? tint_ : palette().color(QPalette::Highlight))
                              : palette().color(QPalette::Mid);
    if (!isEnabled()) fill.setAlphaF(0.4f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 4;
    // At 34 by 20 the track is 32 by 18 and the knob 14, so its left edge is at 3 when off and 17
    // when on.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

}  // namespace velmorant
