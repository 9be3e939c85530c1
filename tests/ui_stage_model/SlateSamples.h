#pragma once
// The slate the stage monitors' tests start from: a recording's "Ready to record" slate with the
// given buttons.
#include <utility>
#include <vector>

#include "ui/stage/model/MonitorSlate.h"

namespace velmorant {

inline MonitorSlate slateWith(std::vector<MonitorSlate::Action> actions = {}) {
    MonitorSlate slate;
    slate.title = "Ready to record";
    slate.systemImage = "record.circle";
    slate.message = "Start recording to see Camera.";
    slate.actions = std::move(actions);
    return slate;
}

}  // namespace velmorant
