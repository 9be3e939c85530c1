#pragma once
// The empty state of a list or pane: a symbol, a title and a one-line description, centred.
// Used over an empty table and in place of a detail view with nothing to show.
#include <QString>
#include <QWidget>

class QLabel;

namespace velmorant {

class EmptyStateView : public QWidget {
public:
    EmptyStateView(const QString& title, const char* symbol, const QString& description, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }
    QLabel* descriptionLabel() const { return description_; }

private:
    QLabel* title_;
    QLabel* description_;
};

}  // namespace velmorant
