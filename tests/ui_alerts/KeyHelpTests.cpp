// The key reference's window: the no-results placeholder and the window's open flag.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTest>

#include "ViewTestSupport.h"
#include "ui/alerts/KeyHelpSheet.h"

namespace velmorant {
namespace {

TEST(KeyHelpSheetTest, PlaceholderForNoResultsAndTheOpenFlagFollowsTheWindow) {
    // This reference leads to the shared state, not to the window, so open() reads the present
    // flag each time and can still be asked after the window is destroyed.
    auto& open = KeyHelpWindowState::shared().isOpen;
    {
        QWidget window;
        // The window is the sheet's parent and deletes it at the end of the block, so nothing here
        // may delete it.
        auto* sheet = new KeyHelpSheet(KeyHelpSheet::group(DeckKeyMap::table()), &window);
        window.show();
        // Showing a visible window again must not count as a second opening: the single Escape
        // below has to clear the flag.
        window.show();
        EXPECT_TRUE(open());
        EXPECT_TRUE(sheet->placeholder()->isHidden());
        sheet->searchField()->setText("zzzz nothing");
        EXPECT_TRUE(sheet->shownGroups().empty());
        EXPECT_FALSE(sheet->placeholder()->isHidden());
        EXPECT_EQ(sheet->placeholder()->text(), "No Results for \u201Czzzz nothing\u201D");
        // With automatic format detection Qt would draw this query's <b> as markup, so the label
        // must be set to plain text.
        sheet->searchField()->setText("<b>zz");
        EXPECT_EQ(sheet->placeholder()->textFormat(), Qt::PlainText) << "the query is named as typed";
        window.resize(900, 700);
        sheet->resize(900, 700);
        EXPECT_EQ(sheet->placeholder()->geometry(), sheet->placeholder()->parentWidget()->rect())
            << "the placeholder stays centred over the list";
        sheet->searchField()->setText("  ");
        EXPECT_EQ(sheet->shownGroups().size(), KeyHelpSheet::group(DeckKeyMap::table()).size());

        // Esc closes the window.
        window.activateWindow();
        // Qt shortcuts fire only in an active window, so Escape is sent after activation, and the
        // test stops here if that never comes.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(sheet->searchField(), Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(open());
        // Reopened so that the block's end destroys a window still showing; the flag must fall
        // then too, without a close by key.
        window.show();
        EXPECT_TRUE(open());
    }
    EXPECT_FALSE(open());
}

TEST(KeyHelpSheetTest, RowsAlternateTheirBackgroundAndEachGroupStartsOnTheFirstShade) {
    KeyHelpSheet sheet(KeyHelpSheet::group(DeckKeyMap::table()));
    const auto groups = sheet.shownGroups();
    // With fewer than two groups the restart of the shades would go untested.
    ASSERT_GE(groups.size(), 2u);
    const QList<QWidget*> rows = sheet.findChildren<QWidget*>("keyRow");
    std::size_t expected = 0;
    for (const auto& group : groups) expected += group.keys.size();
    // This has to be an assertion that stops the test, because rows[at] below would run past the
    // list if widgets were missing.
    ASSERT_EQ(std::size_t(rows.size()), expected);
    int at = 0;
    for (const auto& group : groups)
        for (std::size_t i = 0; i < group.keys.size(); ++i, ++at) {
            QWidget* row = rows[at];
            EXPECT_TRUE(row->autoFillBackground());
            // The shade goes by i, which restarts in each group, while at runs on over all the
            // rows: three rows give Base, AlternateBase, Base, and the next group begins with Base
            // again.
            EXPECT_EQ(row->backgroundRole(), i % 2 ? QPalette::AlternateBase : QPalette::Base)
                << group.context << " row " << i;
        }
}

}  // namespace
}  // namespace velmorant
