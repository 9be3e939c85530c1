#pragma once
// For tests that count paints: a window shown on a busy machine can still owe paints of its
// first layout after it was exposed, and a count taken too early charges them to whatever the
// test does next.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTest>
#include <QWidget>

namespace velmorant::test {

/// Runs the event loop until `window` and the widgets in it have gone `quietMs` without a paint,
/// for at most `limitMs`. False when they were still painting at the limit.
inline bool paintsSettle(QWidget& window, int quietMs = 100, int limitMs = 5000) {
    struct Counter : QObject {
        QWidget* window = nullptr;
        int paints = 0;
        bool eventFilter(QObject* receiver, QEvent* event) override {
            if (event->type() == QEvent::Paint && receiver->isWidgetType() &&
                (receiver == window || window->isAncestorOf(static_cast<QWidget*>(receiver))))
                ++paints;
            return false;
        }
    } counter;
    counter.window = &window;
    qApp->installEventFilter(&counter);
    QElapsedTimer elapsed;
    elapsed.start();
    bool quiet = false;
    while (!quiet && elapsed.elapsed() < limitMs) {
        const int before = counter.paints;
        QTest::qWait(quietMs);
        // What the wait's last turn posted (a layout, the update it asks for) is delivered
        // however little time the machine gave the wait.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        quiet = counter.paints == before;
    }
    qApp->removeEventFilter(&counter);
    return quiet;
}

}  // namespace velmorant::test
