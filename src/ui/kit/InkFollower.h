#pragma once
// A widget's text colour that follows the appearance of the place it is drawn in.
#include <functional>

#include <QColor>

class QWidget;

namespace velmorant {

/// Paints `widget`'s text in what `ink` answers for the widget, now and whenever its appearance
/// changes (its window's palette may arrive after it is built, at the window's first show). A
/// later call replaces the earlier one.
void followInk(QWidget* widget, std::function<QColor(const QWidget* where)> ink);

/// Calls `paint` now and whenever `widget`'s appearance may have changed, for what a palette
/// role cannot carry (a symbol drawn into a pixmap in the widget's text colour). Lives as long
/// as the widget.
void followAppearance(QWidget* widget, std::function<void()> paint);

}  // namespace velmorant
