// Every write of a key, by whichever writer, reaches that key's listeners of that store only.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "settings/DefaultsKeyChanges.h"
#include "settings/DefaultsStore.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

TEST(DefaultsKeyChanges, SetRemoveAndClearTellTheKeysListenersOfThatStore) {
    test::TemporaryFolder folder;
    // Both kinds of store go through the same script, so the counts below hold for a store in
    // memory as well as for one that writes to a file.
    std::unique_ptr<DefaultsStore> stores[] = {std::make_unique<InMemoryDefaultsStore>(),
                                               std::make_unique<JsonFileDefaultsStore>(folder.path() / "suite.json")};
    for (auto& store : stores) {
        InMemoryDefaultsStore other;
        // The counters are declared ahead of the connections because the callbacks hold references
        // to them, and locals are destroyed in reverse order.
        int heard = 0, otherKey = 0, otherStore = 0;
        Connection height = DefaultsKeyChanges::observe(*store, "deck.inputs.height", [&] { ++heard; });
        Connection width = DefaultsKeyChanges::observe(*store, "deck.mixer.width", [&] { ++otherKey; });
        Connection elsewhere = DefaultsKeyChanges::observe(other, "deck.inputs.height", [&] { ++otherStore; });

        store->set("deck.inputs.height", 120.0);
        EXPECT_EQ(heard, 1);
        store->set("deck.inputs.height", std::numeric_limits<double>::quiet_NaN());
        EXPECT_EQ(heard, 2) << "kept as text, still announced";
        store->remove("deck.inputs.height");
        EXPECT_EQ(heard, 3);
        store->set("deck.inputs.height", 58.0);
        store->set("deck.inputs.height", nullptr);
        EXPECT_EQ(heard, 5) << "a null value removes the key";
        EXPECT_FALSE(store->object("deck.inputs.height"));
        EXPECT_EQ(otherKey, 0);
        EXPECT_EQ(otherStore, 0);

        // This write takes the count from 5 to 6 and the clear to 7. The mixer key holds no value
        // here, yet its listener hears the clear too.
        store->set("deck.inputs.height", 58.0);
        store->clear();
        EXPECT_EQ(heard, 7);
        EXPECT_EQ(otherKey, 1) << "a clear tells every key";

        // The store still takes the next write; what ends is the call to this listener, so the
        // count stays at 7.
        height.disconnect();
        store->set("deck.inputs.height", 58.0);
        EXPECT_EQ(heard, 7) << "an ended connection hears nothing";
    }
}

}  // namespace
}  // namespace velmorant
