// The recordings pane's rules as tables: the layout by width, the hint and the Open button for the
// selection, and a row's menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "SessionSamples.h"
#include "ui/recordings/model/RecordingsViewRules.h"

namespace velmorant {
namespace {

// The boundary is half-open: 699.5 is still compact, 700 is not. A width of 0 must give the wide
// layout with four columns, so a bare `width < 700` would fail the first row.
TEST(RecordingsView, LayoutSwitchesBelowSevenHundred) {
    struct Row {
        double width;
        bool compact;
        int columns;
    };
    for (const Row& row :
         {Row{0, false, 4}, Row{320, true, 2}, Row{699.5, true, 2}, Row{700, false, 4}, Row{1200, false, 4}}) {
        RecordingsViewRules::Inputs in;
        in.width = row.width;
        const auto state = RecordingsViewRules::derive(in);
        EXPECT_EQ(state.compact, row.compact) << row.width;
        EXPECT_EQ(state.driveColumns, row.columns) << row.width;
    }
}

TEST(RecordingsView, HintAndOpenButtonFollowTheSelection) {
    const std::filesystem::path root = "/rec";
    const auto live = session(root, "Session 2026-12-18 10-00", true);
    const auto older = session(root, "Session 2026-12-17 09-00");
    struct Row {
        std::vector<RecordingSessionInfo> list;
        std::optional<std::string> selection;
        // The folder open on the deck for review. One row gives it with a trailing slash, which
        // makes it unequal to the session's own url under std::filesystem::path's `==`, yet both
        // must count as the same folder.
        std::optional<std::filesystem::path> archive;
        bool placeholder, hinted, open, reviewing;
    };
    // With only the live session listed there is neither hint nor button. Once an older one is
    // listed too, no selection, the live id and an id missing from the list ("/rec/gone") all
    // bring the hint; `older.id` trades it for the button.
    const std::vector<Row> table{
        {{}, {}, {}, true, false, false, false},
        {{live}, {}, {}, false, false, false, false},
        {{live}, live.id, {}, false, false, false, false},
        {{live, older}, {}, {}, false, true, false, false},
        {{live, older}, live.id, {}, false, true, false, false},
        {{live, older}, "/rec/gone", {}, false, true, false, false},
        {{live, older}, older.id, {}, false, false, true, false},
        {{live, older}, older.id, std::filesystem::path("/rec/Session 2026-12-17 09-00/"), false, false, true, true},
        {{live, older}, older.id, std::filesystem::path("/rec/other"), false, false, true, false},
    };
    for (const Row& row : table) {
        // Inputs is filled by position: list, selection, archive, width. 800 lies above the 700
        // switch, so the compact layout plays no part in these rows.
        const auto state = RecordingsViewRules::derive({row.list, row.selection, row.archive, 800});
        EXPECT_EQ(state.placeholder, row.placeholder);
        EXPECT_EQ(state.hint.has_value(), row.hinted) << row.list.size() << " " << row.selection.value_or("-");
        // The text is compared only when there is one; a missing or surplus hint has already
        // failed in the check before.
        if (state.hint) EXPECT_EQ(*state.hint, hint);
        EXPECT_EQ(state.openVisible, row.open) << row.selection.value_or("-");
        EXPECT_EQ(state.openAlreadyOpen, row.reviewing) << row.archive.value_or("-");
    }
}

TEST(RecordingsView, MenuLeavesTheTrashOutForSessionsInUse) {
    using Item = RecordingsViewRules::MenuItem;
    using A = RecordingsViewRules::MenuAction;
    const auto live = session("/rec", "Session B", true);
    const auto older = session("/rec", "Session A");
    const std::vector<Item> full{
        {"Open on the Deck", A::open}, {"Show in File Manager", A::reveal}, {"Move to Trash", A::trash, true, true}};
    // Vectors compare by count and order as well, so an extra entry or a swapped pair fails too.
    const std::vector<Item> revealOnly{{"Show in File Manager", A::reveal}};
    const std::vector<Item> openOnDeck{{"Open on the Deck", A::open}, {"Show in File Manager", A::reveal}};
    EXPECT_EQ(RecordingsViewRules::menuItems(older, std::nullopt), full);
    // Another session is on the deck here, "/rec/Session B" against this row's "/rec/Session A",
    // so the menu stays full.
    EXPECT_EQ(RecordingsViewRules::menuItems(older, std::filesystem::path("/rec/Session B")), full);
    EXPECT_EQ(RecordingsViewRules::menuItems(live, std::nullopt), revealOnly);
    // The session open on the deck for review is being read by the replay engine.
    EXPECT_EQ(RecordingsViewRules::menuItems(older, std::filesystem::path("/rec/Session A")), openOnDeck);
}

}  // namespace
}  // namespace velmorant
