/*
 * Two pure size calculations that keep no state.
 */
#include "ui/alerts/model/DiagnosticsPaneGeometry.h"

#include <algorithm>

namespace velmorant {

namespace DiagnosticsPaneGeometry {

bool narrow(double width) { return width > 0 && width < 700; }

double statsAreaHeight(double paneHeight, double contentHeight) {
    // A pane 600 high gives (600 - 88) * 0.55, a cap of 281.6.
    const double cap = paneHeight <= 0 ? 360 : std::max((paneHeight - 36 - 52) * 0.55, 150.0);
    return std::min(cap, contentHeight);
}

}  // namespace DiagnosticsPaneGeometry

}  // namespace velmorant
