#pragma once
// Connects the main thread's Qt event loop to the performance monitor.
//
// Qt's dispatcher signals do not bracket the work the way a run loop's before- and
// after-waiting observers do: the Unix dispatcher emits `awake` at the start of an iteration
// but runs the timers and socket notifiers that ended its wait after `aboutToBlock`, and the
// GLib dispatcher emits `aboutToBlock` before it waits and dispatches and `awake` only after
// the dispatching. So a busy stretch begins at `awake` or at the first event the application
// delivers on the main thread (an application-wide event filter sees every event, timer,
// socket notification and queued call there), whichever comes first, and ends at
// `aboutToBlock`. Nested and modal loops run on the same dispatcher and are measured alike.
#include <memory>

#include <QObject>

#include "diagnostics/PerfMonitor.h"

namespace velmorant::PerfMonitorHook {

/// Feeds `monitor` from the calling thread's event dispatcher and the application's events (a
/// QCoreApplication must exist, on this thread) until the returned object is destroyed; none
/// without an application. Does not start the monitor.
std::unique_ptr<QObject> connect(PerfMonitor& monitor);

}  // namespace velmorant::PerfMonitorHook
