// The model's diagnostics duties: exporting the in-memory log to a chosen file, and smoothing
// the latency that the live monitor reports from its drawing thread.
#include <cmath>
#include <system_error>

#include "app/AppState.h"
#include "app/DiagnosticsExport.h"
#include "base/MainThread.h"
#include "capture/TimeFormatter.h"

namespace velmorant {

std::string diagnosticsExportName(Date now) {
    return "Velmorant Vazaro Diagnostics " + TimeFormatter::sessionStamp(now) + ".txt";
}

double smoothedLiveLatency(double previous, double reportMs) {
    if (!std::isfinite(reportMs) || reportMs < 0) return previous;
    // With a figure of 100 ms, a report of 50 ms moves it to 0.2 * 50 + 0.8 * 100 = 90 ms.
    return 0.2 * reportMs + 0.8 * previous;
}

void AppState::reportLiveLatency(double ms) {
    if (MainThread::isCurrent()) {
        latestLiveLatencyMs = smoothedLiveLatency(latestLiveLatencyMs, ms);
        return;
    }
    // The report is smoothed inside the posted task, so the figure is read and written there and
    // not on the drawing thread. The weak pointer drops the report if the model has gone by then.
    std::weak_ptr<AppState*> weakModel = alive_;
    mainExecutor_.post([weakModel, ms] {
        if (auto model = weakModel.lock())
            (*model)->latestLiveLatencyMs = smoothedLiveLatency((*model)->latestLiveLatencyMs, ms);
    });
}

void AppState::exportDiagnosticsLog() {
    // Without a chooser, or when no path is chosen, the export ends silently.
    if (!chooseExportFile) return;
    const std::optional<std::filesystem::path> url = chooseExportFile(diagnosticsExportName(std::chrono::system_clock::now()));
    if (!url || url->empty()) return;
    try {
        writeFileAtomically(*url, log().exportText());
    } catch (const std::filesystem::filesystem_error& error) {
        // Only a filesystem_error becomes this alert. The return after it keeps the success notice
        // out of the log.
        alertsModel.append(
            OperatorAlert::make(OperatorAlert::Severity::warning, "Could not export log", error.code().message()));
        return;
    }
    log().notice(LogCategory::diagnostics, [&] { return "Diagnostics log exported to " + url->string(); });
}

}  // namespace velmorant
