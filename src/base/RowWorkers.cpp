#include "base/RowWorkers.h"

#include <algorithm>
#include <atomic>
#include <pthread.h>
#include <sched.h>

namespace velmorant {

namespace {

void bindCurrentThread(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);  // left where it was if the system refuses
}

}  // namespace

RowWorkers::RowWorkers(int threads, ThreadPriority::Class priority, Placement placement) {
    const std::vector<int> cores = placement == Placement::ownCore ? threadCores() : std::vector<int>();
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this, i, priority, cores] {
            pthread_setname_np(pthread_self(), ("rows-" + std::to_string(i)).c_str());
            const int nice = ThreadPriority::applyToCurrentThread(priority);
            if (!cores.empty() && nice < 0) bindCurrentThread(cores[size_t(i) % cores.size()]);
            work();
        });
}

RowWorkers::~RowWorkers() {
    {
        std::lock_guard g(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

RowWorkers& RowWorkers::shared() {
    static RowWorkers pool(3, ThreadPriority::Class::userInteractive);
    return pool;
}

int RowWorkers::processCores() {
    const size_t cores = threadCores().size();
    return cores > 0 ? int(cores) : int(std::max(1u, std::thread::hardware_concurrency()));
}

std::vector<int> RowWorkers::threadCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cores.push_back(cpu);
    return cores;
}

void RowWorkers::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            task = std::move(tasks_.front().work);
            tasks_.pop_front();
        }
        task();
    }
}

void RowWorkers::run(int rows, int slices, const std::function<void(int, int, int)>& body) {
    if (rows <= 0) return;
    slices = std::clamp(slices, 1, rows);
    if (slices == 1 || threads_.empty()) {
        body(0, 0, rows);
        return;
    }
    auto bandStart = [&](int i) { return int(int64_t(rows) * i / slices); };
    // Bands are claimed in order by whoever comes first: the caller and the workers that
    // pick up one of the helper tasks.
    struct Shared {
        std::atomic<int> next{0};
        std::mutex mutex;
        std::condition_variable cv;
        int finished = 0;  // helper tasks done
    } shared;
    auto claimBands = [&] {
        for (int i; (i = shared.next.fetch_add(1)) < slices;) body(i, bandStart(i), bandStart(i + 1));
    };
    // More helper tasks than workers would only pass through the queue: each one claims bands
    // until none are left.
    const int helpers = std::min(slices - 1, threadCount());
    {
        std::lock_guard g(mutex_);
        for (int i = 0; i < helpers; ++i)
            tasks_.push_back({&shared, [&claimBands, &shared] {
                                  claimBands();
                                  std::lock_guard g(shared.mutex);
                                  ++shared.finished;
                                  shared.cv.notify_one();
                              }});
    }
    // Wake only as many workers as there are tasks: on a pool shared by many callers the others
    // would wake to an empty queue.
    if (helpers == threadCount()) wake_.notify_all();
    else
        for (int i = 0; i < helpers; ++i) wake_.notify_one();
    claimBands();
    // Helper tasks no worker has started are not needed any more; wait for the started ones.
    int started = helpers;
    {
        std::lock_guard g(mutex_);
        const auto removed =
            std::erase_if(tasks_, [&](const Task& t) { return t.owner == static_cast<const void*>(&shared); });
        started -= int(removed);
    }
    std::unique_lock lock(shared.mutex);
    shared.cv.wait(lock, [&] { return shared.finished == started; });
}

}  // namespace velmorant
