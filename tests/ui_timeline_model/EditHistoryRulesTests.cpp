// The edit history's texts and rows: the removed total, the newest decisions newest first with
// their texts, and Restore only for removals whose unaired part is still removed, without
// widgets.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EditHistoryDecisions.h"
#include "base/FrameRange.h"
#include "ui/timeline/model/EditHistoryRules.h"

namespace velmorant {
namespace {

using test::decision;
using test::rate25;

// A cut shows its reason only when it differs from the default "Blade", since the action text
// already says it. The same word on a removal stays, because there it adds something. "Ripple
// delete" is shown as "Removed".
TEST(EditHistoryTexts, actionAndReasonAsShown) {
    struct Case {
        EditDecision edit;
        std::string action, reason;
    };
    // Lengths are end minus start over the rate: 100 frames at 25 per second are 4.0 s and 50 are
    // 2.0 s. The backwards removal, 100 to 40, is held at 0.0 s instead of going negative.
    const std::vector<Case> cases{
        {decision(EditAction::cut(), 50, 50, "Blade"), "Blade", ""},
        {decision(EditAction::cut(), 50, 50, "Swearing"), "Blade", "Swearing"},
        {decision(EditAction::remove(), 0, 100, "Ripple delete"), "Remove 4.0 s", "Removed"},
        {decision(EditAction::remove(), 0, 100, "Blade"), "Remove 4.0 s", "Blade"},
        {decision(EditAction::keep(), 0, 100, "Restored"), "Restore 4.0 s", "Restored"},
        {decision(EditAction::replace(Uuid::random()), 0, 50, ""), "Replace 2.0 s", ""},
        {decision(EditAction::remove(), 100, 40, "Backwards"), "Remove 0.0 s", "Backwards"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action + " / " + c.edit.reason);
        EXPECT_EQ(EditHistoryRules::actionText(c.edit, rate25), c.action);
        EXPECT_EQ(EditHistoryRules::displayReason(c.edit), c.reason);
    }
}

TEST(EditHistoryTexts, countsAndRemovedSeconds) {
    EXPECT_EQ(EditHistoryRules::countText(0), "0 edits");
    EXPECT_EQ(EditHistoryRules::countText(1), "1 edit");
    EXPECT_EQ(EditHistoryRules::countText(2), "2 edits");
    EXPECT_DOUBLE_EQ(EditHistoryRules::removedSeconds(100, rate25), 4.0);
    // Below one frame per second the frames are divided by 1, not by the rate.
    EXPECT_DOUBLE_EQ(EditHistoryRules::removedSeconds(12, FrameRate{2, 1}), 12.0);
}

TEST(EditHistoryTexts, rowsAreTheLastSixNewestFirstWithTheirAccessibleNames) {
    // Eight edits go in, one more than two past the six rows: removals at indexes 0 to 6 and a cut
    // at index 7. The rows therefore run from index 7 down to index 2.
    EditHistoryRules::Inputs in;
    in.frameRate = rate25;
    // The total comes from this field, not from adding up the edits: 150 / 25 gives 6.0 s, while
    // the seven removals below would add up to 175 frames.
    in.removedFrames = 150;
    for (int i = 0; i < 7; ++i) in.edits.push_back(decision(EditAction::remove(), i * 100, i * 100 + 25, "Edit " + std::to_string(i)));
    in.edits.push_back(decision(EditAction::cut(), 900, 900, "Blade"));
    const auto view = EditHistoryRules::derive(in);
    EXPECT_EQ(view.removedText, "6.0 s removed");
    // Fatal on a mismatch, because the lines below index the rows up to 5.
    ASSERT_EQ(view.rows.size(), 6u);
    EXPECT_EQ(view.rows[0].id, in.edits[7].id);
    EXPECT_EQ(view.rows[5].id, in.edits[2].id);
    // A blade with its default reason: action and time only.
    EXPECT_EQ(view.rows[0].accessibleName, "Blade, " + view.rows[0].time);
    EXPECT_EQ(view.rows[1].accessibleName, "Remove 1.0 s, " + view.rows[1].time + ", Edit 6");
}

TEST(EditHistoryTexts, restoreOnlyWhereAnUnairedPartIsStillRemoved) {
    // The end is exclusive, so the last removed frame is 199. With Program at 199 nothing is left
    // to restore.
    const EditDecision straddling = decision(EditAction::remove(), 100, 200, "Crowd");
    // The range asked about has both ends included, hence the + 1: 151 to 199 counts as 49 frames.
    const auto removedAll = [](FrameRange range) { return range.upperBound - range.lowerBound + 1; };
    const auto putBack = [](FrameRange) { return int64_t(0); };
    struct Case {
        const char* name;
        EditDecision edit;
        std::optional<int64_t> program;
        // Left empty it stands for having no timeline to ask, and Restore must then stay hidden
        // without the function being called.
        std::function<int64_t(FrameRange)> removedIn;
        bool shown;
    };
    const std::vector<Case> cases{
        {"no Program frame", straddling, std::nullopt, removedAll, false},
        {"wholly aired", straddling, 199, removedAll, false},
        {"straddling Program", straddling, 150, removedAll, true},
        {"not yet aired", straddling, 10, removedAll, true},
        {"put back by a later decision", straddling, 150, putBack, false},
        {"no timeline", straddling, 150, {}, false},
        {"end not after start", decision(EditAction::remove(), 200, 200, ""), 10, removedAll, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditHistoryRules::showsRestore(c.edit, c.program, c.removedIn), c.shown);
    }
    // The range asked for unairedness starts after Program.
    std::optional<FrameRange> asked;
    // If the callback were not called, asked would stay empty and the comparison below would fail.
    EditHistoryRules::showsRestore(straddling, 150, [&](FrameRange range) {
        asked = range;
        return int64_t(1);
    });
    EXPECT_EQ(asked, (FrameRange{151, 199}));
}

}  // namespace
}  // namespace velmorant
