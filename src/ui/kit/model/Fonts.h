#pragma once
// The interface's fonts. Every changing number (clocks, counters, figures) is drawn in a face
// whose digits all have one width, so a running value does not jitter: DejaVu Sans, whose digits
// are tabular by default. Tests use the same face, so widths are stable. Needs a QGuiApplication.
#include <QFont>

namespace velmorant::Fonts {

inline constexpr const char* textFamily = "DejaVu Sans";

/// Interface text at `pointSize` and `weight`, with tabular digits.
QFont text(qreal pointSize, QFont::Weight weight = QFont::Normal);
/// The named text styles of the toolkit: caption 10 pt, callout 12 pt, subheadline 11 pt,
/// headline 13 pt semibold.
QFont caption(QFont::Weight weight = QFont::Normal);
QFont callout(QFont::Weight weight = QFont::Normal);
QFont subheadline(QFont::Weight weight = QFont::Normal);
QFont headline();

inline constexpr const char* monospacedFamily = "DejaVu Sans Mono";
/// The caption size in the fixed-pitch face, for readouts whose columns must line up.
QFont monospacedCaption(QFont::Weight weight = QFont::Normal);

}  // namespace velmorant::Fonts
