#include "base/Connection.h"

#include <algorithm>

namespace velmorant::detail {

namespace {
// The slots whose listeners are running on this thread, innermost last: a listener that
// disconnects itself must not wait for its own call.
thread_local std::vector<const ConnectionSlot*> runningHere;
}  // namespace

bool ConnectionSlot::enter() {
    {
        std::lock_guard lock(mutex_);
        if (!open_) return false;
        ++running_;
    }
    runningHere.push_back(this);
    return true;
}

void ConnectionSlot::leave() {
    runningHere.pop_back();
    std::lock_guard lock(mutex_);
    --running_;
    // Notified under the lock: a closer may destroy the slot as soon as it sees zero.
    idle_.notify_all();
}

void ConnectionSlot::close() {
    const auto own = std::count(runningHere.begin(), runningHere.end(), this);
    bool drop = false;
    {
        std::unique_lock lock(mutex_);
        open_ = false;
        idle_.wait(lock, [&] { return running_ <= own; });
        // A listener closing itself is still running: its captures go when the slot goes.
        drop = own == 0 && !dropped_;
        dropped_ = dropped_ || drop;
    }
    if (drop) dropListener();
}

bool ConnectionSlot::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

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
