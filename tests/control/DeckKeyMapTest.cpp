/*
 * Checks the table of deck keys as data: its grouping into sections, its ids, and a number of
 * exact texts. A row's id joins its section and its keys, and the tests look rows up by that id,
 * so a change to a section name, key label or dash breaks them. The table must be built once and
 * stay in place, because the lookup hands out pointers into it.
 */
#include "control/DeckKeyMap.h"

#include <set>

#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(DeckKeyMapTest, SectionsRunContiguouslyInDisplayOrder) {
    const auto& table = DeckKeyMap::table();
    const auto& sections = DeckKeyMap::sections();
    ASSERT_FALSE(table.empty());
    // A section is noted whenever it differs from the one before, so a section split into two runs
    // would appear twice and a missing one not at all; both fail the comparison with the section
    // list.
    std::vector<std::string> runs;
    for (const DeckKey& row : table)
        if (runs.empty() || runs.back() != row.section) runs.push_back(row.section);
    EXPECT_EQ(runs, std::vector<std::string>(sections.begin(), sections.end()))
        << "every section once, in one run, in the order of the sections";
    EXPECT_EQ(table.size(), 61u) << "the screen reader's own chord has no row on this computer";
    // Positions count from zero, and an unknown name gets the list's size, one past the last valid
    // index, so it must not be used to index the sections.
    EXPECT_EQ(DeckKeyMap::sectionOrder("Safety"), 8u);
    EXPECT_EQ(DeckKeyMap::sectionOrder("Elsewhere"), sections.size()) << "unknown sections sort last";
}

TEST(DeckKeyMapTest, IdsAreUniqueAndEveryRowIsComplete) {
    std::set<std::string> ids;
    for (const DeckKey& row : DeckKeyMap::table()) {
        // The set refuses an id it already holds, so a duplicate row fails here and is named.
        EXPECT_TRUE(ids.insert(row.id()).second) << row.id();
        EXPECT_FALSE(row.action.empty()) << row.id();
        EXPECT_FALSE(row.context.empty()) << row.id();
    }
    // Both rows have the same keys; the section in front keeps their ids apart.
    EXPECT_TRUE(ids.count("Transport · Left / Right"));
    EXPECT_TRUE(ids.count("Not on Screen · Left / Right"));
}

TEST(DeckKeyMapTest, BuiltOnceAndTextsExact) {
    const std::vector<DeckKey>* first = &DeckKeyMap::table();
    // Equal addresses for the vector and for its data show that later calls neither rebuild nor
    // reallocate the table.
    EXPECT_EQ(first, &DeckKeyMap::table());
    EXPECT_EQ(first->data(), DeckKeyMap::table().data());

    auto find = [](std::string_view id) -> const DeckKey* {
        for (const DeckKey& row : DeckKeyMap::table())
            if (row.id() == id) return &row;
        return nullptr;
    };
    const DeckKey* tab = find("Mode and Playhead · Tab");
    // Stops the test when the row is missing, since the next line dereferences the pointer.
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->context, "Needs the program delay. While a control has the keyboard focus, Tab moves the focus: use Ctrl+Alt+T");
    const DeckKey* r = find("Mode and Playhead · R");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->context, "Needs a recording; Deck › Enter Vazaro. No Ctrl key, so it is never confused with Ctrl+Shift+R");
    const DeckKey* kill = find("Safety · Meta+Ctrl+1 / Meta+Ctrl+2 / Meta+Ctrl+3 / Meta+Ctrl+4");
    ASSERT_TRUE(kill);
    EXPECT_EQ(kill->action, "Kill the last 2, 5, 10 or 15 seconds");
    EXPECT_TRUE(find("Switcher · 1 – 8")) << "ranges use an en dash";
    // What Return does in the media grid: it cues the item, or plays or pauses the one cued;
    // only an armed take makes it take.
    const DeckKey* grid = find("Media in Preview · Up Down Left Right / Return");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->action, "Media grid: move the selection and show it in Preview; Return cues it, or plays or pauses it");
    EXPECT_EQ(grid->context, "While the media grid has keyboard focus (click a tile). Return on the item in Preview "
                             "plays or pauses it there, never on air; with a take armed, Return confirms the take");
    // The digits add markers only with one switcher input, and the Vazaro input is one.
    for (const char* id : {"Switcher · 1 – 8", "Markers · Alt+1 – Alt+6", "Markers · Alt+Shift+1 – Alt+Shift+6",
                           "Not on Screen · M / 1 – 6"}) {
        const DeckKey* row = find(id);
        ASSERT_TRUE(row) << id;
        EXPECT_NE(row->context.find("Vazaro"), std::string::npos) << id << ": " << row->context;
    }
    EXPECT_TRUE(find("Recording, Stream and Windows · Ctrl+Alt+1 … Ctrl+Alt+5")) << "runs use an ellipsis";
}

}  // namespace
}  // namespace velmorant
