#pragma once
// How the media steps of a snapshot run wait: the run's own pauses, the bound on awaits of a
// call-back that may never come, where worker threads hand their result back, and the trace
// lines. The standard pacing uses the Qt event loop; tests record the waits and fire the
// bounds themselves.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmorant {
class MainExecutor;
}

namespace velmorant::DebugSnapshot {

struct SnapshotMediaPacing {
    using Timer = std::function<void(double seconds, std::function<void()> then)>;

    /// A pause of the run: `then` runs after `seconds` on the main thread.
    Timer wait;
    /// The bound of an await: `then` runs after `seconds` on the main thread, whatever happened.
    Timer deadline;
    /// Where a worker thread's result is handed to the main thread.
    MainExecutor* main = nullptr;
    /// A line for "--trace".
    std::function<void(std::string_view)> trace;
    /// How long an await of the library or the movie writer may take before the run goes on.
    double awaitBound = 30;

    /// Single-shot Qt timers, the application's main executor and the start-up trace.
    static SnapshotMediaPacing standard();
};

/// Starts `start` with a resume call-back and runs `then` once: at the first call of that
/// call-back, or when `pacing.awaitBound` seconds have passed first, in which case a trace line
/// names `what`. Later calls of the call-back do nothing.
void awaitBounded(const SnapshotMediaPacing& pacing, std::string what,
                  const std::function<void(std::function<void()> resume)>& start, std::function<void()> then);

}  // namespace velmorant::DebugSnapshot
