#include "ui/alerts/AlertWording.h"

#include "app/AppState.h"

namespace velmorant {

AlertWording alertWording(AppState& state) {
    return {[&state](const OperatorAlert& alert) { return AlertText::detail(alert, state); },
            [&state](const OperatorAlert& alert) { return AlertText::action(alert, state); }};
}

}  // namespace velmorant
