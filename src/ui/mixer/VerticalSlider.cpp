/*
 * Fills in what MixerControl leaves to its subclasses: the value a drag starts from, the value it
 * leads to, the help and the painting. The arithmetic is left to VerticalSliderRules, and the
 * level is read through value() at each use, so no copy is kept here.
 */
#include "ui/mixer/VerticalSlider.h"

#include <QPainter>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

VerticalSlider::VerticalSlider(Getter value, Setter setValue, VerticalSliderRules::Range range, std::string name,
                               QWidget* parent)
    : MixerControl(std::move(value), std::move(setValue), parent), range_(range), name_(std::move(name)) {
    setAccessibleName(QString::fromStdString(name_));
    refresh();
}

QString VerticalSlider::accessibleValueText() const {
    return QString::fromStdString(VerticalSliderRules::valueText(value()));
}

// Disabled controls take no input, assistive steps included.
void VerticalSlider::accessibilityIncrement() {
    if (isEnabled()) write(VerticalSliderRules::increment(value(), range_));
}
void VerticalSlider::accessibilityDecrement() {
    if (isEnabled()) write(VerticalSliderRules::decrement(value(), range_));
}

double VerticalSlider::startValue() const { return VerticalSliderRules::position(value(), range_); }

// Only the vertical part of the movement counts. The travel comes from the current height, so the
// same movement is a smaller change on a taller slider.
double VerticalSlider::dragged(double start, QPointF translation) const {
    return VerticalSliderRules::dragged(start, translation.y(), VerticalSliderRules::travel(height()), range_);
}

QString VerticalSlider::helpText() const { return QString::fromStdString(VerticalSliderRules::help(name_, value())); }

void VerticalSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Without a pen the shapes are pure fills; an outline would make the narrow track wider.
    painter.setPen(Qt::NoPen);
    const double w = width();
    const double travel = VerticalSliderRules::travel(height());
    QColor secondary = Theme::secondary(colorSchemeOf(this));
    secondary.setAlphaF(0.35f);
    painter.setBrush(secondary);
    painter.drawRoundedRect(QRectF((w - 3) / 2, 5, 3, travel), 1.5, 1.5);
    secondary.setAlphaF(0.6f);
    // The track starts at 5, so its middle is at travel / 2 + 5: a travel of 170 puts the mark at
    // 90.
    painter.fillRect(QRectF((w - 12) / 2, travel / 2 + 5, 12, 1), secondary);
    painter.setBrush(palette().color(QPalette::Highlight));
    // Drawn last, so the thumb covers the track and the mark where they meet.
    painter.drawRoundedRect(QRectF((w - VerticalSliderRules::thumbWidth) / 2,
                                   VerticalSliderRules::thumbTop(value(), height(), range_),
                                   VerticalSliderRules::thumbWidth, VerticalSliderRules::thumbHeight),
                            2, 2);
}

}  // namespace velmorant
