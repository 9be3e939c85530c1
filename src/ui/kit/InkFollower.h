#pragma once
// A label's text colour that follows the appearance of the place it is drawn in.
#include <functional>

#include <QColor>

class QLabel;
class QWidget;

namespace velmorant {

/// Paints `label`'s text in what `ink` answers for the label, now and whenever its appearance
/// changes (its window's palette may arrive after it is built, at the window's first show). A
/// later call replaces the earlier one.
void followInk(QLabel* label, std::function<QColor(const QWidget* where)> ink);

}  // namespace velmorant
