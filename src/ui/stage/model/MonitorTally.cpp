/*
 * Fits a 16:9 picture into its well and draws the tally border and the safe area guides. A border
 * is first a list of lines, then optionally a blend of two such lists, and only at the end
 * painted, so a transition is arithmetic on plain values. A line's inset and radius describe its
 * outer edge; `lines` and `paint` must agree on that.
 */
#include "ui/stage/model/MonitorTally.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "ui/kit/model/Theme.h"

namespace velmorant {

// The tighter side decides: a 1000 by 450 well is wider than 16:9 and gives 800 by 450, and an 800
// by 600 well gives 800 by 450 as well. A well without area gives an empty rectangle at its
// centre.
QRectF fit169(const QRectF& well) {
    constexpr double ratio = 16.0 / 9.0;
    const double w = well.width(), h = well.height();
    if (!(w > 0) || !(h > 0)) return QRectF(well.center(), QSizeF(0, 0));
    const QSizeF size = w / h > ratio ? QSizeF(h * ratio, h) : QSizeF(w, w / ratio);
    return QRectF(well.center().x() - size.width() / 2, well.center().y() - size.height() / 2, size.width(),
                  size.height());
}

double monitorCornerRadius(bool newerChrome) { return newerChrome ? 12 : 8; }

std::vector<TallyStroke::Line> TallyStroke::lines(MonitorTally tally, double radius, bool increasedContrast,
                                                  bool differentiateWithoutColor) {
    const double thin = increasedContrast ? 2 : 1.5, thick = increasedContrast ? 4 : 3;
    // One undashed line at the very edge, with the full corner radius.
    auto solid = [&](QColor color, double width) { return std::vector<Line>{{color, width, 0, radius, {}}}; };
    switch (tally) {
        case MonitorTally::neutral: {
            QColor white(Qt::white);
            // More contrast raises the opacity here; the width stays 1.
            white.setAlphaF(increasedContrast ? 0.35 : 0.12);
            return solid(white, 1);
        }
        case MonitorTally::preview: return solid(Theme::program(), thin);
        case MonitorTally::review: return solid(Theme::caution(), thin);
        case MonitorTally::replay: return solid(Theme::replay(), thin);
        case MonitorTally::onAir: return solid(Theme::onAir(), thick);
        case MonitorTally::hold: {
            auto result = solid(Theme::caution(), thick);
            // Hold and on air have the same width and differ only in colour, so the dashes tell
            // them apart without it.
            if (differentiateWithoutColor) result.front().dashes = {10, 6};
            return result;
        }
        case MonitorTally::emergency: {
            auto result = solid(Theme::onAir(), thick);
            // The white line begins where the first one ends, with its radius reduced by the same
            // amount to keep the corners concentric: at thickness 3 and radius 8 it has inset 3
            // and radius 5.
            result.push_back({QColor(Qt::white), increasedContrast ? 1.5 : 1.0, thick, std::max(radius - thick, 0.0), {}});
            return result;
        }
    }
    return {};
}

std::vector<TallyStroke::Line> TallyStroke::blended(const std::vector<Line>& from, const std::vector<Line>& to,
                                                    double progress) {
    const double t = std::clamp(progress, 0.0, 1.0);
    // The ends return the given lists themselves, so no invisible line is left over once a
    // transition is done.
    if (t <= 0) return from;
    if (t >= 1) return to;
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    // A line the other side lacks is the same line, invisible.
    const auto clear = [](Line line) {
        // Colour and geometry stay, so the line fades in place instead of moving or changing hue.
        line.color.setAlphaF(0);
        return line;
    };
    std::vector<Line> lines;
    // Lines are paired by position. From on air to emergency at 0.25, the white line, which has no
    // partner, is already at its full geometry with a quarter of its opacity.
    for (size_t i = 0; i < std::max(from.size(), to.size()); ++i) {
        const Line a = i < from.size() ? from[i] : clear(to[i]);
        const Line b = i < to.size() ? to[i] : clear(from[i]);
        const QColor ca = a.color.toRgb(), cb = b.color.toRgb();
        // Colour, width, inset and radius move linearly; the dash pattern is not blended but
        // switches halfway.
        Line line{QColor::fromRgbF(float(mix(ca.redF(), cb.redF())), float(mix(ca.greenF(), cb.greenF())),
                                   float(mix(ca.blueF(), cb.blueF())), float(mix(ca.alphaF(), cb.alphaF()))),
                  mix(a.width, b.width), mix(a.inset, b.inset), mix(a.radius, b.radius),
                  t < 0.5 ? a.dashes : b.dashes};
        lines.push_back(std::move(line));
    }
    return lines;
}

void TallyStroke::paint(QPainter& painter, const QRectF& rect, const std::vector<Line>& lines) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const Line& line : lines) {
        // Stroked inside the border: the path runs half a width inside the inset rectangle.
        const double half = line.width / 2;
        // With width 3 and inset 0 in a rectangle 100 wide, the path runs from 1.5 to 98.5 and the
        // ink covers 0 to 3 and 97 to 100.
        const QRectF path = rect.adjusted(line.inset + half, line.inset + half, -line.inset - half, -line.inset - half);
        // A rectangle too small for the line, such as the empty one from `fit169`, skips that
        // line.
        if (path.width() <= 0 || path.height() <= 0) continue;
        QPen pen(line.color, line.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        // At width 3, dashes of 10 and 6 become 3.33 and 2 pen widths, which paint as 10 and 6
        // units again.
        if (!line.dashes.empty()) {
            QList<qreal> pattern;
            for (double d : line.dashes) pattern.append(d / line.width);  // Qt counts in pen widths
            pen.setDashPattern(pattern);
        }
        painter.setPen(pen);
        // The path lies half a width inside the outer edge, so its radius shrinks by as much: 8
        // becomes 6.5 at width 3.
        const double r = std::max(line.radius - half, 0.0);
        painter.drawRoundedRect(path, r, r);
    }
    painter.restore();
}

void SafeAreaGuides::paint(QPainter& painter, const QRectF& rect) {
    const double w = rect.width(), h = rect.height();
    if (!(w > 0) || !(h > 0)) return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    QColor white(Qt::white);
    white.setAlphaF(0.45);
    QColor yellow(Qt::yellow);
    yellow.setAlphaF(0.5);
    const QPointF c = rect.center();
    // Takes a share of each side, not of the area: 0.90 of 1920 by 1080 is 1728 by 972.
    auto centred = [&](double share) { return QRectF(c.x() - w * share / 2, c.y() - h * share / 2, w * share, h * share); };
    painter.setPen(QPen(white, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawRect(centred(0.93));
    QPen dashed(yellow, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // The pen is 1 wide, so these pen widths are also plain units.
    dashed.setDashPattern({4, 4});
    painter.setPen(dashed);
    painter.drawRect(centred(0.90));
    painter.setPen(QPen(white, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // The centre cross is 20 units long each way, whatever the size of the picture.
    painter.drawLine(QPointF(c.x() - 10, c.y()), QPointF(c.x() + 10, c.y()));
    painter.drawLine(QPointF(c.x(), c.y() - 10), QPointF(c.x(), c.y() + 10));
    painter.restore();
}

}  // namespace velmorant
