#include "ui/kit/PopupAppearance.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace velmorant::PopupAppearance {

namespace {

// Marks a popup whose palette this code set from the active window, so that it is set again at
// the next show rather than taken for a palette chosen on purpose.
constexpr const char* fromActiveWindow = "velmorantPaletteFromActiveWindow";

class Filter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->windowType() == Qt::Popup) follow(widget);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void follow(QWidget* popup) {
    if (QWidget* owner = popup->parentWidget()) {
        if (popup->testAttribute(Qt::WA_WindowPropagation)) return;
        // A submenu's owner is a menu of its own: it resolves first, so that what it passes on
        // is the window's palette.
        if (owner->isWindow() && owner->windowType() == Qt::Popup) follow(owner);
        // From now on the popup resolves its palette from its owner, like a child widget.
        popup->setAttribute(Qt::WA_WindowPropagation);
        if (!popup->testAttribute(Qt::WA_SetPalette)) popup->setPalette(QPalette());
        return;
    }
    const bool ours = popup->property(fromActiveWindow).toBool();
    if (popup->testAttribute(Qt::WA_SetPalette) && !ours) return;
    QWidget* active = QApplication::activeWindow();
    if (active && active != popup) {
        popup->setPalette(active->palette());
        popup->setProperty(fromActiveWindow, true);
    } else if (ours) {
        popup->setPalette(QPalette());
        popup->setProperty(fromActiveWindow, false);
    }
}

void install() {
    static bool installed = false;
    if (installed || !qApp) return;
    installed = true;
    qApp->installEventFilter(new Filter(qApp));
}

}  // namespace velmorant::PopupAppearance
