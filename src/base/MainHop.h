#pragma once
// An owner's way onto the main thread: work posted from any thread runs there only while the
// owner lives and has not ended its hop.
//
// The owner keeps one `MainHop` next to the state its tasks touch and calls `end()` when it
// shuts down (the destructor ends it too). A task that finds the hop ended is dropped without
// running, so a task may capture a raw `this` of its owner. Closures that can outlive the owner
// (work on a queue of their own, a callback held by someone else) carry a `Handle`, which only
// posts.
//
// Ending is a gate, as a `Connection`'s disconnect is: `end()` returns only when no task of this
// hop is running and none will start. A task may end its own hop (that task finishes, no other
// starts), but must not let its owner go before it returns. Do not end a hop while holding a
// lock that one of its tasks takes, or the wait can never end.
#include <functional>
#include <memory>

namespace velmorant {

class MainExecutor;

namespace detail {
class MainHopGate;
}

class MainHop {
public:
    /// What a closure that may outlive the owner carries: it posts through the owner's hop and
    /// its tasks obey that hop's end. Copyable; any thread.
    class Handle {
    public:
        /// Posts `task`; it runs on the main thread unless the hop has ended by then.
        void post(std::function<void()> task) const;

    private:
        friend class MainHop;
        Handle(MainExecutor* main, std::shared_ptr<detail::MainHopGate> gate);

        MainExecutor* main_;
        std::shared_ptr<detail::MainHopGate> gate_;
    };

    /// `main` outlives every task posted through this hop and its handles.
    explicit MainHop(MainExecutor& main);
    /// Ends the hop.
    ~MainHop();
    MainHop(const MainHop&) = delete;
    MainHop& operator=(const MainHop&) = delete;

    /// Posts `task`; it runs on the main thread unless the hop has ended by then. Any thread.
    void post(std::function<void()> task) const;
    Handle handle() const;

    /// Drops every task posted and not yet started, and every later one; returns once no task
    /// of this hop runs on another thread. Idempotent; any thread.
    void end();
    bool ended() const;

private:
    MainExecutor* main_;
    // Never replaced: threads posting through the hop copy it while the owner ends it.
    const std::shared_ptr<detail::MainHopGate> gate_;
};

}  // namespace velmorant
