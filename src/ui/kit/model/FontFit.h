#pragma once
// Fitting a text to its room by making its font smaller, down to a least size: on one line, on
// a few lines broken between words, or within a height.
#include <QFont>
#include <QStringList>

class QString;

namespace velmorant::FontFit {

/// `font` made smaller, to no less than `minimumScale` of its size, until `text` fits `width`
/// pixels on one line; `font` itself when it fits already. A text too long even at the least
/// size gets the least size (it is cut after that).
QFont shrunkToFit(const QFont& font, const QString& text, int width, qreal minimumScale);

/// A text broken between words into at most `maxLines` lines no wider than `width`.
struct Wrapped {
    QFont font;
    QStringList lines;
    /// Every line fits; false when even the least size needs more lines or a wider room (the
    /// lines are then those of the least size, the last one holding the rest).
    bool fits = false;
};

/// The largest size of `font`, down to `minimumScale` of it, at which `text` breaks between
/// its words into at most `maxLines` lines of `width` pixels.
Wrapped wrappedToFit(const QFont& font, const QString& text, int width, int maxLines, qreal minimumScale);

/// The height a one-line `text` needs to show all its ink when its line is centred vertically
/// in its room, as buttons and centred labels draw it: twice the ink's reach above or below the
/// centre of the line box.
int centredInkHeight(const QFont& font, const QString& text);

/// `font` made smaller, to no less than `minimumScale` of its size, until `text` centred on one
/// line shows all its ink within `height` pixels.
QFont shrunkToHeight(const QFont& font, const QString& text, int height, qreal minimumScale);

}  // namespace velmorant::FontFit
