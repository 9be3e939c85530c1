#include "ui/kit/EasedProgress.h"

#include <QEasingCurve>
#include <QVariantAnimation>

namespace velmorant {

QVariantAnimation* makeEasedProgress(QObject* parent, int milliseconds, std::function<void()> step,
                                     std::function<void()> done) {
    auto* animation = new QVariantAnimation(parent);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, parent, [step = std::move(step)] { step(); });
    QObject::connect(animation, &QVariantAnimation::finished, parent, [done = std::move(done)] { done(); });
    return animation;
}

}  // namespace velmorant
