#pragma once
// A popover: a frameless popup anchored to the control that opened it, below it when it fits on
// the screen, else above, shifted sideways to stay on the screen. Its rounded panel carries an
// arrow on the side that faces the anchor, pointing at the anchor's centre. `showAnchored`
// never blocks: tests open it and read its state.
#include <QFrame>
#include <QPointer>
#include <QRect>

class QPainterPath;

namespace velmorant {

class Popover : public QFrame {
public:
    /// How far the arrow stands out of the panel, and how wide its base is.
    static constexpr int arrowHeight = 8;
    static constexpr int arrowWidth = 18;
    static constexpr int cornerRadius = 10;

    /// The side of the panel the arrow stands on: `top` when the popover hangs below its anchor.
    enum class ArrowSide { top, bottom };

    explicit Popover(QWidget* parent = nullptr);
    /// Shows the popover at the place `placement` gives for `anchor`.
    void showAnchored(QWidget* anchor);
    QWidget* anchor() const { return anchor_; }
    ArrowSide arrowSide() const { return arrowSide_; }
    /// The arrow tip's distance from the popover's left edge.
    int arrowX() const { return arrowX_; }

    /// Top-left corner of a popover of `size` anchored to `anchor` (global coordinates) on
    /// `screen`: centred under the anchor with a gap of 4, above it when it does not fit below.
    static QPoint placement(const QRect& anchor, const QSize& size, const QRect& screen);
    /// Where the arrow tip of a popover `width` wide placed at `x` goes to point at the centre of
    /// `anchor`: under the anchor's centre, kept clear of the panel's rounded corners.
    static int arrowPosition(const QRect& anchor, int x, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPainterPath outline() const;
    void setArrow(ArrowSide side, int x);

    QPointer<QWidget> anchor_;
    ArrowSide arrowSide_ = ArrowSide::top;
    int arrowX_ = -1;
};

}  // namespace velmorant
