/*
 * Pairs two closures that query the live sources on each call, so a row drawn later shows the
 * facts of that moment.
 */
#include "ui/alerts/model/AlertWording.h"

namespace velmorant {

AlertWording alertWording(const AlertWordingSources& sources) {
    // Each closure copies the struct, but its members are references, so the copy keeps none of
    // the parts alive.
    return {[sources](const OperatorAlert& alert) {
                return AlertText::detail(alert, AlertText::liveFacts(sources.status, sources.delayEdits));
            },
            [sources](const OperatorAlert& alert) {
                return AlertText::action(
                    alert, {sources.actions, sources.settings, sources.sections, sources.deviceManager});
            }};
}

}  // namespace velmorant
