/*
 * Dims a widget through an opacity effect that is created at the first dimming, reused while the
 * widget stays dimmed and dropped at full opacity.
 */
#include "ui/kit/WidgetOpacity.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace velmorant {

void setWidgetOpacity(QWidget& widget, double opacity) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect());
    if (opacity >= 1) {
        // Setting null deletes the old effect. An effect of another kind fails the cast above and
        // stays.
        if (effect) widget.setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(&widget);
        widget.setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

double widgetOpacity(const QWidget& widget) {
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget.graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

}  // namespace velmorant
