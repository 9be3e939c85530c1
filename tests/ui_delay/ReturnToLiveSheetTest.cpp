// The return-to-live sheet, read without a nested event loop: its defaults, the lines that follow
// how far behind viewers are, which choices it offers, what its buttons call, and both faces'
// ways out.
#include "ui/delay/ReturnToLiveSheet.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "DelayTestModel.h"
#include "ViewTestSupport.h"
#include "app/AppServices.h"
#include "app/support/FakeServices.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/BandModelWatch.h"
#include "ui/kit/SegmentedControl.h"

namespace velmorant {
namespace {

using test::DelayTestModel;

// Drives a ReturnToLiveSheet from a test model and reads its widgets back, with fake services
// recording the calls its buttons make. The fixture installs those services before a sheet can be
// opened, so a click ends as a recorded string. Tests change the model while the sheet is open and
// expect its texts and buttons to follow. Recorded calls are cleared before an action whose calls
// are compared whole or expected to be absent. A sheet is a local of the test body, so it is
// destroyed before the model and window it was given.
struct ReturnToLiveSheetTest : testing::Test {
    DelayTestModel m;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    QWidget window;
    ReturnToLiveSheetTest() {
        m.state.services.forceSet(services);
        window.resize(800, 600);
        window.show();
    }
    // Sets the presented flag first, because the tests later check that closing clears it, and a
    // flag that was never set would pass unnoticed. The unique_ptr owns the sheet although the
    // window is its parent: a QObject deleted early leaves its parent's child list, so it is not
    // deleted twice.
    std::unique_ptr<ReturnToLiveSheet> open() {
        m.state.delayEditsModel.isReturnToLiveSheetPresented.set(true);
        auto sheet = std::make_unique<ReturnToLiveSheet>(m.state, m.state, m.state, m.state.delayEditsModel, m.state.clocks,
                                                         m.settings(), bandModelWatch(m.state), &window);
        sheet->open();
        return sheet;
    }
};

TEST_F(ReturnToLiveSheetTest, ANewSheetStartsAt105PercentWithAFadeAndCatchesUpAtTheChosenSpeed) {
    m.setDelay(ProgramDelayState::onAir(), 30);
    auto sheet = open();
    // The QWidget:: qualifier is needed because the sheet's own width member hides the inherited
    // function of that name.
    EXPECT_EQ(sheet->QWidget::width(), ReturnToLiveSheet::width);
    EXPECT_EQ(sheet->speed(), 5);
    EXPECT_EQ(sheet->speedPicker()->currentText(), "105 %");
    ASSERT_EQ(sheet->speedPicker()->count(), 3);
    EXPECT_EQ(sheet->speedPicker()->itemText(2), "110 %");
    EXPECT_EQ(sheet->nowTransition(), TransitionStyle::fade(0.5));
    EXPECT_EQ(sheet->transitionPicker()->currentIndex(), 1);
    EXPECT_EQ(sheet->behindLine()->text(), "Viewers are 30.0 s behind Live.");
    // At 105 % the sheet gains 0.05 s each second. From 30 s behind down to half a second is 29.5
    // s, and 29.5 / 0.05 = 590 s, which is 9:50.
    EXPECT_EQ(sheet->estimate()->text(), "About 9:50 at 105 %, sooner with pauses.");
    EXPECT_TRUE(sheet->catchUpButton()->isEnabled());
    EXPECT_EQ(sheet->catchUpButton()->toolTip(), "Catch Up. Starts now; Stay Delayed stops it.");
    // The prominent bordered style: filled with the accent.
    EXPECT_TRUE(test::near(test::buttonFace(*sheet->catchUpButton()),
                           sheet->catchUpButton()->palette().color(QPalette::Highlight), 12));

    sheet->speedPicker()->setCurrentIndex(1);
    // The same 29.5 s at 8 % faster takes 368.75 s, rounded up to 369 s.
    EXPECT_EQ(sheet->estimate()->text().toStdString(),
              "About " + UIFormat::duration(std::ceil(29.5 / 0.08)) + " at 108 %, sooner with pauses.");
    services->clearCalls();
    QTest::mouseClick(sheet->catchUpButton(), Qt::LeftButton);
    // Comparing the whole list proves a single call that carries the picked 8, not the default 5.
    EXPECT_EQ(services->calls(), std::vector<std::string>{"startReturnToLive(8)"});
    EXPECT_FALSE(m.state.delayEditsModel.isReturnToLiveSheetPresented());
}

TEST_F(ReturnToLiveSheetTest, ChoicesOfferedByTheModel) {
    // Nothing running: Catch Up is off with its other help, Go Live Now stays on while the setting is.
    auto sheet = open();
    EXPECT_EQ(sheet->behindLine()->text(), "Program is Live.");
    EXPECT_FALSE(sheet->catchUpButton()->isEnabled());
    EXPECT_EQ(sheet->catchUpButton()->toolTip(), "Catch Up works while the delay plays on Program.");
    EXPECT_FALSE(sheet->afterBreakButton()->isEnabled());
    EXPECT_TRUE(sheet->goLiveNowButton()->isEnabled());

    // Catching up means playing faster, so a held delay cannot do it, while waiting for a break is
    // still possible.
    m.setDelay(ProgramDelayState::hold(HoldReason::operatorPause), 20);
    EXPECT_FALSE(sheet->catchUpButton()->isEnabled()) << "held";
    EXPECT_TRUE(sheet->afterBreakButton()->isEnabled());
    m.setDelay(ProgramDelayState::onAir(), 20);
    EXPECT_TRUE(sheet->catchUpButton()->isEnabled());
    // The delay state is still on air with 20 s, so the source alone turns Catch Up off here.
    m.setSource(ProgramSource::live);
    EXPECT_FALSE(sheet->catchUpButton()->isEnabled()) << "Program on the input";
    m.settings().programDelayEnabled.set(false);
    EXPECT_FALSE(sheet->goLiveNowButton()->isEnabled());
    // The 20 s on-air state is still set, so this line does not follow the delay length alone.
    EXPECT_EQ(sheet->behindLine()->text(), "Program is Live.");
}

TEST_F(ReturnToLiveSheetTest, EscapeClosesBothFacesWithoutCalls) {
    m.setDelay(ProgramDelayState::onAir(), 30);
    for (bool runningReturn : {false, true}) {
        SCOPED_TRACE(runningReturn);
        // Progress is set before the sheet is built, so each pass opens directly on the face it
        // tests. The explicit std::optional gives both arms of the conditional a common type with
        // std::nullopt.
        m.state.delayEditsModel.returnToLiveProgress.set(
            runningReturn ? std::optional(ReturnToLiveState{ReturnToLiveState::CatchUp{8}}) : std::nullopt);
        auto sheet = open();
        EXPECT_EQ(sheet->showsRunning(), runningReturn);
        services->clearCalls();
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        EXPECT_FALSE(sheet->isVisible());
        // On the running face this matters most: Escape must leave the return going, so not even a
        // cancel may be recorded.
        EXPECT_TRUE(services->calls().empty());
        EXPECT_FALSE(m.state.delayEditsModel.isReturnToLiveSheetPresented());
    }
}

TEST_F(ReturnToLiveSheetTest, TheRunningFaceFollowsTheReturnAndStopsIt) {
    m.setDelay(ProgramDelayState::onAir(), 30);
    m.state.delayEditsModel.returnToLiveProgress.set(ReturnToLiveState{ReturnToLiveState::CatchUp{8}});
    auto sheet = open();
    ASSERT_TRUE(sheet->showsRunning());
    EXPECT_EQ(sheet->runningText()->text(), "Catching up at 108 %: Program plays a little faster and pauses shorten.");
    ReturnToLiveState finishing{ReturnToLiveState::CatchUp{8}};
    // The catch-up speed stays at 8; the finishing flag alone switches the sentence.
    finishing.finishing = true;
    m.state.delayEditsModel.returnToLiveProgress.set(finishing);
    EXPECT_EQ(sheet->runningText()->text(),
              "Program is half a second behind Live and switches to the input at the next pause.");

    // Close only clears the flag; the return goes on.
    services->clearCalls();
    sheet->closeButton()->click();
    EXPECT_FALSE(m.state.delayEditsModel.isReturnToLiveSheetPresented());
    EXPECT_TRUE(services->calls().empty());

    // Close has cleared the flag, so open() is called again to set it. The new sheet is built
    // before the assignment destroys the old one.
    sheet = open();
    sheet->stopButton()->click();
    EXPECT_EQ(services->count("cancelReturnToLive"), 1u);
    EXPECT_FALSE(m.state.delayEditsModel.isReturnToLiveSheetPresented());

    // The return over while the sheet is open: the choices again.
    m.state.delayEditsModel.returnToLiveProgress.set(std::nullopt);
    // The stopped sheet object still exists and still follows the model, so clearing the progress
    // turns it back to the choices without a new sheet.
    EXPECT_FALSE(sheet->showsRunning());
}

}  // namespace
}  // namespace velmorant
