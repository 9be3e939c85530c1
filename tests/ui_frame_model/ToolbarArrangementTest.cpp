/*
 * Checks the rules for arranging the toolbar, which is held as a plain list of ids. Removing,
 * moving and adding each return a new list and leave the given one alone, so results can be
 * compared directly with the fresh arrangement. A stored value passes through a repair step on its
 * way back, which makes a usable list out of whatever the store holds. The operator-mode button is
 * no part of the list: it is added only when the items are shown.
 */
#include <gtest/gtest.h>

#include "settings/DefaultsStore.h"
#include "ui/frame/model/ToolbarArrangement.h"

namespace velmorant {
namespace {

using namespace ToolbarArrangement;
using Json = nlohmann::json;

TEST(ToolbarArrangement, AFreshToolbarShowsItsItemsInTwoAreasAndOperatorModeComesAndGoesAtTheEnd) {
    InMemoryDefaultsStore store;
    const Ids fresh = read(store);
    EXPECT_EQ(shown(fresh, false),
              (Ids{"project", "record", "input", "stream", "output", "mixer", "inspector", "settings"}));
    // Project, record and input fill places 0 to 2, so the second area starts with stream at index
    // 3.
    EXPECT_EQ(firstTrailing(shown(fresh, false)), 3u);
    // Eight named items; a ninth, the operator-mode button, only with that mode on.
    EXPECT_EQ(shown(fresh, true).size(), 9u);
    EXPECT_EQ(shown(fresh, true).back(), "operatorMode");
    EXPECT_EQ(available(fresh), Ids{"library"});
    // The library goes in front of the mixer, right after the fixed output item, and not at the
    // end of the list.
    EXPECT_EQ(added(fresh, "library"),
              (Ids{"project", "record", "input", "stream", "output", "library", "mixer", "inspector", "settings"}));
}

// A change that is not allowed returns the list unchanged and reports no error, so callers can
// compare the two.
TEST(ToolbarArrangement, TheFixedItemsCanBeNeitherRemovedNorMoved) {
    const Ids fresh = defaults();
    for (const char* fixed : {"record", "stream", "output"}) {
        SCOPED_TRACE(fixed);
        EXPECT_EQ(removed(fresh, fixed), fresh);
        EXPECT_EQ(moved(fresh, fixed, -1), fresh);
        EXPECT_EQ(moved(fresh, fixed, 1), fresh);
    }
    // Free items move past one another; the fixed ones keep their places.
    EXPECT_EQ(moved(fresh, "input", -1),
              (Ids{"input", "project", "record", "stream", "output", "mixer", "inspector", "settings"}));
    EXPECT_EQ(moved(fresh, "mixer", -1), fresh);  // the first free item of its area
    // Project and input are the two free items of their area, so moving either past the other
    // gives the same order.
    EXPECT_EQ(moved(fresh, "project", 1), moved(fresh, "input", -1));
    EXPECT_EQ(moved(fresh, "settings", 1), fresh);
    const Ids withoutProject = removed(fresh, "project");
    EXPECT_EQ(withoutProject, (Ids{"record", "input", "stream", "output", "mixer", "inspector", "settings"}));
    // Operator mode's button is not the operator's to arrange.
    EXPECT_EQ(added(fresh, "operatorMode"), fresh);
}

TEST(ToolbarArrangement, AStoredListIsReadBackIntoASoundArrangement) {
    const Ids fresh = defaults();
    struct Case {
        const char* what;
        // No value at all and a value that is not a list both give the fresh arrangement. An empty
        // list is a real choice and keeps only the three fixed items.
        std::optional<Json> stored;
        Ids expected;
    } cases[] = {
        {"nothing stored", std::nullopt, fresh},
        {"not a list", Json{{"items", "record"}}, fresh},
        {"a text", Json("record,stream"), fresh},
        {"unknown ids and other values ignored",
         Json::array({"project", "toolbox", 7, nullptr, "record", "input", "stream", "output", "settings"}),
         Ids{"project", "record", "input", "stream", "output", "settings"}},
        {"repeats kept once, where they first stand",
         Json::array({"settings", "project", "settings", "record", "stream", "output", "project"}),
         Ids{"project", "record", "stream", "output", "settings"}},
        {"missing fixed items put back in their places", Json::array({"input", "project", "library"}),
         Ids{"input", "project", "record", "stream", "output", "library"}},
        {"fixed items stored out of place go back", Json::array({"output", "settings", "stream", "record", "project"}),
         Ids{"project", "record", "stream", "output", "settings"}},
        {"operator mode never stored", Json::array({"operatorMode", "record", "stream", "output"}),
         Ids{"record", "stream", "output"}},
        {"an empty list keeps only the fixed items", Json::array(), Ids{"record", "stream", "output"}},
    };
    for (const Case& c : cases) EXPECT_EQ(fromStored(c.stored), c.expected) << c.what;
}

TEST(ToolbarArrangement, TheArrangementIsKeptUnderItsKey) {
    InMemoryDefaultsStore store;
    write(store, added(defaults(), "library"));
    // Stops before the value is read through the arrow below if nothing was stored.
    ASSERT_TRUE(store.object(storageKey).has_value());
    // Has to be a list, because any other shape would be read back as the fresh arrangement.
    EXPECT_TRUE(store.object(storageKey)->is_array());
    EXPECT_EQ(read(store), added(defaults(), "library"));
}

}  // namespace
}  // namespace velmorant
