#include "ui/kit/CountdownBar.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "ui/kit/model/AccessibilitySettings.h"

namespace velmorant {

namespace {
constexpr int barHeight = 6;
// The empty part of the track, as a share of the ink's own opacity.
constexpr double trackShare = 0.25;
}  // namespace

CountdownBar::CountdownBar(QWidget* parent) : QProgressBar(parent), ink_(0, 0, 0, int(std::lround(0.55 * 255))) {
    setRange(0, steps);
    setTextVisible(false);
    setValue(steps);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    animation_ = new QVariantAnimation(this);
    animation_->setEasingCurve(QEasingCurve::Linear);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setShare(value.toDouble()); });
}

void CountdownBar::runDown(double shareLeft, double secondsLeft) {
    const double share = std::clamp(shareLeft, 0.0, 1.0);
    const bool running = animation_->state() == QAbstractAnimation::Running;
    if (AccessibilitySettings::current().reduceMotion() || secondsLeft <= 0 || share == 0) {
        animation_->stop();
        setShare(secondsLeft <= 0 ? 0 : share);
        return;
    }
    if (running && std::abs(share_ - share) < 0.01) return;
    animation_->stop();
    animation_->setStartValue(share);
    animation_->setEndValue(0.0);
    animation_->setDuration(std::max(1, int(std::lround(secondsLeft * 1000))));
    setShare(share);
    animation_->start();
}

void CountdownBar::stop() { animation_->stop(); }

void CountdownBar::setShare(double share) {
    share_ = share;
    setValue(int(std::lround(share * steps)));
    update();
}

void CountdownBar::setInk(QColor ink) {
    ink_ = ink;
    update();
}

QSize CountdownBar::sizeHint() const { return {160, barHeight}; }

void CountdownBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - barHeight) / 2.0, width(), barHeight);
    const double radius = barHeight / 2.0;
    QColor empty = ink_;
    empty.setAlphaF(float(ink_.alphaF() * trackShare));
    QPainterPath whole;
    whole.addRoundedRect(track, radius, radius);
    QPainterPath left;
    if (share_ > 0)
        left.addRoundedRect(
            QRectF(track.left(), track.top(), std::max(track.height(), track.width() * share_), track.height()),
            radius, radius);
    // The track shows only where the share left does not, so the ink is never doubled.
    painter.fillPath(whole.subtracted(left), empty);
    painter.fillPath(left, ink_);
}

}  // namespace velmorant
