// The key reference's window: the no-results placeholder and the window's open flag.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "ViewTestSupport.h"
#include "ui/alerts/KeyHelpSheet.h"

namespace velmorant {
namespace {

TEST(KeyHelpSheetTest, PlaceholderForNoResultsAndTheOpenFlagFollowsTheWindow) {
    auto& open = KeyHelpWindowState::shared().isOpen;
    {
        QWidget window;
        auto* sheet = new KeyHelpSheet(KeyHelpSheet::group(DeckKeyMap::table()), &window);
        window.show();
        window.show();
        EXPECT_TRUE(open());
        EXPECT_TRUE(sheet->placeholder()->isHidden());
        sheet->searchField()->setText("zzzz nothing");
        EXPECT_TRUE(sheet->shownGroups().empty());
        EXPECT_FALSE(sheet->placeholder()->isHidden());
        EXPECT_EQ(sheet->placeholder()->text(), "No Results for \u201Czzzz nothing\u201D");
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
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(sheet->searchField(), Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(open());
        window.show();
        EXPECT_TRUE(open());
    }
    EXPECT_FALSE(open());
}

}  // namespace
}  // namespace velmorant
