#pragma once
// Named intervals for the performance monitor. No trace is recorded yet: begin and end only
// mark where an interval is, at no cost.
#include <string_view>

namespace velmorant::PerfSignpost {

/// What `begin` hands to `end`.
struct IntervalState {
    std::string_view name;
};

inline IntervalState begin(std::string_view name) { return {name}; }
inline void end(std::string_view name, IntervalState state) {
    (void)name;
    (void)state;
}

}  // namespace velmorant::PerfSignpost
