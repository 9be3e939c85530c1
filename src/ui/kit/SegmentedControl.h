#pragma once
// A row of mutually exclusive segments, painted as one rounded bar with the chosen segment
// raised. Clicking a segment, or the arrow keys while focused, chooses it and tells the change
// listeners.
// Each segment may carry its own help, shown as the tooltip over it; elsewhere the control's own
// tooltip shows. To assistive technology the control is a group with one element per segment,
// read by the segment's spoken label (its title unless set), checked when chosen, pressed to
// choose it.
#include <functional>

#include <QStringList>
#include <QWidget>

#include "base/Connection.h"

namespace velmorant {

class SegmentedControl : public QWidget {
public:
    explicit SegmentedControl(QStringList segments = {}, QWidget* parent = nullptr);
    void setSegments(QStringList segments);
    const QStringList& segments() const { return segments_; }
    /// One help text per segment, in order (an empty text: the control's own tooltip).
    void setSegmentHelp(QStringList help) { segmentHelp_ = std::move(help); }
    const QStringList& segmentHelp() const { return segmentHelp_; }
    /// What assistive technology reads for each segment, in order (missing or empty: the title).
    void setSpokenLabels(QStringList labels) { spoken_ = std::move(labels); }
    QString spokenLabel(int index) const;
    /// The area of segment `index` in the control.
    QRect segmentRect(int index) const;
    /// Chooses `index` as a click does (tells the change listeners).
    void chooseSegment(int index) { choose(index); }
    /// The tooltip over `x`: the help of the segment there, else the control's tooltip.
    QString helpAt(double x) const;
    int currentIndex() const { return current_; }
    /// No segment chosen: none is raised, and a click or an arrow key chooses one.
    static constexpr int noSelection = -1;
    /// Chooses `index` (or `noSelection`) without telling the change listeners (the model's
    /// value coming back).
    void setCurrentIndex(int index);
    /// Told the index of each segment chosen by a click, a key or `chooseSegment`.
    [[nodiscard]] Connection connectChange(std::function<void(int)> listener) {
        return changed_.connect(std::move(listener));
    }

    /// The segment under `x` for a control `width` wide with `count` segments; -1 outside.
    static int segmentAt(double x, double width, int count);
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(int index);

    QStringList segments_;
    QStringList segmentHelp_;
    QStringList spoken_;
    int current_ = 0;
    Signal<int> changed_;
};

}  // namespace velmorant
