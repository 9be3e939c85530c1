// The edit history panel: its rows from the edit list, newest first, with their texts and the
// Restore button only for removals whose unaired part is still removed; the count and removed
// total from the published delay status; Clear Points and the reason field.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "TimelineTestModel.h"
#include "app/support/FakeServices.h"
#include "delay/ProgramTimeline.h"
#include "ui/timeline/EditHistory.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

EditDecision decision(EditAction action, int64_t start, int64_t end, std::string reason) {
    EditDecision edit;
    edit.id = Uuid::random();
    edit.action = action;
    edit.sourceStart = start;
    edit.sourceEnd = end;
    edit.reason = std::move(reason);
    edit.createdAt = Date{} + std::chrono::hours(1000);
    return edit;
}

const FrameRate rate25{1, 25};

TEST(EditHistoryTexts, actionAndReasonAsShown) {
    struct Case {
        EditDecision edit;
        std::string action, reason;
    };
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
        EXPECT_EQ(EditHistoryList::actionText(c.edit, rate25), c.action);
        EXPECT_EQ(EditHistoryList::displayReason(c.edit), c.reason);
    }
}

TEST(EditHistoryTexts, countsAndRemovedSeconds) {
    EXPECT_EQ(EditHistoryPopover::countText(0), "0 edits");
    EXPECT_EQ(EditHistoryPopover::countText(1), "1 edit");
    EXPECT_EQ(EditHistoryPopover::countText(2), "2 edits");
    EXPECT_DOUBLE_EQ(EditHistoryList::removedSeconds(100, rate25), 4.0);
    // Below one frame per second the frames are divided by 1, not by the rate.
    EXPECT_DOUBLE_EQ(EditHistoryList::removedSeconds(12, FrameRate{2, 1}), 12.0);
}

TEST(EditHistoryTexts, rowsAreTheLastSixNewestFirstWithTheirAccessibleNames) {
    EditHistoryList::Inputs in;
    in.frameRate = rate25;
    in.removedFrames = 150;
    for (int i = 0; i < 7; ++i) in.edits.push_back(decision(EditAction::remove(), i * 100, i * 100 + 25, "Edit " + std::to_string(i)));
    in.edits.push_back(decision(EditAction::cut(), 900, 900, "Blade"));
    const auto view = EditHistoryList::derive(in);
    EXPECT_EQ(view.removedText, "6.0 s removed");
    ASSERT_EQ(view.rows.size(), 6u);
    EXPECT_EQ(view.rows[0].id, in.edits[7].id);
    EXPECT_EQ(view.rows[5].id, in.edits[2].id);
    // A blade with its default reason: action and time only.
    EXPECT_EQ(view.rows[0].accessibleName, "Blade, " + view.rows[0].time);
    EXPECT_EQ(view.rows[1].accessibleName, "Remove 1.0 s, " + view.rows[1].time + ", Edit 6");
}

TEST(EditHistoryTexts, restoreOnlyWhereAnUnairedPartIsStillRemoved) {
    const EditDecision straddling = decision(EditAction::remove(), 100, 200, "Crowd");
    const auto removedAll = [](FrameRange range) { return range.upperBound - range.lowerBound + 1; };
    const auto putBack = [](FrameRange) { return int64_t(0); };
    struct Case {
        const char* name;
        EditDecision edit;
        std::optional<int64_t> program;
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
        EXPECT_EQ(EditHistoryList::showsRestore(c.edit, c.program, c.removedIn), c.shown);
    }
    // The range asked for unairedness starts after Program.
    std::optional<FrameRange> asked;
    EditHistoryList::showsRestore(straddling, 150, [&](FrameRange range) {
        asked = range;
        return int64_t(1);
    });
    EXPECT_EQ(asked, (FrameRange{151, 199}));
}

class EditHistoryPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        timeline = std::make_shared<ProgramTimeline>(rate25);
        services->timeline = timeline;
        EngineStatus engine = model->engine();
        engine.frameRate = rate25;
        model->engine.set(engine);
    }
    void publish() {
        ProgramDelayStatus status = model->programDelay();
        status.removedFrames = timeline->removedFrames();
        status.editCount = timeline->editCount();
        status.canUndo = timeline->canUndo();
        status.canRedo = timeline->canRedo();
        model->programDelay.set(status);
    }
    void setProgramFrame(std::optional<int64_t> frame) {
        ClocksSnapshot next = model->clocks.snapshot();
        next.programFrame = frame;
        model->clocks.apply(next);
    }

    test::FakeAppState model;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    std::shared_ptr<ProgramTimeline> timeline;
};

