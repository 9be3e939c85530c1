// How long a question has been open, on the monotonic clock.
#include <gtest/gtest.h>

#include <chrono>

#include "ui/kit/model/OpenQuestionClock.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;

TEST(OpenQuestionClock, MeasuresOnTheMonotonicClock) {
    OpenQuestionClock::Clock::time_point now{};
    OpenQuestionClock question([&] { return now; });
    EXPECT_FALSE(question.secondsOpen());
    question.asked();
    now += 2500ms;
    ASSERT_TRUE(question.secondsOpen());
    EXPECT_DOUBLE_EQ(*question.secondsOpen(), 2.5);
    question.closed();
    EXPECT_FALSE(question.isOpen());
    static_assert(OpenQuestionClock::Clock::is_steady);
}

}  // namespace
}  // namespace velmorant
