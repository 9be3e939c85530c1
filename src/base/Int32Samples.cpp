#include "base/Int32Samples.h"

#include <cstring>

namespace velmorant {

namespace {
typedef float Floats4 __attribute__((vector_size(16)));
typedef double Doubles4 __attribute__((vector_size(32)));
typedef int32_t Ints4 __attribute__((vector_size(16)));

// Four samples at once in GCC's vector types, so that one form serves both clones: limits by
// comparison, then rounding half away from zero from the truncated value and the exact
// remainder (adding ±0.5 would round some values just below a half up). A comparison gives −1
// where true.
inline Ints4 convert(Floats4 samples) {
    constexpr double top = 2147483647.0;
    const Doubles4 zero = {0, 0, 0, 0};
    const Doubles4 high = {top, top, top, top};
    const Doubles4 half = {0.5, 0.5, 0.5, 0.5};
    Doubles4 v = __builtin_convertvector(samples, Doubles4) * top;  // 1.0 and above reach the top
    v = v == v ? v : zero;                                            // NaN
    v = v < high ? v : high;
    v = v > -high ? v : -high;
    const Ints4 whole = __builtin_convertvector(v, Ints4);
    const Doubles4 rest = v - __builtin_convertvector(whole, Doubles4);
    return whole - __builtin_convertvector(rest >= half, Ints4) + __builtin_convertvector(rest <= -half, Ints4);
}
}  // namespace

__attribute__((target_clones("avx2", "default"))) void toInt32Samples(const float* in, int32_t* out,
                                                                     size_t count) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        Floats4 samples;
        std::memcpy(&samples, in + i, sizeof samples);
        const Ints4 converted = convert(samples);
        std::memcpy(out + i, &converted, sizeof converted);
    }
    if (i == count) return;
    Floats4 samples = {0, 0, 0, 0};
    std::memcpy(&samples, in + i, (count - i) * sizeof(float));
    const Ints4 converted = convert(samples);
    std::memcpy(out + i, &converted, (count - i) * sizeof(int32_t));
}

}  // namespace velmorant
