#pragma once
// A row of mutually exclusive segments, painted as one rounded bar with the chosen segment
// raised. Clicking a segment, or the arrow keys while focused, chooses it and calls `onChange`.
#include <functional>

#include <QStringList>
#include <QWidget>

namespace velmorant {

class SegmentedControl : public QWidget {
public:
    explicit SegmentedControl(QStringList segments = {}, QWidget* parent = nullptr);
    void setSegments(QStringList segments);
    const QStringList& segments() const { return segments_; }
    int currentIndex() const { return current_; }
    /// Chooses `index` without calling `onChange` (the model's value coming back).
    void setCurrentIndex(int index);
    std::function<void(int)> onChange;

    /// The segment under `x` for a control `width` wide with `count` segments; -1 outside.
    static int segmentAt(double x, double width, int count);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int index);

    QStringList segments_;
    int current_ = 0;
};

}  // namespace velmorant
