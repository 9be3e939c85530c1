/*
 * Pins down when a ModelProperty notifies its listeners: set() compares first and stays quiet for
 * an equal value, while forceSet() and mutate() announce without comparing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/ModelProperty.h"

namespace velmorant {
namespace {

struct Record {
    int a = 0;
    std::string b;
    bool operator==(const Record&) const = default;
};

struct NoEquality {
    int value = 0;
};

TEST(ModelProperty, NotifiesOnlyForAChangedValueUnlessForcedOrChangedInPlace) {
    ModelProperty<Record> field;
    std::vector<Record> heard;
    auto listener = field.connect([&](const Record& r) { heard.push_back(r); });

    // A default Record equals the value the property starts with, so nothing is heard.
    field.set(Record{});
    EXPECT_TRUE(heard.empty());
    field.set(Record{1, "x"});
    field.set(Record{1, "x"});
    EXPECT_EQ(heard.size(), 1u);
    field.forceSet(Record{1, "x"});
    EXPECT_EQ(heard.size(), 2u);
    // An edit that does nothing is still announced, because mutate() does not look at what the
    // function changed.
    field.mutate([](Record&) {});
    EXPECT_EQ(heard.size(), 3u);
    field.mutate([](Record& r) { r.b = "y"; });
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard.back(), (Record{1, "y"}));
    // A forced or in-place change does not make later equal values count as changes.
    field.set(Record{1, "y"});
    EXPECT_EQ(heard.size(), 4u);
}

TEST(ModelProperty, ValueWithoutEqualityIsAnnouncedAtEveryAssignment) {
    ModelProperty<NoEquality> field;
    int heard = 0;
    auto connection = field.connect([&](const NoEquality&) { ++heard; });
    field.forceSet(NoEquality{});
    field.forceSet(NoEquality{});
    EXPECT_EQ(heard, 2);
    connection.disconnect();
    // After disconnecting, the value is still stored as 3; only the notification is gone.
    field.forceSet(NoEquality{3});
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(field().value, 3);
}

}  // namespace
}  // namespace velmorant
