#pragma once
// Shared ownership of an engine that runs work on a serial queue of its own.
//
// Whatever runs on the engine's queue (its own work, its listeners, a sink that hops onto it)
// may briefly hold a reference to the engine. When that happens to be the last one, destroying
// the engine right there would tear down the queue and the members under the very call that is
// still running on it. `shareEngine` hands out the engine with a deleter that notices this and
// lets a short-lived thread of its own destroy the engine instead, once the call has returned:
// an engine made this way is never destroyed on its own queue.
#include <memory>
#include <thread>

#include "base/SerialQueue.h"

namespace velmorant {

/// Takes ownership of `engine` (newly made with `new`), whose work runs on `queue` (a member
/// of the engine).
template <class Engine>
std::shared_ptr<Engine> shareEngine(Engine* engine, const SerialQueue& queue) {
    return std::shared_ptr<Engine>(engine, [queue = &queue](Engine* e) {
        if (queue->isCurrent()) std::thread([e] { delete e; }).detach();
        else delete e;
    });
}

}  // namespace velmorant
