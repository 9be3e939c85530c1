#pragma once
// What the settings pages' tests share: typing a value into a number row and committing it, the
// widgets of one type under a page, and (from LibraryAssets.h) a library asset made in place.
#include <vector>

#include <QLineEdit>
#include <QTest>

#include "LibraryAssets.h"
#include "ui/kit/SettingsRows.h"

namespace velmorant::test {

/// Types `text` over the row's value and presses Return, as the operator does.
inline void commitTyped(NumberEntryRow* row, const QString& text) {
    row->field()->setFocus();
    row->field()->selectAll();
    QTest::keyClicks(row->field(), text);
    QTest::keyClick(row->field(), Qt::Key_Return);
}

/// The widgets of type `T` under `root`, in the order they were made. (The form's pieces carry
/// no meta-object of their own, so `findChildren<T*>` would match every widget.)
template <class T>
std::vector<T*> widgetsOf(const QWidget* root) {
    std::vector<T*> found;
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (auto* typed = dynamic_cast<T*>(widget)) found.push_back(typed);
    return found;
}

}  // namespace velmorant::test
