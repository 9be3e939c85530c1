// The edit history panel over a test model: the Restore button only for removals whose unaired
// part is still removed, the count and removed total from the published delay status, Clear
// Points and the reason field.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "AppearanceSteps.h"
#include "EditHistoryDecisions.h"
#include "TimelineTestModel.h"
#include "app/support/FakeServices.h"
#include "delay/ProgramTimeline.h"
#include "ui/kit/model/Theme.h"
#include "ui/timeline/EditHistory.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using test::decision;
using test::rate25;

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

TEST_F(EditHistoryPanelTest, inksFollowTheAppearanceThePopupTakesAsItShows) {
    model->services.set(services);
    timeline->apply(decision(EditAction::remove(), 100, 200, "Crowd"));
    publish();
    EditHistoryPopover panel(*model, {});
    const auto symbolInk = [](const QToolButton* button) { return test::symbolInk(button->icon().pixmap(32, 32)); };
    for (const test::AppearanceStep& a : test::appearanceSteps) {
        SCOPED_TRACE(a.name);
        panel.setPalette(a.palette());
        QCoreApplication::processEvents();
        const auto ink = [](const QWidget* widget) { return widget->palette().color(QPalette::WindowText); };
        EXPECT_EQ(ink(panel.countLabel()), Theme::secondary(a.scheme));
        EXPECT_EQ(ink(panel.list()->findChild<QLabel*>("removedTotal")), Theme::secondary(a.scheme));
        EXPECT_EQ(symbolInk(panel.undoButton()), Theme::primary(a.scheme).rgb());
        EXPECT_EQ(symbolInk(panel.redoButton()), Theme::primary(a.scheme).rgb());
    }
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
