#pragma once
// A one-line plain-text label that can elide its text to the width it is given (the stage's
// clock texts, the inspector header's status).
#include <QLabel>

namespace velmorant {

/// A one-line plain-text label that can elide its text to the width it is given and counts
/// its paints.
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(QWidget* parent = nullptr);
    /// `Qt::ElideNone` (the default): drawn as a plain label.
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return elide_; }
    /// The text as drawn at the current width.
    QString shownText() const;
    /// Paints since it was made (the benchmark and the tests count them).
    int paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode elide_ = Qt::ElideNone;
    int paints_ = 0;
};

}  // namespace velmorant
