#pragma once
// The stage monitors' "Show … Full Screen On" entries: each monitor's context menu offers its
// own source on every display, and the Preview copy follows what the Preview monitor shows.
#include "ui/stage/model/MonitorChannel.h"

namespace velmorant {

class AppSettings;
class ConfidenceMonitors;
class LiveMonitor;
class PreviewMonitor;
class ProgramMonitor;
struct ProgramState;
struct SwitchingState;

/// Installs the entries in the three monitors' context menus; the windows they open show
/// `pictures` and follow `switching`, on the displays `settings` and `programState` list.
/// `monitors` and the model's parts must outlive the monitors; the registry's Preview copy
/// follows `preview` while it exists (the deck window that attached last, when there are several).
void attachStageConfidenceEntries(PreviewMonitor& preview, LiveMonitor& live, ProgramMonitor& program,
                                  ConfidenceMonitors& monitors, const AppSettings& settings,
                                  const ProgramState& programState, SwitchingState& switching,
                                  MonitorPictures pictures);

}  // namespace velmorant
