#pragma once
// A line of text led by a system symbol, as the stream pane's warnings and states show them.
#include <QColor>

class QLabel;
class QWidget;

namespace velmorant {

/// A row holding a new symbol label (`icon`) and `text` beside it; the row shows and hides both.
QWidget* withSymbol(QLabel* text, QLabel*& icon, QWidget* parent);

/// Draws the system symbol `name` in `ink` at the height of `beside`'s text; redrawn only on a change.
/// The icon's "symbolName" property names the symbol shown.
void showSymbol(QLabel* icon, const char* name, const QColor& ink, const QLabel* beside);

}  // namespace velmorant
