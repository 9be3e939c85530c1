#include "ui/kit/OpacityFade.h"

#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

#include "ui/kit/model/AccessibilitySettings.h"

namespace velmorant {

OpacityFade::OpacityFade(QWidget* target, double seconds) : QObject(target), target_(target) {
    shown_ = !target->isHidden();
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(int(std::lround(seconds * 1000)));
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (effect_) effect_->setOpacity(value.toDouble());
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] { finish(); });
}

bool OpacityFade::isRunning() const { return animation_->state() == QAbstractAnimation::Running; }

void OpacityFade::setShown(bool shown) {
    if (!target_ || shown == shown_) return;
    shown_ = shown;
    const bool animate = (fadesWithReduceMotion_ || !AccessibilitySettings::current().reduceMotion()) &&
                         target_->window()->isVisible();
    if (!animate) {
        animation_->stop();
        finish();
        return;
    }
    // A fade that reverses starts from the opacity the widget has now.
    const double from = effect_ ? effect_->opacity() : (shown ? 0.0 : 1.0);
    animation_->stop();
    if (!effect_) {
        effect_ = new QGraphicsOpacityEffect(target_);
        effect_->setOpacity(from);
        target_->setGraphicsEffect(effect_);
    }
    if (shown) target_->show();
    animation_->setStartValue(from);
    animation_->setEndValue(shown ? 1.0 : 0.0);
    animation_->start();
}

void OpacityFade::finish() {
    if (!target_) return;
    // Removing the effect deletes it; the widget draws plainly again.
    if (effect_) target_->setGraphicsEffect(nullptr);
    target_->setVisible(shown_);
}

}  // namespace velmorant
