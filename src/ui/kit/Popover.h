#pragma once
// A popover: a frameless popup anchored to the control that opened it, below it when it fits on
// the screen, else above, shifted sideways to stay on the screen. `showAnchored` never blocks:
// tests open it and read its state.
#include <QFrame>
#include <QPointer>
#include <QRect>

namespace velmorant {

class Popover : public QFrame {
public:
    explicit Popover(QWidget* parent = nullptr);
    /// Shows the popover at the place `placement` gives for `anchor`.
    void showAnchored(QWidget* anchor);
    QWidget* anchor() const { return anchor_; }

    /// Top-left corner of a popover of `size` anchored to `anchor` (global coordinates) on
    /// `screen`: centred under the anchor with a gap of 4, above it when it does not fit below.
    static QPoint placement(const QRect& anchor, const QSize& size, const QRect& screen);

private:
    QPointer<QWidget> anchor_;
};

}  // namespace velmorant
