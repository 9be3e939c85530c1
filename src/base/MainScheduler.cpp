#include "base/MainScheduler.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

struct ManualScheduler::Entry {
    double due = 0;
    uint64_t order = 0;
    std::function<void()> work;
    bool live = true;
    /// Seconds between runs of a repeating entry; 0 runs once.
    double period = 0;
    /// A repeating entry's first due time and its runs so far: due times are exact multiples.
    double origin = 0;
    int64_t runs = 0;
};

namespace {

class ManualScheduledWork final : public ScheduledWork {
public:
    explicit ManualScheduledWork(std::weak_ptr<bool> entryLive) : live_(std::move(entryLive)) {}
    ~ManualScheduledWork() override { cancel(); }
    void cancel() override {
        if (auto live = live_.lock()) *live = false;
    }

private:
    std::weak_ptr<bool> live_;
};

}  // namespace

ManualScheduler::ManualScheduler() = default;
ManualScheduler::~ManualScheduler() = default;

std::unique_ptr<ScheduledWork> ManualScheduler::after(double seconds, std::function<void()> work) {
    return schedule(seconds, 0, std::move(work));
}

std::unique_ptr<ScheduledWork> ManualScheduler::every(double seconds, std::function<void()> work) {
    const double period = std::max(0.001, seconds);
    return schedule(period, period, std::move(work));
}

std::unique_ptr<ScheduledWork> ManualScheduler::schedule(double seconds, double period, std::function<void()> work) {
    auto entry = std::make_shared<Entry>();
    entry->period = period;
    entry->due = now_ + std::max(0.0, seconds);
    entry->origin = entry->due;
    entry->order = nextOrder_++;
    entry->work = std::move(work);
    entries_.push_back(entry);
    // The handle reaches the entry's flag through an aliasing pointer that keeps the entry.
    return std::make_unique<ManualScheduledWork>(std::shared_ptr<bool>(entry, &entry->live));
}

void ManualScheduler::advance(double seconds) {
    const double target = now_ + seconds;
    for (;;) {
        std::erase_if(entries_, [](const auto& entry) { return !entry->live; });
        auto next = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a->due != b->due ? a->due < b->due : a->order < b->order;
        });
        if (next == entries_.end() || (*next)->due > target) break;
        auto entry = *next;
        now_ = std::max(now_, entry->due);
        if (entry->period > 0) {
            // Stays listed for its next run; the work may cancel it.
            entry->due = entry->origin + double(++entry->runs) * entry->period;
            entry->order = nextOrder_++;
            auto work = entry->work;
            work();
            continue;
        }
        entries_.erase(next);
        entry->live = false;
        entry->work();
    }
    now_ = target;
}

size_t ManualScheduler::pending() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->live; }));
}

}  // namespace velmorant
