/*
 * Turns a fraction into a whole percentage and its spoken text.
 */
#include "ui/kit/model/ProgressPercent.h"

#include <algorithm>
#include <cmath>

namespace velmorant::ProgressPercent {

int whole(double fraction) {
    // NaN would pass through the clamp, and converting it to int is undefined.
    if (std::isnan(fraction)) return 0;
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    return int(std::round(clamped * 100));
}

QString spoken(double fraction) { return QString::number(whole(fraction)) + QStringLiteral(" percent"); }

}  // namespace velmorant::ProgressPercent
