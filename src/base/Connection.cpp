#include "base/Connection.h"


namespace velmorant::detail {

namespace {
// The calls running on this thread, innermost first, chained through records on the callers'
// stacks: a listener that disconnects itself must not wait for its own call.
thread_local const RunningCall* runningHere = nullptr;

constexpr int closedBit = 1;
constexpr int oneCall = 2;

}  // namespace

// The slot itself outlives every call: the signal's list, which the emitting thread holds
// during the call, keeps it. Only the listener goes once the closer sees no call running.

bool ConnectionSlot::enter(RunningCall& call) {
    if (state_.fetch_add(oneCall) & closedBit) {
        // Closed meanwhile: undo, and wake the closer that may be waiting for this count.
        state_.fetch_sub(oneCall);
        state_.notify_all();
        return false;
    }
    call = RunningCall{this, runningHere};
    // The record lives on the caller's stack until its `leave`, which unlinks it; inlined into a
    // caller, GCC cannot see that and warns of a dangling pointer.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    runningHere = &call;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    return true;
}

void ConnectionSlot::leave(const RunningCall& call) {
    runningHere = call.outer;
    if (state_.fetch_sub(oneCall) & closedBit) state_.notify_all();
}

void ConnectionSlot::close() {
    int own = 0;
    for (auto* call = runningHere; call; call = call->outer) own += call->slot == this;
    int state = state_.fetch_or(closedBit) | closedBit;
    while (state / oneCall > own) {
        state_.wait(state);
        state = state_.load();
    }
    // A listener closing itself is still running: its captures go when the slot goes.
    if (own == 0 && !dropped_.exchange(true)) dropListener();
}

bool ConnectionSlot::isOpen() const { return !(state_.load() & closedBit); }

}  // namespace velmorant::detail

namespace velmorant {

void Connection::disconnect() {
    if (!slot_) return;
    if (auto list = list_.lock()) list->remove(slot_.get());
    slot_->close();
    slot_.reset();
    list_.reset();
}

}  // namespace velmorant
