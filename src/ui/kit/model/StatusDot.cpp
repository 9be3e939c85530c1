#include "ui/kit/model/StatusDot.h"

namespace velmorant {

QColor StatusDot::drawnColor(const StatusDot& dot, const QColor& secondary) {
    if (dot.on) return dot.color;
    QColor dim = secondary;
    // Scales the existing alpha, so a secondary colour at 0.5 is drawn at 0.2.
    dim.setAlphaF(float(secondary.alphaF() * 0.4));
    return dim;
}

}  // namespace velmorant
