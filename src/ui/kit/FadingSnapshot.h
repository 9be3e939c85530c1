#pragma once
// A picture of a widget that leaves, fading out where the widget stood: for views that take a
// widget out of their row at once (so the row is laid out without it) but let it be seen to go.
// The picture is taken once and drawn with the fade's alpha, so no opacity effect repaints the
// widget's subtree on every step; the snapshot lets clicks through and deletes itself at the end.
// With reduce motion on, or for a widget that is not on screen, nothing is made.
#include <vector>

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

namespace velmorant {

class FadingSnapshot final : public QWidget {
public:
    /// Takes `widget`'s picture now, while it still shows, and fades it out over `milliseconds`
    /// (ease in and out) above `over`, which holds it where `widget` stands. Call it just before
    /// hiding or moving the widget. Returns the snapshot, or null when nothing fades.
    static FadingSnapshot* fadeOut(QWidget* widget, QWidget* over, int milliseconds);

    /// The snapshots fading above `over` now.
    static std::vector<FadingSnapshot*> fadingOver(const QWidget* over);

    /// The running fade (tests move it to its end).
    QVariantAnimation* animation() const { return animation_; }
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FadingSnapshot(QWidget* widget, QWidget* over, int milliseconds);

    QPixmap picture_;
    double opacity_ = 1;
    QVariantAnimation* animation_;
};

}  // namespace velmorant
