// The Keyboard page's rows: the key table grouped by area in the reference's order, each row's id
// its table position and its keys joined two spaces apart, without widgets.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "control/DeckKeyMap.h"
#include "control/KeyHelpGroups.h"
#include "ui/settingsviews/model/KeyboardSettingsModel.h"

namespace velmorant {
namespace {

// Checks how KeyboardSettingsModel::sections turns a flat key table into titled groups of rows,
// and how KeyHelpGroups writes the key texts. Most tests run on the real DeckKeyMap table, so they
// also pin its wording, areas and row counts; one uses a small made-up table to reach the unknown
// areas. A row's id is its position in the source table, which lets the tests go from a shown row
// back to its DeckKey.
const KeyRow* rowOf(const std::vector<KeyboardSettingsModel::Group>& groups, const std::string& action) {
    // The first match in group order wins. The pointer refers into the caller's groups, so these
    // must outlive it; the callers keep them in a local variable for that reason.
    for (const auto& group : groups)
        for (const KeyRow& row : group.rows)
            if (row.action == action) return &row;
    return nullptr;
}

TEST(KeyboardSettingsModelTest, TheDeckTableGroupsIntoElevenAreasInOrder) {
    const auto groups = KeyboardSettingsModel::sections(DeckKeyMap::table());
    std::vector<std::string> titles;
    std::vector<size_t> counts;
    size_t rows = 0;
    for (const auto& group : groups) {
        titles.push_back(group.title);
        counts.push_back(group.rows.size());
        rows += group.rows.size();
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Mode and Playhead", "Program Bus", "Switcher", "Media in Preview",
                                                "Transport", "Points and Clips", "Markers", "Timeline", "Safety",
                                                "Not on Screen", "Recording, Stream and Windows"}));
    // The counts line up with the titles above and add up to 61, which must also be the table's
    // size. A key added to the table needs its area's count raised here.
    EXPECT_EQ(counts, (std::vector<size_t>{7, 3, 6, 5, 5, 3, 6, 6, 3, 5, 12}));
    EXPECT_EQ(rows, DeckKeyMap::table().size());

    // Each id is the row's table position, so equal keys in two areas stay two rows.
    std::set<std::string> ids;
    for (const auto& group : groups)
        for (const KeyRow& row : group.rows) {
            // Both stoul and at throw on a bad id, so an id that is not a number or lies past the
            // table's end fails the test instead of reading a wrong entry.
            const DeckKey& source = DeckKeyMap::table().at(std::stoul(row.id));
            EXPECT_EQ(source.action, row.action);
            EXPECT_EQ(source.section, group.title);
            ids.insert(row.id);
        }
    // The set drops repeats, so equal sizes mean that no two rows share an id.
    EXPECT_EQ(ids.size(), rows);
    const KeyRow* take = rowOf(groups, "Take Preview to Program");
    const KeyRow* takeMedia = rowOf(groups, "Take the media to Program");
    // Both pointers are read below, so a missing row has to end the test here.
    ASSERT_TRUE(take && takeMedia);
    EXPECT_EQ(take->keys, "T");
    EXPECT_EQ(takeMedia->keys, "T");
    // Both rows show "T", so a list keyed by the key text would mix them up; the id keeps them
    // apart.
    EXPECT_NE(take->id, takeMedia->id);
}

