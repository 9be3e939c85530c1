#pragma once
// Fitting a one-line text to its room by making its font smaller, down to a least size.
#include <QFont>

class QString;

namespace velmorant::FontFit {

/// `font` made smaller, to no less than `minimumScale` of its size, until `text` fits `width`
/// pixels on one line; `font` itself when it fits already. A text too long even at the least
/// size gets the least size (it is cut after that).
QFont shrunkToFit(const QFont& font, const QString& text, int width, qreal minimumScale);

}  // namespace velmorant::FontFit
