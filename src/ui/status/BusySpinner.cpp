/*
 * Draws a three-quarter arc and advances it by 30 degrees every 80 ms, a full turn in 12 ticks or
 * about a second. The timer is started on show and stopped on hide, so a hidden spinner asks for
 * no repaints.
 */
#include "ui/status/BusySpinner.h"

#include <QPainter>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

BusySpinner::BusySpinner(int size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(size_, size_);
    setAccessibleName("In progress");
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void BusySpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reduce motion is read here alone, so a change made while the spinner is visible counts from
    // the next show.
    if (!AccessibilitySettings::current().values().reduceMotion) timer_.start();
}

void BusySpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_.stop();
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Theme::secondary(colorSchemeOf(this)), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the negated start turns
    // the arc clockwise.
    painter.drawArc(box, -angle_ * 16, 270 * 16);
}

}  // namespace velmorant
