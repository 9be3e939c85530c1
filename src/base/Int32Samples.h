#pragma once
// Float sound samples to signed 32-bit PCM: 1.0 or more gives 2,147,483,647; others are limited
// below at −1.0, multiplied by 2,147,483,647 and rounded half away from zero; NaN gives 0.
#include <cstddef>
#include <cstdint>

namespace velmorant {

/// `count` samples from `in` to `out`; vectorised.
void toInt32Samples(const float* in, int32_t* out, size_t count);

inline int32_t int32Sample(float sample) {
    int32_t out = 0;
    toInt32Samples(&sample, &out, 1);
    return out;
}

}  // namespace velmorant
