#pragma once
// The column of lane names at the timeline's left edge: "V1", "A1" and "A2" beside their lanes.
// A silent audio lane's name is a small button that expands the lane and collapses it again;
// the owner keeps the set of expanded lanes and hears each toggle. Plain names take no pointer
// input, and the gutter passes every press that no button takes on to the widget beneath it
// (its parent, the canvas). Hidden from assistive technology except for the buttons. Main thread.
#include <array>
#include <functional>
#include <set>
#include <vector>

#include <QColor>
#include <QWidget>

#include "ui/timeline/model/TimelineGutterRules.h"
#include "ui/timeline/model/TimelineScene.h"

class QLabel;
class QToolButton;

namespace velmorant {

class TimelineGutter final : public QWidget {
public:
    static constexpr int gutterWidth = 28;

    /// What each lane shows (`TimelineGutterRules::derive`).
    using Lane = TimelineGutterRules::Lane;

    explicit TimelineGutter(QWidget* parent = nullptr);
    /// Called with the audio lane's index (0 = A1) when its button is clicked.
    void setOnToggle(std::function<void(int)> toggle) { onToggle_ = std::move(toggle); }
    void setLanes(const TimelineLaneLayout& lanes, const std::vector<bool>& silent, const std::set<int>& expanded);

    /// The widget shown for lane 0 (V1), 1 (A1) or 2 (A2).
    QWidget* laneWidget(int lane) const { return widgets_[lane]; }
    QToolButton* button(int audioIndex) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void rebuild();

    std::array<Lane, 3> shown_{};
    bool built_ = false;
    /// The ink the names were last made in.
    QColor inkShown_;
    std::array<QWidget*, 3> widgets_{};
    std::function<void(int)> onToggle_;
};

}  // namespace velmorant
