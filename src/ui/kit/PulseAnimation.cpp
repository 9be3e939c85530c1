#include "ui/kit/PulseAnimation.h"

#include <QVariantAnimation>
#include <QWidget>

#include "ui/kit/model/AccessibilitySettings.h"

namespace velmorant {

namespace {
int& running() {
    static int count = 0;
    return count;
}
}  // namespace

PulseAnimation::PulseAnimation(QWidget* target) : QObject(target), target_(target) {
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(1.0);
    animation_->setKeyValueAt(0.5, 0.35);
    animation_->setEndValue(1.0);
    animation_->setDuration(1200);
    animation_->setLoopCount(-1);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setOpacity(value.toDouble());
    });
    connect(animation_, &QVariantAnimation::stateChanged, this,
            [](QAbstractAnimation::State now, QAbstractAnimation::State before) {
                if (now == QAbstractAnimation::Running) ++running();
                if (before == QAbstractAnimation::Running) --running();
            });
    accessibility_ = AccessibilitySettings::current().connect([this](const auto&) { update(); });
}

PulseAnimation::~PulseAnimation() {
    if (animation_->state() == QAbstractAnimation::Running) --running();
    animation_->disconnect(this);
}

void PulseAnimation::setWanted(bool wanted) {
    if (wanted == wanted_) return;
    wanted_ = wanted;
    update();
}

bool PulseAnimation::isRunning() const { return animation_->state() == QAbstractAnimation::Running; }

int PulseAnimation::runningCount() { return running(); }

void PulseAnimation::update() {
    const bool run = wanted_ && !AccessibilitySettings::current().reduceMotion() && target_;
    if (run == isRunning()) return;
    if (run) {
        animation_->start();
    } else {
        animation_->stop();
        setOpacity(1.0);
    }
}

void PulseAnimation::setOpacity(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    if (target_) target_->update();
}

}  // namespace velmorant
