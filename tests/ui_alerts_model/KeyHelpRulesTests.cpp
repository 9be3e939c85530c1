// The key reference's content: grouping by section, the key splitter and the search.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "control/DeckKeyMap.h"
#include "control/KeyHelpGroups.h"
#include "ui/alerts/model/KeyHelpRules.h"

namespace velmorant {
namespace {

// The arguments follow the field order of DeckKey; context and section are both plain strings, so
// swapping them would still compile.
DeckKey row(const char* key, const char* action, const char* context, const char* section) {
    return {key, action, context, section};
}

// A group's context field holds the section title, not the context of its rows, which is why the
// results are compared with section names.
std::vector<std::string> contexts(const std::vector<KeyHelpRules::KeyGroup>& groups) {
    std::vector<std::string> names;
    for (const auto& group : groups) names.push_back(group.context);
    return names;
}

TEST(KeyHelpTest, GroupsFollowTheSectionOrderWithUnlistedSectionsAfterInFirstAppearance) {
    const std::vector<DeckKey> table{
        row("M", "Add Marker", "Timeline", "Markers"),         row("X", "One", "", "Extra"),
        row("C", "Cut", "Program", "Program Bus"),             row("Y", "Two", "", "Another"),
        row("Ctrl+M", "Next Marker", "Timeline", "Markers"),   row("Z", "Three", "", "Extra"),
    };
    const auto groups = KeyHelpGroups::group(table);
    // Program Bus comes before Markers although M is the table's first row, because listed
    // sections follow the list. Extra and Another are not listed and follow in table order: X at
    // position 1 comes before Y at 3.
    EXPECT_EQ(contexts(groups), (std::vector<std::string>{"Program Bus", "Markers", "Extra", "Another"}));
    // Ids are positions in the whole table; rows keep table order within a group.
    ASSERT_EQ(groups[1].keys.size(), 2u);
    // M and Ctrl+M sit at positions 0 and 4 of the table, and Z, the second row of Extra, at 5.
    // The ids are not renumbered within a group.
    EXPECT_EQ(groups[1].keys[0].id, 0);
    EXPECT_EQ(groups[1].keys[1].id, 4);
    EXPECT_EQ(groups[2].keys[1].id, 5);

    // The real table gives exactly the listed sections, in their order.
    std::vector<std::string> listed;
    for (const auto& name : DeckKeyMap::sections()) listed.emplace_back(name);
    const auto real = contexts(KeyHelpGroups::group(DeckKeyMap::table()));
    // A listed section without any key forms no group, so it is dropped from the expectation; a
    // section in the table that is not listed would make the comparison fail.
    std::vector<std::string> expected;
    for (const auto& name : listed)
        if (std::find(real.begin(), real.end(), name) != real.end()) expected.push_back(name);
    EXPECT_EQ(real, expected);
    // Two empty lists would compare equal, so this rules out a pass on an empty table.
    EXPECT_FALSE(real.empty());
}

TEST(KeyHelpTest, GlyphsSplitAlternativeKeys) {
    // The splitter is a slash with a space on both sides, so a lone "/" remains a key. Empty
    // pieces are dropped: "A /  / B" gives A and B. If nothing is left, the whole text is returned
    // as one piece, as for " / " and the empty string.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"Ctrl+Shift+G / Ctrl+Shift+E", {"Ctrl+Shift+G", "Ctrl+Shift+E"}},
        {"Up Down Left Right / Return", {"Up Down Left Right", "Return"}},
        {"1\u20138", {"1\u20138"}},
        {"/", {"/"}},
        {" / ", {" / "}},
        {"A /  / B", {"A", "B"}},
        {"", {""}},
    };
    for (const auto& [key, pieces] : cases) EXPECT_EQ(KeyHelpGroups::glyphs(key), pieces) << key;
    // For display the pieces are joined again with two spaces in place of the slash.
    EXPECT_EQ(KeyHelpRules::keyText("Ctrl+Shift+G / Ctrl+Shift+E"), "Ctrl+Shift+G  Ctrl+Shift+E");
}

TEST(KeyHelpTest, SearchMatchesActionContextOrKeyButNeverTheSectionTitle) {
    const auto groups = KeyHelpGroups::group({
        row("M", "Add Marker Here", "Timeline", "Markers"),
        row("Ctrl+Shift+G / Ctrl+Shift+E", "Go Live", "Stream menu", "Recording, Stream and Windows"),
        row("Ctrl+E", "End STREAM", "", "Recording, Stream and Windows"),
        row("K", "Kill", "Safety", "Safety"),
    });
    struct Case {
        const char* query;
        std::vector<std::string> groups;
        size_t rows;
    };
    // A blank query keeps all 4 rows. "Markers" occurs only as a section title and finds nothing.
    // "stream" finds 2 rows whatever the case: one by its context "Stream menu", one by its action
    // "End STREAM". The query is trimmed, and Ctrl+Shift+E matches the second of two alternative
    // keys but not the plain Ctrl+E.
    const Case cases[] = {
        {"   ", {"Markers", "Safety", "Recording, Stream and Windows"}, 4},
        {"", {"Markers", "Safety", "Recording, Stream and Windows"}, 4},
        {"Markers", {}, 0},
        {"stream", {"Recording, Stream and Windows"}, 2},
        {" \tCtrl+Shift+E ", {"Recording, Stream and Windows"}, 1},
        {"nothing like it", {}, 0},
    };
    for (const Case& c : cases) {
        const auto shown = KeyHelpRules::filtered(groups, c.query);
        EXPECT_EQ(contexts(shown), c.groups) << c.query;
        // Counting rows as well as groups catches a filter that keeps a whole group when just one
        // of its rows matches.
        size_t rows = 0;
        for (const auto& group : shown) rows += group.keys.size();
        EXPECT_EQ(rows, c.rows) << c.query;
    }
}

}  // namespace
}  // namespace velmorant
