/*
 * Gives full-screen windows their frameless black look, their Esc handling and an orderly way to
 * close. Closing cuts the listeners and hides the window; the memory is freed later, when the
 * owning pointer's deleter posts a deferred delete.
 */
#include "ui/outputs/FullScreenWindow.h"

#include <QKeyEvent>

namespace velmorant {

FullScreenWindow::FullScreenWindow()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // The owner's smart pointer deletes the window, so Qt must not do it as well on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setFocusPolicy(Qt::StrongFocus);
}

void FullScreenWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A listener may close this window, which ends the listeners while it runs.
    escapeListeners_.emit();
}

void FullScreenWindow::DeleteLater::operator()(QWidget* window) const {
    if (window) window->deleteLater();
}

void closeFullScreenWindow(FullScreenWindow& window) {
    // Cut off before hiding, so no Esc reaches an owner that already regards the window as closed.
    window.escapeListeners_.disconnectAll();
    window.hide();
}

}  // namespace velmorant
