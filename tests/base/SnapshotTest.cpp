#include "base/Snapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

using namespace velmorant;

namespace {

// Every element equals `generation`: a reader that sees a mix saw a value being made.
struct Generation {
    int64_t generation = 0;
    std::vector<int64_t> copies;
    explicit Generation(int64_t g) : generation(g), copies(64, g) {}
};

}  // namespace

TEST(Snapshot, ReadersSeeWholeValuesInPublishingOrder) {
    Snapshot<Generation> snapshot(std::make_shared<const Generation>(0));
    constexpr int64_t last = 20'000;
    std::atomic<bool> done{false};
    std::atomic<int> faults{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            int64_t seen = 0;
            while (!done) {
                auto value = snapshot.load();
                for (int64_t c : value->copies)
                    if (c != value->generation) ++faults;
                if (value->generation < seen) ++faults;  // one owner: never older than before
                seen = value->generation;
            }
        });
    for (int64_t g = 1; g <= last; ++g) snapshot.publish(std::make_shared<const Generation>(g));
    done = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(snapshot.load()->generation, last);
}

TEST(Snapshot, AValueOutlivesItsReplacementWhileHeldAndIsReleasedOutsideTheLock) {
    Snapshot<int> snapshot;
    EXPECT_EQ(snapshot.load(), nullptr);
    std::vector<int> seenByDeleters;
    // A value whose deleter reads the snapshot: released under the lock, it would deadlock.
    auto reading = [&](int v) {
        return std::shared_ptr<const int>(new int(v), [&](const int* p) {
            auto now = snapshot.load();
            seenByDeleters.push_back(now ? *now : -1);
            delete p;
        });
    };
    snapshot.publish(reading(1));
    auto held = snapshot.load();
    snapshot.publish(std::make_shared<const int>(2));
    EXPECT_EQ(*held, 1);
    EXPECT_TRUE(seenByDeleters.empty());
    held.reset();
    snapshot.publish(reading(3));
    snapshot.publish(std::make_shared<const int>(4));  // the last holder of 3 is the publish itself
    EXPECT_EQ(seenByDeleters, (std::vector<int>{2, 4}));
    EXPECT_EQ(*snapshot.load(), 4);
}
