#pragma once
// Listener wiring between engines.
//
// A source owns a `Signal<Args...>` per kind of thing it hands out (frames, sound, events,
// status) and offers `connect(listener)`, which returns a `Connection`. Destroying the
// connection (or calling `disconnect()`) returns only when no call to that listener is running
// and none will start, so a listener may capture raw pointers to objects that outlive its
// connection. A listener may disconnect itself from inside its own call; that does not wait
// for the running call (it is the caller's own) but no further call starts.
//
// Listeners are called on the emitting thread, without any lock of the signal held: a listener
// may connect, disconnect or emit freely. The one rule left to callers: do not disconnect while
// holding a lock that the listener itself takes, or the wait can never end.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace velmorant {

namespace detail {

class ConnectionSlot;

// A call of a listener running on some thread; the calls of one thread form a chain.
struct RunningCall {
    const ConnectionSlot* slot = nullptr;
    const RunningCall* outer = nullptr;
};

// One connected listener's lifetime: whether it may still be called and how many calls run.
class ConnectionSlot {
public:
    virtual ~ConnectionSlot() = default;

    /// Marks the slot closed, then waits until every running call has returned, except calls
    /// running on this thread (a listener disconnecting itself).
    void close();
    bool isOpen() const;

protected:
    /// Registers a call that is about to start, recorded in `call` (on the caller's stack);
    /// false when the slot is closed.
    bool enter(RunningCall& call);
    void leave(const RunningCall& call);
    /// Destroys the listener (and what it captured) on the closing thread, once no call runs.
    virtual void dropListener() = 0;

private:
    // Twice the number of running calls, plus 1 once closed: a call enters and leaves with one
    // atomic step each, and a closer waits on the word itself.
    std::atomic<int> state_{0};
    std::atomic<bool> dropped_{false};
};

// Removes a slot from its signal's list; implemented by each signal's shared list.
class SlotList {
public:
    virtual ~SlotList() = default;
    virtual void remove(const ConnectionSlot* slot) = 0;
};

}  // namespace detail

/// A listener's registration with a source. Move-only; disconnects when destroyed.
/// A default-constructed connection is connected to nothing.
class Connection {
public:
    Connection() = default;
    Connection(std::shared_ptr<detail::ConnectionSlot> slot, std::weak_ptr<detail::SlotList> list)
        : slot_(std::move(slot)), list_(std::move(list)) {}
    ~Connection() { disconnect(); }
    Connection(Connection&& other) noexcept = default;
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            disconnect();
            slot_ = std::move(other.slot_);
            list_ = std::move(other.list_);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Stops further calls and waits for running ones (other than this thread's own).
    /// Idempotent; safe after the source is gone.
    void disconnect();
    /// True until `disconnect()` (or until the source was cleared with `disconnectAll`).
    bool connected() const { return slot_ && slot_->isOpen(); }

private:
    std::shared_ptr<detail::ConnectionSlot> slot_;
    std::weak_ptr<detail::SlotList> list_;
};

/// Several connections that end together, for an owner holding many.
class ConnectionBag {
public:
    void add(Connection connection) { connections_.push_back(std::move(connection)); }
    /// Disconnects in reverse order of adding.
    void clear() {
        while (!connections_.empty()) connections_.pop_back();
    }
    ~ConnectionBag() { clear(); }
    size_t size() const { return connections_.size(); }

private:
    std::vector<Connection> connections_;
};

/// The listeners of one kind of output of a source. Thread-safe: `connect`, `emit` and
/// disconnection may run on any threads at once.
template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    Signal() : list_(std::make_shared<List>()) {}
    /// Closes every remaining connection (waiting for running calls, see `disconnectAll`).
    ~Signal() { disconnectAll(); }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection connect(Listener listener) {
        auto slot = std::make_shared<Slot>(std::move(listener));
        {
            std::lock_guard lock(list_->mutex);
            auto next = std::make_shared<Slots>(*list_->slots);
            next->push_back(slot);
            list_->slots = std::move(next);
        }
        return Connection(slot, list_);
    }

    /// Calls every connected listener in the order they connected. A listener connected
    /// during the call is not called by it; one disconnected during it is not called after.
    void emit(Args... args) const {
        std::shared_ptr<const Slots> slots;
        {
            std::lock_guard lock(list_->mutex);
            slots = list_->slots;
        }
        for (const auto& slot : *slots) slot->call(args...);
    }

    bool empty() const {
        std::lock_guard lock(list_->mutex);
        return list_->slots->empty();
    }
    size_t size() const {
        std::lock_guard lock(list_->mutex);
        return list_->slots->size();
    }

    /// Ends every connection: no listener is called after this returns, and calls running on
    /// other threads have returned. For an engine's `shutdown()`.
    void disconnectAll() {
        std::shared_ptr<const Slots> slots;
        {
            std::lock_guard lock(list_->mutex);
            slots = std::exchange(list_->slots, std::make_shared<Slots>());
        }
        for (const auto& slot : *slots) slot->close();
    }

private:
    class Slot final : public detail::ConnectionSlot {
    public:
        explicit Slot(Listener listener) : listener_(std::move(listener)) {}
        void call(Args&... args) {
            detail::RunningCall running;
            if (!enter(running)) return;
            struct Leave {
                Slot* slot;
                const detail::RunningCall& running;
                ~Leave() { slot->leave(running); }
            } leave{this, running};
            listener_(args...);
        }

    private:
        void dropListener() override { listener_ = nullptr; }

        Listener listener_;
    };
    using Slots = std::vector<std::shared_ptr<Slot>>;

    // Shared with the connections, so a connection outliving its signal stays valid.
    struct List final : detail::SlotList {
        mutable std::mutex mutex;
        std::shared_ptr<const Slots> slots = std::make_shared<Slots>();
        void remove(const detail::ConnectionSlot* slot) override {
            std::lock_guard lock(mutex);
            auto next = std::make_shared<Slots>();
            next->reserve(slots->size());
            for (const auto& entry : *slots)
                if (entry.get() != slot) next->push_back(entry);
            slots = std::move(next);
        }
    };

    std::shared_ptr<List> list_;
};

}  // namespace velmorant
