#pragma once
// Helpers of the mixer's widget tests: the accessibility element of a control, its assistive
// actions, and a press-move-release drag.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <QWidget>

namespace velmorant::test {

inline QAccessibleInterface* element(QWidget& widget) { return QAccessible::queryAccessibleInterface(&widget); }

inline void act(QWidget& widget, const QString& action) {
    QAccessibleInterface* interface = element(widget);
    ASSERT_NE(interface, nullptr);
    ASSERT_NE(interface->actionInterface(), nullptr);
    interface->actionInterface()->doAction(action);
}

/// Presses at `from`, moves by `by` and releases.
inline void drag(QWidget& widget, QPoint from, QPoint by) {
    QTest::mousePress(&widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(&widget, from + by);
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, from + by);
}

}  // namespace velmorant::test
