/*
 * Turns the begin and end of a named interval into calls to one process-wide hook. Each side loads
 * the hook afresh, so one installed or removed in between sees just one of the two events. The
 * state returned at the begin carries the id to the end, which ties both events together.
 */
#include "diagnostics/PerfSignpost.h"

#include <iterator>

#include <fmt/format.h>

namespace velmorant::PerfSignpost {

namespace {
std::atomic<TraceHook> installedHook{nullptr};
// Starts at 1, so id 0 marks an interval begun while no hook was installed.
std::atomic<uint64_t> nextID{1};
}  // namespace

std::string traceText(std::string_view name, Event event, uint64_t id, std::string_view message) {
    std::string text = fmt::format("signpost {} {} #{}", event == Event::begin ? "begin" : "end", name, id);
    if (!message.empty()) fmt::format_to(std::back_inserter(text), " {}", message);
    return text;
}

void setTraceHook(TraceHook hook) { installedHook.store(hook, std::memory_order_release); }

TraceHook traceHook() { return installedHook.load(std::memory_order_acquire); }

IntervalState begin(std::string_view name) {
    IntervalState state{name};
    // Loaded once and called through the local copy, so a hook removed meanwhile cannot turn this
    // into a null call.
    if (TraceHook hook = traceHook()) {
        state.id = nextID.fetch_add(1, std::memory_order_relaxed);
        hook(name, Event::begin, state.id, {});
    }
    return state;
}

void end(std::string_view name, const IntervalState& state) {
    const bool wasOpen = state.open;
    // Cleared even without a hook, so a second end is still recognised if one is installed later.
    state.open = false;
    if (TraceHook hook = traceHook())
        hook(name, Event::end, state.id, wasOpen ? std::string_view{} : std::string_view{"[Error] Interval already ended"});
}

}  // namespace velmorant::PerfSignpost
