#pragma once
// The stage monitors' "Show … Full Screen On" entries: each monitor's context menu offers its
// own source on every display, and the Preview copy follows what the Preview monitor shows.
namespace velmorant {

class AppState;
class ConfidenceMonitors;
class LiveMonitor;
class PreviewMonitor;
class ProgramMonitor;

/// Installs the entries in the three monitors' context menus. `monitors` and `state` must
/// outlive the monitors; the registry's Preview copy follows `preview` while it exists (the
/// deck window that attached last, when there are several).
void attachStageConfidenceEntries(PreviewMonitor& preview, LiveMonitor& live, ProgramMonitor& program,
                                  ConfidenceMonitors& monitors, AppState& state);

}  // namespace velmorant
