#pragma once
// Named intervals ("Coordinator publish", "Timeline draw" …) that an outside profiler can time.
// Each begin and end goes to the trace hook; without a hook (the default) nothing is emitted
// and an interval costs one atomic load at each end. The application installs a hook that
// writes `traceText` lines to its trace when it was started with tracing on.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace velmorant::PerfSignpost {

enum class Event { begin, end };

/// Receives every interval event: its name, begin or end, the interval's id and a message
/// (empty, or "[Error] Interval already ended" for a second end of one interval). Called on the
/// thread that begins or ends the interval; it must be cheap and thread-safe.
using TraceHook = void (*)(std::string_view name, Event event, uint64_t id, std::string_view message);

/// One event as a trace line reads it: "signpost begin Timeline draw #7", and for an end
/// "signpost end Timeline draw #7", followed by a blank and the message when there is one.
std::string traceText(std::string_view name, Event event, uint64_t id, std::string_view message);

/// Installs the hook (none: no tracing). Process-wide.
void setTraceHook(TraceHook hook);
TraceHook traceHook();

/// What `begin` hands to `end`.
struct IntervalState {
    std::string_view name;
    uint64_t id = 0;
    /// Cleared by the first `end`.
    mutable bool open = true;
};

/// Starts an interval; emits its begin when a hook is installed.
IntervalState begin(std::string_view name);
/// Ends the interval; emits its end when a hook is installed.
void end(std::string_view name, const IntervalState& state);

/// Runs `body` inside an interval that ends on every way out of it, and returns its result.
template <class Body>
decltype(auto) interval(std::string_view name, Body&& body) {
    struct Ender {
        std::string_view name;
        IntervalState state;
        ~Ender() { end(name, state); }
    } ender{name, begin(name)};
    return std::forward<Body>(body)();
}

}  // namespace velmorant::PerfSignpost
