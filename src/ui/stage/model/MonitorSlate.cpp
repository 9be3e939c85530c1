#include "ui/stage/model/MonitorSlate.h"

namespace velmorant {

MonitorSlate MonitorSlate::resolved(const MonitorSlate& given, const AppState* state) {
    if (!given.resolve || !state) return given;
    const MonitorSlate live = given.resolve(*state);
    MonitorSlate shown = given;
    shown.message = live.message;
    shown.showsSpinner = live.showsSpinner;
    shown.progress = live.progress;
    shown.actions = live.actions;
    return shown;
}

std::optional<double> MonitorSlate::barValue(std::optional<double> progress) {
    if (!progress) return std::nullopt;
    const double value = *progress;
    if (!(value > 0)) return 0.0;  // below 0, or not a number
    return std::min(value, 1.0);
}

}  // namespace velmorant
