#include "audio/Biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmorant {

Biquad Biquad::peaking(double frequency, double gainDB) {
    const double A = std::pow(10.0, gainDB / 40.0);
    const double w = 2.0 * std::numbers::pi * std::min(frequency, 21600.0) / 48000.0;
    const double alpha = std::sin(w) / 2.82;
    const double a0 = 1.0 + alpha / A;
    Biquad f;
    f.frequency = frequency;
    f.b0 = float((1.0 + alpha * A) / a0);
    f.b1 = float(-2.0 * std::cos(w) / a0);
    f.b2 = float((1.0 - alpha * A) / a0);
    f.a1 = f.b1;
    f.a2 = float((1.0 - alpha / A) / a0);
    return f;
}

void Biquad::process(std::span<float> block) {
    const size_t frames = block.size() / 2;
    float* s = block.data();
    // The state lives in locals: the block's floats could otherwise alias it and force a
    // store and reload of every state value per sample.
    float zl1 = z1L, zl2 = z2L, zr1 = z1R, zr2 = z2R;
    for (size_t k = 0; k < frames; ++k) {
        const float xl = s[2 * k], xr = s[2 * k + 1];
        const float yl = b0 * xl + zl1;
        zl1 = zl2 + b1 * xl - a1 * yl;
        zl2 = b2 * xl - a2 * yl;
        const float yr = b0 * xr + zr1;
        zr1 = zr2 + b1 * xr - a1 * yr;
        zr2 = b2 * xr - a2 * yr;
        s[2 * k] = yl;
        s[2 * k + 1] = yr;
    }
    z1L = zl1;
    z2L = zl2;
    z1R = zr1;
    z2R = zr2;
}

}  // namespace velmorant
