/*
 * Builds the interface's fonts. The proportional styles all go through text, so a change to the
 * family, style hint or kerning there reaches each of them; the monospaced caption is set up on
 * its own.
 */
#include "ui/kit/model/Fonts.h"

namespace velmorant::Fonts {

QFont text(qreal pointSize, QFont::Weight weight) {
    QFont font(textFamily);
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    // The hint guides the choice of a substitute when the named family is not installed.
    font.setStyleHint(QFont::SansSerif);
    // No kerning between digits either: a changing figure keeps its width.
    font.setKerning(false);
    return font;
}

QFont caption(QFont::Weight weight) { return text(10, weight); }
QFont callout(QFont::Weight weight) { return text(12, weight); }
QFont subheadline(QFont::Weight weight) { return text(11, weight); }
QFont headline() { return text(13, QFont::DemiBold); }

QFont monospacedCaption(QFont::Weight weight) {
    QFont font(monospacedFamily);
    font.setPointSizeF(10);
    font.setWeight(weight);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

}  // namespace velmorant::Fonts
