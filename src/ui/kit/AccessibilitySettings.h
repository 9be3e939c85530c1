#pragma once
// The widget side of the accessibility preferences (ui/kit/model/AccessibilitySettings.h): the
// colour scheme a widget is drawn in.
#include "ui/kit/model/AccessibilitySettings.h"

class QPalette;
class QWidget;

namespace velmorant {

/// The colour scheme a widget is drawn in, from its palette's window colour.
ColorScheme colorSchemeOf(const QWidget* widget);
/// The colour scheme `palette` draws: dark when its window colour is.
ColorScheme colorSchemeOf(const QPalette& palette);

}  // namespace velmorant
