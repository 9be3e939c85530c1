#pragma once
// The delay's metrics line and distance bar. Both follow the clocks: on every change they copy
// the figures (`DelayMetrics`) and redraw only when what they show differs, so a clock tick that
// moves no figure they draw costs no paint.
#include <string>
#include <vector>

#include <QColor>
#include <QWidget>

#include "base/Connection.h"
#include "ui/delay/model/DelayMetrics.h"
#include "ui/delay/model/DelayModelWatch.h"

namespace velmorant {

/// One caption line: the first candidate of the metrics that fits the width, measured with the
/// font it is painted in. Follows and reads `feed`.
class DelayMetricsLine : public QWidget {
public:
    explicit DelayMetricsLine(DelayMetricsFeed feed, QWidget* parent = nullptr);
    const std::vector<std::string>& parts() const { return parts_; }
    /// The line shown now.
    const std::string& shown() const { return shown_; }
    int paints() const { return paints_; }
    /// The colour the line is painted in: secondary, primary with increased contrast.
    QColor ink() const;
    QSize sizeHint() const override;

    /// The first of `candidates` whose advance in `metrics` fits `width` (the last when none does).
    static std::string fitting(const std::vector<std::string>& candidates, const QFontMetrics& metrics, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refit();

    std::function<DelayMetrics()> metrics_;
    std::vector<std::string> parts_;
    std::vector<std::string> candidates_;
    std::string shown_;
    int paints_ = 0;
    std::vector<Connection> connections_;
};

/// A thin bar from live to Program: the fill to the delay viewers get, a mark at Minimum Delay
/// and one at the target, placed by `DelayDistanceBarRules`. Follows and reads `feed`.
class DelayDistanceBar : public QWidget {
public:
    explicit DelayDistanceBar(DelayMetricsFeed feed, QWidget* parent = nullptr);
    const DelayMetrics::Bar& measure() const { return bar_; }
    int paints() const { return paints_; }
    QSize sizeHint() const override { return {160, 9}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    std::function<DelayMetrics()> metrics_;
    DelayMetrics::Bar bar_;
    int paints_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
