#include "ui/delay/DelayMetricsViews.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "ui/delay/model/DelayDistanceBarRules.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

DelayMetricsLine::DelayMetricsLine(DelayMetricsFeed feed, QWidget* parent)
    : QWidget(parent), metrics_(std::move(feed.metrics)) {
    setFont(Fonts::caption());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(QStringLiteral(
        "Target: the Program Delay you set. Editable: how much more you can remove ahead of Program before the delay "
        "reaches Minimum Delay and Program holds for safety. Buffer: the footage held on the drive for replay and "
        "edits."));
    connections_ = feed.watch([this] { refresh(); });
    // Increased contrast turns the line from secondary to primary ink.
    connections_.push_back(AccessibilitySettings::current().connect([this](const auto&) { update(); }));
    refresh();
}

QSize DelayMetricsLine::sizeHint() const {
    const QFontMetrics metrics(font());
    const std::string widest = candidates_.empty() ? std::string() : candidates_.front();
    return {metrics.horizontalAdvance(QString::fromStdString(widest)), metrics.height()};
}

std::string DelayMetricsLine::fitting(const std::vector<std::string>& candidates, const QFontMetrics& metrics,
                                      int width) {
    for (const auto& candidate : candidates)
        if (metrics.horizontalAdvance(QString::fromStdString(candidate)) <= width) return candidate;
    return candidates.empty() ? std::string() : candidates.back();
}

void DelayMetricsLine::refresh() {
    auto parts = metrics_().parts();
    if (parts == parts_) return;
    parts_ = std::move(parts);
    candidates_ = metricsCandidates(parts_);
    updateGeometry();
    refit();
}

void DelayMetricsLine::refit() {
    std::string shown = fitting(candidates_, QFontMetrics(font()), width());
    if (shown == shown_) return;
    shown_ = std::move(shown);
    update();
}

void DelayMetricsLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refit();
}

QColor DelayMetricsLine::ink() const {
    return AccessibilitySettings::current().increaseContrast() ? Theme::primary(colorSchemeOf(this))
                                                               : palette().color(QPalette::PlaceholderText);
}

void DelayMetricsLine::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ink());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(shown_));
}

DelayDistanceBar::DelayDistanceBar(DelayMetricsFeed feed, QWidget* parent)
    : QWidget(parent), metrics_(std::move(feed.metrics)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(QStringLiteral(
        "Live to Program: the delay viewers get (filled), Minimum Delay (orange mark) and the target (white mark)."));
    // The band's figures say the same in words; the bar is only a picture of them.
    hideFromAccessibility(this);
    connections_ = feed.watch([this] { refresh(); });
    bar_ = metrics_().bar();
}

void DelayDistanceBar::refresh() {
    const DelayMetrics::Bar bar = metrics_().bar();
    if (bar == bar_) return;
    bar_ = bar;
    update();
}

void DelayDistanceBar::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double w = width();
    const double barTop = (height() - 5) / 2.0;
    const ColorScheme scheme = colorSchemeOf(this);
    QColor track = Theme::primary(scheme);
    track.setAlphaF(0.15f);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(0, barTop, w, 5), 2.5, 2.5);
    const double filled = DelayDistanceBarRules::fillWidth(bar_.filled, w);
    if (filled > 0) {
        painter.setBrush(bar_.role ? Theme::color(*bar_.role) : Theme::secondary(scheme));
        painter.drawRoundedRect(QRectF(0, barTop, filled, 5), std::min(2.5, filled / 2), 2.5);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double markTop = (height() - 9) / 2.0;
    painter.fillRect(QRectF(std::round(DelayDistanceBarRules::markX(bar_.minimum, w)), markTop, 2, 9), Theme::caution());
    painter.fillRect(QRectF(std::round(DelayDistanceBarRules::markX(bar_.target, w)), markTop, 2, 9), Theme::primary(scheme));
}

}  // namespace velmorant
