#include "ui/kit/FadingSnapshot.h"

#include <QPainter>
#include <QVariantAnimation>

#include "ui/kit/model/AccessibilitySettings.h"

namespace velmorant {

FadingSnapshot* FadingSnapshot::fadeOut(QWidget* widget, QWidget* over, int milliseconds) {
    if (!widget || !over || AccessibilitySettings::current().reduceMotion()) return nullptr;
    if (!widget->isVisible() || widget->size().isEmpty()) return nullptr;
    return new FadingSnapshot(widget, over, milliseconds);
}

std::vector<FadingSnapshot*> FadingSnapshot::fadingOver(const QWidget* over) {
    std::vector<FadingSnapshot*> found;
    // No meta-object of its own: told apart from the other children by its type.
    for (QObject* child : over->children())
        if (auto* snapshot = dynamic_cast<FadingSnapshot*>(child)) found.push_back(snapshot);
    return found;
}

FadingSnapshot::FadingSnapshot(QWidget* widget, QWidget* over, int milliseconds)
    : QWidget(over), picture_(widget->grab()) {
    setObjectName("FadingSnapshot");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(QRect(widget->mapTo(over, QPoint(0, 0)), widget->size()));
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(milliseconds);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    animation_->setStartValue(1.0);
    animation_->setEndValue(0.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toDouble();
        update();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
    raise();
    show();
    animation_->start();
}

void FadingSnapshot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.drawPixmap(rect(), picture_);
}

}  // namespace velmorant
