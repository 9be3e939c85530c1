#pragma once
// A thin bar that runs down to empty while time runs out: full at the start of the wait, empty
// at its end, in one ink (black at 55 % unless set). It runs down smoothly between the owner's
// updates; with reduce motion on it moves only when the owner updates it. It stays a progress
// bar to assistive technology (its value is the share left, out of 1000).
#include <QColor>
#include <QProgressBar>

class QVariantAnimation;

namespace velmorant {

class CountdownBar : public QProgressBar {
public:
    static constexpr int steps = 1000;

    explicit CountdownBar(QWidget* parent = nullptr);

    /// Shows `shareLeft` (0 … 1) now and runs down to empty over `secondsLeft`. Called again
    /// while the bar is on course (within a hundredth of where it is), it lets it run.
    void runDown(double shareLeft, double secondsLeft);
    /// Stops where it is.
    void stop();
    /// What shows now, 0 … 1.
    double shareLeft() const { return share_; }
    /// The running run-down (tests move it to its end).
    QVariantAnimation* animation() const { return animation_; }

    void setInk(QColor ink);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setShare(double share);

    QVariantAnimation* animation_;
    double share_ = 1;
    QColor ink_;
};

}  // namespace velmorant
