#pragma once
// Shared ownership of an engine that runs work on a serial queue of its own.
//
// Whatever runs on the engine's queue (its own work, its listeners, a sink that hops onto it)
// may briefly hold a reference to the engine. When that happens to be the last one, destroying
// the engine right there would tear down the queue and the members under the very call that is
// still running on it. `shareEngine` hands out the engine with a deleter that notices this and
// lets a short-lived thread of its own destroy the engine instead, once the call has returned:
// an engine made this way is never destroyed on its own queue.
#include <atomic>
#include <memory>
#include <thread>

#include "base/SerialQueue.h"

namespace velmorant {

namespace detail {
inline std::atomic<int> enginesBeingDestroyed{0};
}  // namespace detail

/// Engines that a thread of `shareEngine`'s is still destroying. A test that lets an engine go
/// on its queue waits for none before it ends, so that the process does not exit halfway
/// through a destruction.
inline int enginesBeingDestroyed() { return detail::enginesBeingDestroyed.load(); }

/// Takes ownership of `engine` (newly made with `new`), whose work runs on `queue` (a member
/// of the engine).
template <class Engine>
std::shared_ptr<Engine> shareEngine(Engine* engine, const SerialQueue& queue) {
    return shareEngine(engine, queue, [](Engine*) {});
}

/// As above; when the last release is made on the engine's queue, `letGo(engine)` runs there
/// first, before the engine is handed to the thread that destroys it. It ends and joins the
/// engine's work on other threads (receivers, readers, timers of its own), so that nothing but
/// the queue's own worker is left when the release returns: a process may end right after it.
template <class Engine, class LetGo>
std::shared_ptr<Engine> shareEngine(Engine* engine, const SerialQueue& queue, LetGo letGo) {
    return std::shared_ptr<Engine>(engine, [queue = &queue, letGo = std::move(letGo)](Engine* e) {
        if (queue->isCurrent()) {
            letGo(e);
            detail::enginesBeingDestroyed.fetch_add(1);
            std::thread([e] {
                delete e;
                detail::enginesBeingDestroyed.fetch_sub(1);
            }).detach();
        } else {
            delete e;
        }
    });
}

}  // namespace velmorant
