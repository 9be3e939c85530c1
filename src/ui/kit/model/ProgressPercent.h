#pragma once
// A progress fraction as accessibility speaks it: the whole percentage, rounded half away from
// zero, then " percent". A fraction that is not a number counts as nothing done, and the result
// stays within 0 … 100 whatever the fraction, so a stray value never speaks "-3 percent".
#include <QString>

namespace velmorant::ProgressPercent {

/// 0 … 100.
int whole(double fraction);
/// "46 percent".
QString spoken(double fraction);

}  // namespace velmorant::ProgressPercent
