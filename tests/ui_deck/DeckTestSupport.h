#pragma once
// Pointer gestures sent straight to a widget, with global positions as a drag reports them.
#include <initializer_list>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace velmorant::test {

inline void sendMouse(QWidget* widget, QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
    const QPointF local = widget->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

/// Presses in the middle of `widget`, moves by each offset in turn (totals from the press), and
/// releases at the last one.
inline void drag(QWidget* widget, std::initializer_list<QPointF> offsets) {
    const QPointF start = widget->mapToGlobal(QPointF(widget->rect().center()));
    sendMouse(widget, QEvent::MouseButtonPress, start, Qt::LeftButton);
    QPointF last = start;
    for (QPointF offset : offsets) {
        last = start + offset;
        sendMouse(widget, QEvent::MouseMove, last, Qt::LeftButton);
    }
    sendMouse(widget, QEvent::MouseButtonRelease, last, Qt::NoButton);
}

inline void doubleClick(QWidget* widget) {
    const QPointF at = widget->mapToGlobal(QPointF(widget->rect().center()));
    sendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
    sendMouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

}  // namespace velmorant::test
