#pragma once
// The monitors' context-menu entries for one confidence source: a submenu "Show <title> Full
// Screen On" with one toggle per display, and "Close <title> Full Screen" while some display
// shows the source. `ConfidenceMenuRules::derive` (the model library) words it from plain inputs;
// `addTo` builds it into a QMenu.
#include <QMenu>

#include "ui/outputs/ConfidenceMonitors.h"
#include "ui/outputs/model/ConfidenceMenuRules.h"

namespace velmorant {

class AppSettings;
struct ProgramState;
struct SwitchingState;

struct ConfidenceMenu {
    using Toggle = ConfidenceMenuRules::Toggle;
    using ViewState = ConfidenceMenuRules::ViewState;

    /// Adds the submenu (and the close action) to `menu`; the actions act on `monitors`, which
    /// list the displays from `settings` and `program` and open windows of `pictures` following
    /// `switching`.
    static void addTo(QMenu& menu, ConfidenceSource source, ConfidenceMonitors& monitors, const AppSettings& settings,
                      const ProgramState& program, SwitchingState& switching, const MonitorPictures& pictures);
};

}  // namespace velmorant
