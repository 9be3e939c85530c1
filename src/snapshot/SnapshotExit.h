#pragma once
// How a snapshot run ends the process: the engines are asked to shut down and given at most
// two seconds; then the event loop ends with the run's code. Files the run wrote are complete
// before this is called. When the engines do not finish in time the process ends at once,
// without running destructors over engine threads that still run.
namespace velmorant {

class AppState;

namespace DebugSnapshot {
inline constexpr double engineStopSeconds = 2.0;
/// Ends the process with `code` once the engines stopped (or the bound passed). Main thread.
void endProcess(AppState& state, int code);
}  // namespace DebugSnapshot

}  // namespace velmorant
