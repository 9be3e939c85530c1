#pragma once
// Figures reduced to the granularity at which the interface shows them, so that a change below
// it causes no publication: byte amounts in decimal units (one decimal below 10 units, whole
// units from 10 on) and whole minutes.
#include <cstdint>
#include <optional>

namespace velmorant::DisplayBucket {

/// unit × 1,000,000 + tenths, with units bytes, kB, MB, GB, TB (powers of 1000); 0 for n ≤ 0.
int64_t bytes(int64_t n);
/// Whole minutes in `seconds`, rounding down, negative counted as 0; INT64_MAX when the figure
/// is infinite, not a number, or too large for 64 bits; absent for absent.
std::optional<int64_t> minutes(std::optional<double> seconds);

}  // namespace velmorant::DisplayBucket
