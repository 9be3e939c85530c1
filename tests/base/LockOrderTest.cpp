#include "base/LockOrder.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(LockOrder, HeldRanksAllowOnlyHigherRanks) {
    LockOrder::HeldRanks held;
    EXPECT_TRUE(held.allows(10));
    held.push(10);
    EXPECT_TRUE(held.allows(20));
    EXPECT_FALSE(held.allows(10)) << "the same rank twice";
    EXPECT_FALSE(held.allows(5));
    held.push(20);
    EXPECT_EQ(held.highest(), 20);
    held.pop(10);  // released out of order: 20 is still held
    EXPECT_FALSE(held.allows(15));
    EXPECT_TRUE(held.allows(25));
    held.pop(20);
    EXPECT_TRUE(held.empty());
}

TEST(LockOrder, InOrderLockingWorksInEveryBuild) {
    OrderedMutex outer(10), inner(20);
    {
        std::lock_guard a(outer);
        std::lock_guard b(inner);
    }
    std::unique_lock a(outer);
    a.unlock();
    EXPECT_TRUE(LockOrder::heldByThisThread().empty());
}

#ifndef NDEBUG
TEST(LockOrderDeathTest, DebugBuildsStopAtAReversedOrder) {
    OrderedMutex outer(10), inner(20);
    EXPECT_DEATH(
        {
            std::lock_guard b(inner);
            std::lock_guard a(outer);
        },
        "Lock order violated: taking a lock of rank 10 while holding one of rank 20");
    EXPECT_DEATH(
        {
            std::lock_guard a(outer);
            LockOrder::assertNoneHeld("calling out");
        },
        "Lock held while calling out");
}
#endif

}  // namespace
}  // namespace velmorant
