#include "ui/switching/model/TBarDrag.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmorant {

void TBarDrag::pointerDown() {
    // A second press without a release (a lost grab) first lets go of the first.
    if (dragging_) abandon();
    dragging_ = true;
    holding_ = actions_.begin && actions_.begin();
    if (!holding_) position_ = 0;
}

void TBarDrag::pointerMoved(double position) {
    if (!dragging_ || std::isnan(position)) return;
    position_ = std::clamp(position, 0.0, 1.0);
    // After a refused start the knob follows the pointer and drives nothing.
    if (holding_ && actions_.setPosition) actions_.setPosition(position_);
}

void TBarDrag::pointerUp() {
    if (!dragging_) return;
    finish();
}

void TBarDrag::assistiveChange(double) {
    if (dragging_) return;
    position_ = 0;
}

void TBarDrag::abandon() {
    if (!dragging_ && !holding_) {
        position_ = 0;
        return;
    }
    finish();
}

void TBarDrag::finish() {
    dragging_ = false;
    if (holding_) {
        if (actions_.setPosition) actions_.setPosition(position_);
        holding_ = false;
        if (actions_.release) actions_.release();
    }
    position_ = 0;
}

std::string TBarDrag::accessibilityValue(double position) {
    const double percent = std::isfinite(position) ? std::trunc(std::clamp(position, 0.0, 1.0) * 100) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%lld percent", static_cast<long long>(percent));
    return text;
}

}  // namespace velmorant
