/*
 * Keeps a wheel turn from changing a control that lacks the focus by resending it to the scroll
 * area around that control. One application-wide event filter does both halves of the work: at
 * polish it takes wheel focus away from value controls, and at a wheel event it asks paneFor for a
 * viewport. Both branches test changesValueByWheel first, which also makes their casts to QWidget
 * valid.
 */
#include "ui/kit/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace velmorant::WheelGuard {

namespace {

class Filter final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && changesValueByWheel(watched)) {
            // Qt gives the wheel focus before any filter sees the turn: without that, a control
            // has the focus only when the operator clicked or tabbed to it.
            auto* control = static_cast<QWidget*>(watched);
            // Qt::WheelFocus contains the click and tab bits too, so the masked policy is compared
            // with the whole constant. A non-zero test would also match a control with ClickFocus
            // alone and widen it to StrongFocus.
            if ((control->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
        } else if (event->type() == QEvent::Wheel && changesValueByWheel(watched)) {
            if (QWidget* viewport = paneFor(static_cast<QWidget*>(watched))) {
                auto* turn = static_cast<QWheelEvent*>(event);
                const QPointF at = viewport->mapFromGlobal(turn->globalPosition());
                QWheelEvent passed(at, turn->globalPosition(), turn->pixelDelta(), turn->angleDelta(), turn->buttons(),
                                   turn->modifiers(), turn->phase(), turn->inverted(), turn->source(),
                                   turn->pointingDevice());
                QCoreApplication::sendEvent(viewport, &passed);
                // Ends the original turn here, so the control does not see it even if the viewport
                // ignores the copy.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

bool changesValueByWheel(const QObject* widget) {
    if (!widget || !widget->isWidgetType()) return false;
    // QScrollBar derives from QAbstractSlider, so it has to be ruled out before the slider test
    // below.
    if (qobject_cast<const QScrollBar*>(widget)) return false;
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget);
}

QWidget* paneFor(const QWidget* control) {
    if (!control || control->hasFocus()) return nullptr;
    for (QWidget* above = control->parentWidget(); above && !above->isWindow(); above = above->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(above);
        // An area's own scroll bars and corner widget lie outside its viewport; for a control
        // there the search goes on outwards.
        if (area && area->viewport() && area->viewport()->isAncestorOf(control)) return area->viewport();
    }
    return nullptr;
}

void install() {
    static bool installed = false;
    // The flag is set only once an application exists, so a call made too early can be repeated.
    if (installed || !qApp) return;
    installed = true;
    qApp->installEventFilter(new Filter(qApp));
}

}  // namespace velmorant::WheelGuard
