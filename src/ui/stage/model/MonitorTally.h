#pragma once
// A stage monitor's on-air state as its tally border draws it, and the geometry every monitor
// shares: the 16:9 picture rectangle inside a well, the well's corner radius, the tally border's
// strokes and the safe-area guides.
#include <optional>
#include <vector>

#include <QColor>
#include <QRectF>

class QPainter;

namespace velmorant {

enum class MonitorTally { neutral, preview, review, replay, onAir, hold, emergency };

inline constexpr MonitorTally allMonitorTallies[] = {MonitorTally::neutral, MonitorTally::preview, MonitorTally::review,
                                                     MonitorTally::replay,  MonitorTally::onAir,   MonitorTally::hold,
                                                     MonitorTally::emergency};

/// The largest 16:9 rectangle inside `well`, centred; empty (0 × 0 at the centre) when a side is
/// not greater than 0.
QRectF fit169(const QRectF& well);

/// The well's corner radius: 8, or 12 with the newer chrome (not forced to the older look).
double monitorCornerRadius(bool newerChrome);

/// The tally border: rounded rectangles stroked inside their border, butt caps, mitred joins.
struct TallyStroke {
    struct Line {
        QColor color;
        double width = 0;
        /// Inset of the rounded rectangle from the well's edge.
        double inset = 0;
        double radius = 0;
        /// On and off lengths in points; empty: solid.
        std::vector<double> dashes;
        bool operator==(const Line&) const = default;
    };

    /// The lines of `tally` for corner radius `radius`, outermost first.
    static std::vector<Line> lines(MonitorTally tally, double radius, bool increasedContrast,
                                   bool differentiateWithoutColor);
    /// The border part way from `from` to `to` (`progress` 0 … 1): colours, widths, insets and
    /// radii in between; a line only one side has fades in or out; the dash pattern switches
    /// half way. At 0 it is `from`, at 1 `to`.
    static std::vector<Line> blended(const std::vector<Line>& from, const std::vector<Line>& to, double progress);
    /// Strokes `lines` inside `rect`.
    static void paint(QPainter& painter, const QRectF& rect, const std::vector<Line>& lines);
};

/// The action-safe and title-safe rectangles and the centre cross over a picture rectangle.
struct SafeAreaGuides {
    static void paint(QPainter& painter, const QRectF& rect);
};

}  // namespace velmorant
