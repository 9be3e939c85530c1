#pragma once
// The diagnostics mirrors of the model: the diagnostics window's figures and the process's
// responsiveness and cost. Main thread only.
#include "app/DiagnosticsSnapshot.h"
#include "app/ModelProperty.h"
#include "base/PublishThrottle.h"
#include "diagnostics/PerfSnapshot.h"

namespace velmorant {

struct DiagnosticsTick;
struct EngineStatus;
struct RecordingTick;

struct DiagnosticsState {
    /// The figures of the diagnostics window.
    ModelProperty<DiagnosticsSnapshot> diagnostics;
    /// The main thread's responsiveness and the process's cost, rounded, once a second.
    ModelProperty<PerfSnapshot> perf;

    /// One status tick's figures at monotonic `now`, from the recording's reading, `status` (the
    /// tick's recording status) and the rest of `tick`; written at most twice a second.
    void take(const DiagnosticsTick& tick, const RecordingTick& recording, const EngineStatus& status, double now);

private:
    PublishThrottle diagnosticsThrottle_{0.5};
};

}  // namespace velmorant
