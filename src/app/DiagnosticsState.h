#pragma once
// The diagnostics mirrors of the model: the diagnostics window's figures and the process's
// responsiveness and cost. Main thread only.
#include "app/DiagnosticsSnapshot.h"
#include "app/ModelProperty.h"
#include "diagnostics/PerfSnapshot.h"

namespace velmorant {

struct DiagnosticsState {
    /// The figures of the diagnostics window.
    ModelProperty<DiagnosticsSnapshot> diagnostics;
    /// The main thread's responsiveness and the process's cost, rounded, once a second.
    ModelProperty<PerfSnapshot> perf;
};

}  // namespace velmorant
