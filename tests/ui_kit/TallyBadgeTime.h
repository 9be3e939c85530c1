#pragma once
// The moment the tally badge's tests read their hold timers at.
#include <chrono>

#include "base/Json.h"

namespace velmorant::test {

inline const Date now = Date{} + std::chrono::seconds(1'000'000);

}  // namespace velmorant::test
