#pragma once
// How the model reads a service's snapshots and alerts: the domain state that mirrors a service
// takes each snapshot it publishes, in a `take` of that snapshot's type, and which of its fields
// change is that state's own business; the alert list takes its alerts likewise. The owner of
// the service hands it to the model once and keeps the connections with the service's others.
#include "base/Connection.h"

namespace velmorant {

/// Hands every snapshot `service` publishes to `state.take`, on the thread the service emits on
/// (the main thread, for every service). Written `followSnapshots<OutputsState>(service, model)`
/// when the model holds several domain states. The connection must end before `state` goes;
/// ending it, like any other, returns once no call of `take` runs.
template <class State, class Service>
[[nodiscard]] Connection followSnapshots(Service& service, State& state) {
    return service.connectSnapshot([&state](const auto& snapshot) { state.take(*snapshot); });
}

/// Hands every alert `service` raises to `alerts.take` (the model's `AlertsModel`), likewise.
template <class Service, class Alerts>
[[nodiscard]] Connection followAlerts(Service& service, Alerts& alerts) {
    return service.connectAlert([&alerts](const auto& alert) { alerts.take(alert); });
}

}  // namespace velmorant
