#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/PerfSignpost.h"

using namespace velmorant;

namespace {

struct Emitted {
    std::string name;
    PerfSignpost::Event event;
    uint64_t id;
    std::string message;
};
std::vector<Emitted> emitted;

void record(std::string_view name, PerfSignpost::Event event, uint64_t id, std::string_view message) {
    emitted.push_back({std::string(name), event, id, std::string(message)});
}

struct SignpostTest : ::testing::Test {
    void SetUp() override {
        emitted.clear();
        PerfSignpost::setTraceHook(record);
    }
    void TearDown() override { PerfSignpost::setTraceHook(nullptr); }
};

}  // namespace

TEST_F(SignpostTest, IntervalsPairTheirBeginAndEndAndFlagASecondEnd) {
    const auto first = PerfSignpost::begin("Timeline draw");
    const auto second = PerfSignpost::begin("Timeline draw");
    PerfSignpost::end("Timeline draw", first);
    PerfSignpost::end("Timeline draw", first);
    PerfSignpost::end("Timeline draw", second);
    ASSERT_EQ(emitted.size(), 5u);
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(emitted[2].event, PerfSignpost::Event::end);
    EXPECT_EQ(emitted[2].id, first.id);
    EXPECT_EQ(emitted[2].message, "");
    EXPECT_EQ(emitted[3].message, "[Error] Interval already ended");
    EXPECT_EQ(emitted[4].id, second.id);
    EXPECT_EQ(emitted[4].message, "");
}

TEST_F(SignpostTest, IntervalEndsOnEveryWayOutAndReturnsTheResult) {
    EXPECT_EQ(PerfSignpost::interval("Waveform samples", [] { return 42; }), 42);
    EXPECT_THROW(PerfSignpost::interval("Waveform samples", []() -> int { throw std::runtime_error("no"); }),
                 std::runtime_error);
    ASSERT_EQ(emitted.size(), 4u);
    EXPECT_EQ(emitted[3].event, PerfSignpost::Event::end);
    EXPECT_EQ(emitted[3].id, emitted[2].id);

    // Without a hook nothing is emitted.
    PerfSignpost::setTraceHook(nullptr);
    PerfSignpost::end("Waveform samples", PerfSignpost::begin("Waveform samples"));
    EXPECT_EQ(emitted.size(), 4u);
}

TEST(SignpostTrace, EachEventReadsAsOneTraceLine) {
    const struct {
        PerfSignpost::Event event;
        uint64_t id;
        std::string_view message;
        std::string_view line;
    } cases[] = {
        {PerfSignpost::Event::begin, 7, "", "signpost begin Coordinator publish #7"},
        {PerfSignpost::Event::end, 7, "", "signpost end Coordinator publish #7"},
        {PerfSignpost::Event::end, 7, "[Error] Interval already ended",
         "signpost end Coordinator publish #7 [Error] Interval already ended"},
    };
    for (const auto& c : cases) EXPECT_EQ(PerfSignpost::traceText("Coordinator publish", c.event, c.id, c.message), c.line);
}
