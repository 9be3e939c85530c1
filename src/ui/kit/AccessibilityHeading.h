#pragma once
// Marks where a section begins for screen-reader users: an invisible 1 x 1 element whose
// accessible name is the section's title and whose description says it is a heading.
#include <QWidget>

#include <QColor>

namespace velmorant {

class AccessibilityHeading : public QWidget {
public:
    explicit AccessibilityHeading(const QString& title, QWidget* parent = nullptr);
};

/// Draws `widget`'s text in `ink` while it is enabled; while disabled its own dimmed text stays.
void applyInkWhenEnabled(QWidget* widget, const QColor& ink);

}  // namespace velmorant
