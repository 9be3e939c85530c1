#pragma once
// The two things every source of listener calls must get right, checked the same way for each
// source: a listener that disconnects itself from inside its call hears nothing more, and a
// connection ended from another thread while its listener runs returns only once that call has
// returned, after which no call starts.
#include <functional>
#include <string>

#include "base/Connection.h"

namespace velmorant::test {

/// One source as the checks drive it.
struct ListenerSource {
    std::string name;
    /// Connects a listener that runs `call` every time the source calls it.
    std::function<Connection(std::function<void()> call)> connect;
    /// Makes the source call its listeners at least once, on whatever thread it calls them.
    std::function<void()> trigger;
    /// Waits until the calls of earlier triggers have run (nothing for a source that calls
    /// its listeners on the triggering thread).
    std::function<void()> settle = [] {};
};

void expectSelfDisconnectEndsCalls(const ListenerSource& source);
void expectDisconnectWaitsForTheRunningCall(const ListenerSource& source);

}  // namespace velmorant::test