TEST(KeyboardSettingsModelTest, EachNoteNamesTheMenuThatHoldsTheCommand) {
    const auto groups = KeyboardSettingsModel::sections(DeckKeyMap::table());
    // Looks a row up by area and action together. A missing row gives a text that matches no
    // expected note, so a renamed action shows up as such in the failure instead of looking like
    // an empty note.
    auto noteOf = [&groups](const std::string& area, const std::string& action) -> std::string {
        for (const auto& group : groups)
            if (group.title == area)
                for (const KeyRow& row : group.rows)
                    if (row.action == action) return row.context;
        return "(no such row)";
    };
    struct Case {
        const char* area;
        const char* action;
        const char* note;
    };
    const Case cases[] = {
        {"Mode and Playhead", "Switch Mode", "Deck menu; the Mode picker there and on Preview shows the mode"},
        {"Mode and Playhead", "Edit mode: review the delayed program at Program",
         "Needs the program delay; Deck › Edit at Program"},
        {"Transport", "Step one frame", "Ctrl+Left and Ctrl+Right in the Deck menu"},
        {"Transport", "Step one second", "Back and Forward 1 Second in the Deck menu"},
        {"Points and Clips", "Set In and Set Out",
         "Edit mode: the part to remove. Vazaro mode: the clip. Ctrl+Alt+I and Ctrl+Alt+O in the Deck menu"},
        {"Points and Clips", "Save Clip", "Edit mode saves the selection, Vazaro mode In to Out; Ctrl+S in the Deck menu"},
        {"Markers", "Add a marker of the next category", "Ctrl+M in Deck › Markers"},
        {"Markers", "Mark a problem at Live, a second back", "While recording; Deck › Markers › Mark Problem at Live"},
        {"Timeline", "Undo or redo the last edit", "Edit menu; Program › Undo Edit and Redo Edit"},
        {"Safety", "Hold or resume Program", "Needs the running delay; Ctrl+Shift+H in the Program menu"},
        {"Not on Screen", "Go to Program (Edit mode) or Cue Vazaro (Vazaro mode)", "Deck › Go to Program"},
        {"Recording, Stream and Windows", "Start or stop recording; Select Input…",
         "File menu and toolbar. Stopping asks first while on air"},
        {"Recording, Stream and Windows", "Show or hide the Output Window", "Media menu and the toolbar's Output button"},
        {"Recording, Stream and Windows", "Play the pre-show on Program", "Media menu"},
        {"Recording, Stream and Windows", "Add Media…: videos, images or whole folders",
         "Media menu; opens the Media inspector"},
        {"Recording, Stream and Windows", "Operator mode: hides the inspector, status bar and delay details",
         "Program menu"},
        {"Recording, Stream and Windows", "Show the main window", "File menu"},
        {"Recording, Stream and Windows", "Show or hide the Keyboard Shortcuts window",
         "Help menu; ? works while the deck window is key"},
    };
    for (const Case& c : cases) EXPECT_EQ(noteOf(c.area, c.action), c.note) << c.action;
}

TEST(KeyboardSettingsModelTest, UnknownAreasGoLastAndAnEmptyTableGivesNothing) {
    // No table entries means no groups at all, not eleven empty ones.
    EXPECT_TRUE(KeyboardSettingsModel::sections({}).empty());
    // The order is mixed on purpose: an unknown area comes first and again last, and Safety stands
    // before Switcher, so the result cannot simply follow the table.
    const std::vector<DeckKey> table{{"Q", "Odd one", "", "Elsewhere"},
                                     {"H", "Hold", "note", "Safety"},
                                     {"C", "Cut", "", "Switcher"},
                                     {"Z", "Other odd one", "", "Elsewhere"}};
    const auto groups = KeyboardSettingsModel::sections(table);
    // Stops before the indexing below if areas without keys were listed or the two "Elsewhere"
    // entries were not merged.
    ASSERT_EQ(groups.size(), 3u);
    // The id "2" is the position in the whole table, not within the group, where this row would be
    // 0.
    EXPECT_EQ(groups[0], (KeyboardSettingsModel::Group{"Switcher", {{"2", "C", "Cut", ""}}}));
    EXPECT_EQ(groups[1].title, "Safety");
    // The unknown area moves behind the known ones, although its first key opens the table. Its
    // rows keep their table order, with ids 0 and 3.
    EXPECT_EQ(groups[2], (KeyboardSettingsModel::Group{
                             "Elsewhere", {{"0", "Q", "Odd one", ""}, {"3", "Z", "Other odd one", ""}}}));
}

TEST(KeyboardSettingsModelTest, KeyTextsJoinTheirAlternativesTwoSpacesApart) {
    // The separator is a slash with a space on both sides and a key on both sides. So "Ctrl+/ / ?"
    // splits once and keeps the slash that is itself a key, a range with a dash stays whole, and a
    // lone separator is returned unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"[ / ]", "[  ]"},
        {"Ctrl+/ / ?", "Ctrl+/  ?"},
        {"1 – 8", "1 – 8"},
        {" / ", " / "},
        {"A / Shift+A / B", "A  Shift+A  B"},
        {"", ""},
    };
    for (const auto& [key, shown] : cases) EXPECT_EQ(KeyHelpGroups::shownKeys(key), shown) << key;
    const auto groups = KeyboardSettingsModel::sections(DeckKeyMap::table());
    const KeyRow* armed = rowOf(groups, "Take or cancel the armed take");
    ASSERT_NE(armed, nullptr);
    // The row holds the joined text, so the raw key is fetched through the id and split again; two
    // parts joined by two spaces must equal what the row shows.
    const auto glyphs = KeyHelpGroups::glyphs(DeckKeyMap::table().at(std::stoul(armed->id)).key);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(armed->keys, glyphs[0] + "  " + glyphs[1]);
}

}  // namespace
}  // namespace velmorant
