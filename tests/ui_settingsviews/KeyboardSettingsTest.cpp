// The Keyboard page: its sections and footers; rows read as one accessible element; and the
// Space preference stored under its key.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>

#include "PageTestSupport.h"
#include "ViewTestSupport.h"
#include "settings/SettingsReaders.h"
#include "ui/kit/SettingsRows.h"
#include "ui/settingsviews/KeyboardSettings.h"

namespace velmorant {
namespace {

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
