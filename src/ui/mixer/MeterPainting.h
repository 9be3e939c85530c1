#pragma once
// The drawing shared by the level meter and the panel's own bars: a dark well with rounded
// corners, the green-yellow-red gradient shown up to the peak, the translucent RMS fill and the
// hold line, all clipped to the well.
#include <optional>

#include <QColor>
#include <QRectF>

class QPainter;

namespace velmorant {

struct MeterWellPaint {
    /// The well in widget coordinates (y down).
    QRectF well;
    /// Heights from the well's bottom.
    double peakHeight = 0;
    double rmsHeight = 0;
    /// Bottom of the 1.5-point hold line above the well's bottom; none: no line.
    std::optional<double> holdBottom;
    bool holdRed = false;
};

void paintMeterWell(QPainter& painter, const MeterWellPaint& paint);

/// The system's green, yellow and red of the level gradient.
QColor meterGreen();
QColor meterYellow();
QColor meterRed();

}  // namespace velmorant
