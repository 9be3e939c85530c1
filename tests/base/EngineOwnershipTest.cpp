// An engine handed out through shareEngine is never destroyed on its own queue; when its last
// reference goes there, its let-go step runs there first, before the release returns, and the
// engine is destroyed afterwards on another thread. A release anywhere else destroys it at once.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "base/EngineOwnership.h"
#include "base/SerialQueue.h"

namespace velmorant {
namespace {

struct Destroyed {
    std::thread::id thread;
    bool onQueue = false;
};

/// Kept by the engine too, since its destruction may end after the test.
struct Events {
    std::atomic<int> letGo{0};
    std::atomic<bool> letGoOnQueue{false};
    std::promise<Destroyed> destroyed;
};

class QueueEngine {
public:
    explicit QueueEngine(std::shared_ptr<Events> events) : events_(std::move(events)) {}
    ~QueueEngine() { events_->destroyed.set_value({std::this_thread::get_id(), queue.isCurrent()}); }
    const std::shared_ptr<Events> events_;
    SerialQueue queue{"com.torvanel.Velmorant.test.owned"};
};

std::shared_ptr<QueueEngine> make(const std::shared_ptr<Events>& events) {
    auto* engine = new QueueEngine(events);
    return shareEngine(engine, engine->queue, [events](QueueEngine* e) {
        events->letGo++;
        events->letGoOnQueue = e->queue.isCurrent();
    });
}

TEST(EngineOwnership, ALastReleaseElsewhereDestroysTheEngineAtOnceWithoutLettingGo) {
    const auto events = std::make_shared<Events>();
    auto destroyed = events->destroyed.get_future();
    auto engine = make(events);
    engine.reset();
    ASSERT_EQ(destroyed.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "destroyed in reset()";
    EXPECT_EQ(destroyed.get().thread, std::this_thread::get_id());
    EXPECT_EQ(events->letGo.load(), 0);
}

TEST(EngineOwnership, ALastReleaseOnItsQueueLetsGoThereFirstAndDestroysItElsewhere) {
    const auto events = std::make_shared<Events>();
    auto destroyed = events->destroyed.get_future();
    auto engine = make(events);
    std::promise<void> alone;
    std::promise<void> released;
    std::thread::id worker;
    int letGoWhenReleaseReturned = -1;
    // The work holds the engine alone once the test has let go of its own reference (the test
    // keeps it while it posts, as any caller of the queue must).
    engine->queue.async([&, held = engine, alone = alone.get_future().share()]() mutable {
        alone.wait();
        worker = std::this_thread::get_id();
        held.reset();
        letGoWhenReleaseReturned = events->letGo.load();
        released.set_value();
    });
    engine.reset();
    EXPECT_EQ(events->letGo.load(), 0);
    alone.set_value();
    released.get_future().wait();
    EXPECT_EQ(letGoWhenReleaseReturned, 1) << "the let-go step ran inside the release";
    EXPECT_TRUE(events->letGoOnQueue.load());
    const Destroyed on = destroyed.get();
    EXPECT_FALSE(on.onQueue);
    EXPECT_NE(on.thread, worker);
    EXPECT_NE(on.thread, std::this_thread::get_id());
    EXPECT_EQ(events->letGo.load(), 1);
}

}  // namespace
}  // namespace velmorant
