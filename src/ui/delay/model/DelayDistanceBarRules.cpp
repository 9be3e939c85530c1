/*
 * Scales fractions to the bar's width and clamps the result, so odd input still gives a drawable
 * position.
 */
#include "ui/delay/model/DelayDistanceBarRules.h"

#include <algorithm>

namespace velmorant {

double DelayDistanceBarRules::markX(double f, double width) {
    const double x = f * width - 1;
    if (!(x >= 0)) return 0;  // not a number too
    // At width 200, f = 1 gives 199, held at 198.
    return std::min(x, std::max(0.0, width - 2));
}

double DelayDistanceBarRules::fillWidth(double filled, double width) {
    const double w = filled * width;
    if (!(w >= 0)) return 0;
    return std::min(w, width);
}

}  // namespace velmorant
