#pragma once
// Connects the main thread's Qt event loop to the performance monitor: the dispatcher's
// `awake` is the monitor's after-waiting, `aboutToBlock` its before-waiting, both called
// directly on the main thread. Nested and modal loops run on the same dispatcher, so they are
// measured too; a wake-up inside a busy stretch does not restart it (PerfMonitor).
#include "diagnostics/PerfMonitor.h"

namespace velmorant::PerfMonitorHook {

/// Starts `monitor` and, on its first start, connects the calling thread's event dispatcher
/// (which must exist: a QCoreApplication on the main thread). Later calls change nothing.
/// Answers whether the hooks are connected by this call.
bool start(PerfMonitor& monitor = PerfMonitor::shared());

}  // namespace velmorant::PerfMonitorHook
