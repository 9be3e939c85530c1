// The slow value probe writes a view's state only when the value it reads changes, without
// widgets.
#include <gtest/gtest.h>

#include "ui/kit/SlowValueProbe.h"

namespace velmorant {
namespace {

TEST(SettingsRowsTest, SlowValueProbeWritesOnlyWhenTheValueReadChanges) {
    int model = 1, value = 1, writes = 0;
    SlowValueProbe<int> probe([&] { return model; }, [&] { return value; },
                              [&](int v) {
                                  value = v;
                                  ++writes;
                              });
    EXPECT_FALSE(probe.poll()) << "the value read is the value held";
    EXPECT_FALSE(probe.poll());
    model = 2;
    EXPECT_TRUE(probe.poll());
    EXPECT_FALSE(probe.poll()) << "the model redrew without the value changing";
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(value, 2);

    // First shown with a differing value: written at once.
    int other = 0;
    SlowValueProbe<int> first([] { return 5; }, [&] { return other; }, [&](int v) { other = v; });
    EXPECT_TRUE(first.poll());
    EXPECT_EQ(other, 5);
}

}  // namespace
}  // namespace velmorant