TEST_F(EditHistoryPanelTest, withoutServicesTheListIsEmptyButTheTotalComesFromTheStatus) {
    ProgramDelayStatus status = model->programDelay();
    status.removedFrames = 250;
    status.editCount = 1;
    model->programDelay.set(status);
    EditHistoryPopover panel(*model, {});
    EXPECT_EQ(panel.list()->findChild<QLabel*>("removedTotal")->text(), "10.0 s removed");
    EXPECT_FALSE(panel.list()->findChild<QLabel*>("noEdits")->isHidden());
    EXPECT_TRUE(panel.list()->viewState().rows.empty());
    EXPECT_EQ(panel.countLabel()->text(), "1 edit");
}

TEST_F(EditHistoryPanelTest, restoreButtonPutsBackFromTheRemovalsStartAndFollowsTheEditList) {
    model->services.set(services);
    setProgramFrame(150);
    timeline->apply(decision(EditAction::remove(), 100, 200, "Crowd"));
    publish();
    EditHistoryPopover panel(*model, {});
    ASSERT_EQ(panel.list()->viewState().rows.size(), 1u);
    QPushButton* restore = panel.list()->restoreButton(timeline->edits().back().id);
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->accessibleName(), "Restore Crowd");
    services->clearCalls();
    restore->click();
    // The model narrows the range to what Program has not reached.
    ASSERT_FALSE(services->calls().empty());
    EXPECT_NE(services->calls().back().find("applyRestore"), std::string::npos);
    EXPECT_NE(services->calls().back().find("151"), std::string::npos);

    // A later decision that puts the unaired part back removes the button at the next status.
    timeline->apply(decision(EditAction::keep(), 151, 200, "Restored"));
    publish();
    EXPECT_EQ(panel.list()->viewState().rows.size(), 2u);
    EXPECT_EQ(panel.list()->restoreButton(timeline->edits().front().id), nullptr);
    // Once Program passes the removal nothing can be restored.
    setProgramFrame(400);
    for (const auto& row : panel.list()->viewState().rows) EXPECT_FALSE(row.restore);
}

TEST_F(EditHistoryPanelTest, buttonsFollowTheStatusAndClearPointsTheEditPoints) {
    EditHistoryPopover panel(*model, {});
    EXPECT_EQ(panel.width(), EditHistoryPopover::panelWidth);
    EXPECT_FALSE(panel.undoButton()->isEnabled());
    EXPECT_FALSE(panel.redoButton()->isEnabled());
    EXPECT_EQ(panel.countLabel()->text(), "0 edits");
    EXPECT_TRUE(panel.clearPointsButton()->isHidden());
    ProgramDelayStatus status = model->programDelay();
    status.canUndo = true;
    status.editCount = 2;
    model->programDelay.set(status);
    EXPECT_TRUE(panel.undoButton()->isEnabled());
    EXPECT_FALSE(panel.redoButton()->isEnabled());
    EXPECT_EQ(panel.countLabel()->text(), "2 edits");
    EXPECT_TRUE(panel.undoButton()->toolTip().startsWith("Undo Edit (Ctrl+Z"));

    // Only one point set is enough for Clear Points.
    model->delayEditsModel.editOut.set(400);
    EXPECT_FALSE(panel.clearPointsButton()->isHidden());
    panel.clearPointsButton()->click();
    EXPECT_FALSE(model->delayEditsModel.editOut().has_value());
    EXPECT_TRUE(panel.clearPointsButton()->isHidden());
}

TEST_F(EditHistoryPanelTest, returnInTheReasonFieldClosesThePanelAndKeepsTheReason) {
    int dismissed = 0;
    EditHistoryPopover panel(*model, [&] { ++dismissed; });
    EXPECT_EQ(panel.reasonField()->placeholderText(), "Reason (optional), then Return");
    EXPECT_EQ(panel.reasonField()->accessibleName(), "Reason for the next removal");
    QTest::keyClicks(panel.reasonField(), "Swearing");
    EXPECT_EQ(model->delayEditsModel.editReason(), "Swearing");
    QTest::keyClick(panel.reasonField(), Qt::Key_Return);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(model->delayEditsModel.editReason(), "Swearing");
    // The model emptying the field after a removal shows in it.
    model->delayEditsModel.editReason.set("");
    EXPECT_TRUE(panel.reasonField()->text().isEmpty());
}

}  // namespace
}  // namespace velmorant
