#pragma once
// Combining hashes of several fields into one.
#include <cstddef>

namespace velmorant {

inline void hashCombine(size_t& seed, size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

}  // namespace velmorant
