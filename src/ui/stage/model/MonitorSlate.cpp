/*
 * Builds the common dimming slate, refreshes a slate's changing parts and limits its progress
 * value.
 */
#include "ui/stage/model/MonitorSlate.h"

#include <utility>

namespace velmorant {

MonitorSlate MonitorSlate::dimming(std::string title, std::string symbol, std::optional<std::string> message,
                                   bool spinner, std::vector<Action> actions) {
    // Progress and `resolve` keep their empty defaults, so `resolved` returns this slate unchanged
    // unless a caller sets them.
    MonitorSlate slate;
    slate.title = std::move(title);
    slate.systemImage = std::move(symbol);
    slate.message = std::move(message);
    slate.showsSpinner = spinner;
    slate.actions = std::move(actions);
    slate.style = Style::slate;
    slate.dimsVideo = true;
    return slate;
}

MonitorSlate MonitorSlate::resolved(const MonitorSlate& given) {
    if (!given.resolve) return given;
    const MonitorSlate live = given.resolve();
    // Starting from a copy of `given` keeps its `resolve`, so the result can be resolved again; a
    // `resolve` inside `live` is not followed.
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
    // The negated test catches NaN, for which every ordering comparison is false.
    if (!(value > 0)) return 0.0;  // below 0, or not a number
    return std::min(value, 1.0);
}

}  // namespace velmorant
