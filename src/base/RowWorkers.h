#pragma once
// A small pool of worker threads that splits the rows of a picture into bands and works on
// them at once: the CPU stand-in for a compute dispatch over a large frame.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/ThreadPriority.h"

namespace velmorant {

class RowWorkers {
public:
    /// Where the workers run.
    enum class Placement {
        /// Wherever the scheduler puts them.
        anyCore,
        /// Each on a core of its own (worker i on the i-th core the process may use), while it
        /// runs raised above normal. Bands are woken together, and on a machine whose every core
        /// is busy with other work the scheduler finds no idle core for them: it stacks them on
        /// a few cores, where they wait for each other while the other cores go on with that
        /// work. A raised worker on a core of its own takes that core at once. At the normal
        /// priority it would only share the core, and could not move away, so it stays free.
        ownCore,
    };

    /// A pool with `threads` workers (0: every band runs on the caller), running at `priority`.
    explicit RowWorkers(int threads, ThreadPriority::Class priority = ThreadPriority::Class::userInitiated,
                        Placement placement = Placement::anyCore);
    ~RowWorkers();
    RowWorkers(const RowWorkers&) = delete;
    RowWorkers& operator=(const RowWorkers&) = delete;

    /// The process-wide pool: three workers, so that with the caller four bands run at once.
    /// Program's compositing uses it, so it runs at the Program clock's priority.
    static RowWorkers& shared();

    /// Cores this process may run on (its affinity mask), at least 1.
    static int processCores();
    /// The cores the calling thread may run on, in order (none if the system does not say).
    static std::vector<int> threadCores();

    int threadCount() const { return int(threads_.size()); }

    /// Splits rows [0, rows) into `slices` contiguous bands (at least one row each) and calls
    /// `body(slice, begin, end)` once per band (slice 0 … slices − 1), on the calling thread
    /// and on the workers at once. The caller takes bands too, and every band that no worker
    /// has started by the time it runs out, so a busy pool delays no one. Returns when every
    /// band is done. Callers on several threads share the workers; their bands queue in order.
    void run(int rows, int slices, const std::function<void(int slice, int begin, int end)>& body);

private:
    struct Task {
        const void* owner;
        std::function<void()> work;
    };
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace velmorant
