/*
 * Links the three stage monitors to the confidence windows in both directions. Each monitor gets a
 * callback that adds its own source's entries to a context menu. The registry in turn gets a
 * function that reads the Preview monitor's state and a connection that tells it when that state
 * changes.
 */
#include "ui/outputs/StageConfidenceEntries.h"

#include <QMenu>
#include <QPointer>

#include "ui/outputs/ConfidenceMenu.h"
#include "ui/outputs/ConfidenceMonitors.h"
#include "ui/stage/LiveMonitor.h"
#include "ui/stage/PreviewMonitor.h"
#include "ui/stage/ProgramMonitor.h"

namespace velmorant {

void attachStageConfidenceEntries(PreviewMonitor& preview, LiveMonitor& live, ProgramMonitor& program,
                                  ConfidenceMonitors& monitors, const AppSettings& settings,
                                  const ProgramState& programState, SwitchingState& switching,
                                  MonitorPictures pictures) {
    // The outer lambda runs only during this call and may refer to `pictures`; the returned one
    // outlives the call and therefore holds its own copy.
    const auto entries = [&monitors, &settings, &programState, &switching, &pictures](ConfidenceSource source) {
        return [&monitors, &settings, &programState, &switching, pictures, source](QMenu& menu) {
            ConfidenceMenu::addTo(menu, source, monitors, settings, programState, switching, pictures);
        };
    };
    preview.setContextMenuEntries(entries(ConfidenceSource::preview));
    live.setContextMenuEntries(entries(ConfidenceSource::live));
    program.setContextMenuEntries(entries(ConfidenceSource::program));
    // The registry outlives deck windows: once this monitor is gone the copy shows the live input.
    monitors.previewInputs = [monitor = QPointer<PreviewMonitor>(&preview)] {
        // Default inputs have both flags false, which channel() maps to the live input.
        if (!monitor) return PreviewMonitorInputs{};
        const PreviewMonitor::Inputs in = monitor->inputs();
        return PreviewMonitorInputs{in.mediaPreviewCue.has_value(), in.switcherPreviewOnMonitor};
    };
    // The registry has one slot for the inputs and one for the watch, so attaching another Preview
    // monitor replaces both.
    monitors.previewWatch = preview.connectInputsChanged([&monitors] { monitors.previewInputsChanged(); });
}

}  // namespace velmorant
