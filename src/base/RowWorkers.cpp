#include "base/RowWorkers.h"

#include <algorithm>
#include <pthread.h>

namespace velmorant {

RowWorkers::RowWorkers(int threads) {
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this, i] {
            pthread_setname_np(pthread_self(), ("rows-" + std::to_string(i)).c_str());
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
    static RowWorkers pool(3);
    return pool;
}

void RowWorkers::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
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
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        int remaining;
    } done;
    done.remaining = slices - 1;
    {
        std::lock_guard g(mutex_);
        for (int i = 1; i < slices; ++i) {
            int begin = bandStart(i), end = bandStart(i + 1);
            tasks_.emplace_back([&body, &done, i, begin, end] {
                body(i, begin, end);
                std::lock_guard g(done.mutex);
                if (--done.remaining == 0) done.cv.notify_one();
            });
        }
    }
    wake_.notify_all();
    body(0, 0, bandStart(1));
    std::unique_lock lock(done.mutex);
    done.cv.wait(lock, [&] { return done.remaining == 0; });
}

}  // namespace velmorant
