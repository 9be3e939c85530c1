#pragma once
// Foreground styles of labels and symbols that resolve against the appearance of the place they
// are drawn in: `RoleInk`, a theme role's ink; `ProgramChipLabelStyle`, the label of a Program bus
// chip whose source is on Program but not on air; and `AdaptiveLabelStyle`, icon only or title
// and icon. A widget's appearance is its palette's (`colorSchemeOf`), so a subtree forced to the
// dark appearance (a HUD surface) resolves to the dark colours whatever the window shows.
#include <QColor>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Theme.h"

class QLabel;
class QToolButton;
class QWidget;

namespace velmorant {

struct RoleInk {
    Theme::Role role;

    QColor resolve(ColorScheme scheme) const { return Theme::inkColor(role, scheme); }
    QColor resolve(const QWidget* where) const { return resolve(colorSchemeOf(where)); }
    /// Paints `label`'s text in the ink, now and whenever its appearance changes.
    void apply(QLabel* label) const;
};

struct ProgramChipLabelStyle {
    /// #1E1E1E in the dark appearance, white in the light one.
    static QColor resolve(ColorScheme scheme);
    static QColor resolve(const QWidget* where) { return resolve(colorSchemeOf(where)); }
};

struct AdaptiveLabelStyle {
    bool iconOnly = false;
    /// Icon only, or the title beside the icon.
    void apply(QToolButton* button) const;
};

}  // namespace velmorant
