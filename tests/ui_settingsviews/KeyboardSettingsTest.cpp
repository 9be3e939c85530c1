// The Keyboard page: the key table grouped by area in the reference's order, each row's id its
// table position and its keys joined two spaces apart; the page's sections and footers; rows
// read as one accessible element; and the Space preference stored under its key.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>

#include "PageTestSupport.h"
#include "ViewTestSupport.h"
#include "control/KeyHelpGroups.h"
#include "settings/SettingsReaders.h"
#include "ui/kit/SettingsRows.h"
#include "ui/settingsviews/KeyboardSettings.h"

namespace velmorant {
namespace {

const KeyRow* rowOf(const std::vector<KeyboardSettingsModel::Group>& groups, const std::string& action) {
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
    EXPECT_EQ(counts, (std::vector<size_t>{7, 3, 6, 5, 5, 3, 6, 6, 3, 5, 12}));
    EXPECT_EQ(rows, DeckKeyMap::table().size());

    // Each id is the row's table position, so equal keys in two areas stay two rows.
    std::set<std::string> ids;
    for (const auto& group : groups)
        for (const KeyRow& row : group.rows) {
            const DeckKey& source = DeckKeyMap::table().at(std::stoul(row.id));
            EXPECT_EQ(source.action, row.action);
            EXPECT_EQ(source.section, group.title);
            ids.insert(row.id);
        }
    EXPECT_EQ(ids.size(), rows);
    const KeyRow* take = rowOf(groups, "Take Preview to Program");
    const KeyRow* takeMedia = rowOf(groups, "Take the media to Program");
    ASSERT_TRUE(take && takeMedia);
    EXPECT_EQ(take->keys, "T");
    EXPECT_EQ(takeMedia->keys, "T");
    EXPECT_NE(take->id, takeMedia->id);
}

TEST(KeyboardSettingsModelTest, UnknownAreasGoLastAndAnEmptyTableGivesNothing) {
    EXPECT_TRUE(KeyboardSettingsModel::sections({}).empty());
    const std::vector<DeckKey> table{{"Q", "Odd one", "", "Elsewhere"},
                                     {"H", "Hold", "note", "Safety"},
                                     {"C", "Cut", "", "Switcher"},
                                     {"Z", "Other odd one", "", "Elsewhere"}};
    const auto groups = KeyboardSettingsModel::sections(table);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], (KeyboardSettingsModel::Group{"Switcher", {{"2", "C", "Cut", ""}}}));
    EXPECT_EQ(groups[1].title, "Safety");
    EXPECT_EQ(groups[2], (KeyboardSettingsModel::Group{
                             "Elsewhere", {{"0", "Q", "Odd one", ""}, {"3", "Z", "Other odd one", ""}}}));
}

TEST(KeyboardSettingsModelTest, KeyTextsJoinTheirAlternativesTwoSpacesApart) {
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
    const auto glyphs = KeyHelpGroups::glyphs(DeckKeyMap::table().at(std::stoul(armed->id)).key);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(armed->keys, glyphs[0] + "  " + glyphs[1]);
}

TEST(KeyboardSettingsTest, TwelveSectionsAndOnlyTheLastAreaHasTheLongFooter) {
    test::FakeAppState state;
    KeyboardSettings page(state->settings(), KeyboardSettingsModel::sections(DeckKeyMap::table()));
    const std::vector<SettingsGroup*> groups = test::widgetsOf<SettingsGroup>(page.form());
    ASSERT_EQ(groups.size(), 12u);
    ASSERT_NE(groups[0]->footer(), nullptr);
    EXPECT_EQ(groups[0]->footer()->text(),
              "Space presses the focused button unless this is on. K pauses and L plays from anywhere.");
    for (size_t i = 1; i < 11; ++i)
        EXPECT_TRUE(!groups[i]->footer() || groups[i]->footer()->text().isEmpty()) << i;
    ASSERT_NE(groups[11]->footer(), nullptr);
    EXPECT_EQ(groups[11]->header()->text(), "Recording, Stream and Windows");
    EXPECT_TRUE(groups[11]->footer()->text().startsWith("Single keys work while the deck window is key."));
    EXPECT_FALSE(groups[11]->footer()->text().contains("Full Keyboard Access"));
    EXPECT_EQ(page.rowViews().size(), DeckKeyMap::table().size());
}

TEST(KeyboardSettingsTest, ARowIsOneAccessibleElementAndShowsItsNoteOnlyWhenThereIsOne) {
    const KeyRow armed{"8", "Return  Esc", "Take or cancel the armed take",
                       "Only while the take bar shows; it cancels itself after 8 s"};
    KeyRowView row(armed);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), "Take or cancel the armed take, Return  Esc");
    EXPECT_EQ(element->text(QAccessible::Description), QString::fromStdString(armed.context));
    ASSERT_NE(row.contextLabel(), nullptr);
    EXPECT_EQ(row.keysLabel()->text(), "Return  Esc");

    KeyRowView plain({"3", "C", "Cut: Preview goes Live", ""});
    EXPECT_EQ(plain.contextLabel(), nullptr);
    EXPECT_EQ(plain.findChildren<QLabel*>().size(), 2);
}

TEST(KeyboardSettingsTest, SpaceAlwaysPlaysDefaultsOffAndPersists) {
    auto store = std::make_shared<InMemoryDefaultsStore>();
    {
        test::FakeAppState first{test::makeState(store)};
        KeyboardSettings page(first->settings(), {});
        EXPECT_FALSE(page.spaceToggle()->isChecked());
        EXPECT_FALSE(KeyboardSettings::spaceAlwaysPlays(first->settings()));
        page.spaceToggle()->click();
        EXPECT_EQ(SettingsReaders::flag(store->object("spaceAlwaysPlays")), true);
    }
    test::FakeAppState again{test::makeState(store)};
    KeyboardSettings page(again->settings(), {});
    EXPECT_TRUE(page.spaceToggle()->isChecked());
    // A write from elsewhere shows at once.
    store->set("spaceAlwaysPlays", false);
    again.drain();
    EXPECT_FALSE(page.spaceToggle()->isChecked());
}

}  // namespace
}  // namespace velmorant
