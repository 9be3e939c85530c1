// The delay band as a widget: its elements by the model's state, one value line for the clocks
// and the figure, the compact and Operator Mode forms, the popover and its requests, and clock
// ticks that repaint only the leaves.
#include "ui/delay/BracketBand.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include "DelayTestModel.h"
#include "app/support/FakeServices.h"
#include "control/DeckRequests.h"
#include "settings/AppSettings.h"
#include "ui/delay/BandLeaf.h"
#include "ui/delay/DelayMetricsViews.h"
#include "ui/delay/DelayPopover.h"
#include "ui/delay/DelaySwitch.h"
#include "ui/kit/CapsuleButton.h"
#include "ui/kit/SafetyBadge.h"
#include "ui/delay/ProgramBusRow.h"
#include "ui/kit/model/Fonts.h"
#include "app/AppServices.h"
#include "support/PaintsSettle.h"

namespace velmorant {
namespace {

using test::DelayTestModel;

struct BracketBandTest : testing::Test {
    DelayTestModel m;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    test::ScopedAccessibility accessibility{{.reduceMotion = true}};
    BracketBandTest() {
        m.state.services.forceSet(services);
        m.state.engine.mutate([](EngineStatus& s) {
            s.hasFrames = true;
            s.seriesID = Uuid::random();
        });
    }
    void running() {
        m.setDelay(ProgramDelayState::onAir(), 30);
        ClocksSnapshot clocks = m.state.clocks.snapshot();
        clocks.liveDate = Date{} + std::chrono::hours(400000);
        clocks.programDate = *clocks.liveDate - std::chrono::seconds(30);
        m.state.clocks.apply(clocks);
    }
    static int baselineIn(QWidget* band, BandLeaf* leaf) {
        return leaf->mapTo(band, QPoint(0, leaf->valueBaseline())).y();
    }
};

TEST_F(BracketBandTest, ClocksAndFigureShareOneValueLine) {
    running();
    for (bool compact : {false, true}) {
        BracketBand band(m.state);
        band.setCompact(compact);
        band.resize(1400, band.sizeHint().height());
        band.show();
        SCOPED_TRACE(compact);
        EXPECT_GE(band.height(), compact ? 44 : 52);
        const int line = baselineIn(&band, band.inputClock());
        EXPECT_EQ(line, band.valueLine());
        EXPECT_EQ(baselineIn(&band, band.programClock()), line);
        EXPECT_EQ(baselineIn(&band, band.figure()), line);
        if (band.playheadClock()->isVisibleTo(&band)) EXPECT_EQ(baselineIn(&band, band.playheadClock()), line);
        EXPECT_TRUE(band.rect().contains(band.figure()->geometry()));
        EXPECT_TRUE(band.rect().contains(band.busRow()->geometry()));
        EXPECT_LT(band.inputClock()->geometry().right(), band.figure()->geometry().left());
        EXPECT_LT(band.figure()->geometry().right(), band.programClock()->geometry().left());
        // The detail row and bar go in the compact layout; the playhead too.
        EXPECT_EQ(band.distanceBar()->isVisibleTo(&band), !compact);
        if (compact) EXPECT_FALSE(band.playheadClock()->isVisibleTo(&band));
        EXPECT_EQ(band.figure()->shownText(), "30.0 s");
    }
}

TEST_F(BracketBandTest, ASqueezedClockShrinksToSixTenthsBeforeItIsCut) {
    running();
    BracketBand band(m.state);
    band.resize(1400, band.sizeHint().height());
    band.show();
    BandLeaf* clock = band.inputClock();
    const QFont full = clock->font();
    EXPECT_EQ(clock->paintFont(), full) << "room enough: the clock's own size";
    // A band narrower than it asks for squeezes its sides, and the clock shrinks to fit.
    band.resize(band.sizeHint().width() - 40, band.height());
    ASSERT_LT(clock->width(), clock->sizeHint().width());
    EXPECT_LT(clock->paintFont().pointSizeF(), full.pointSizeF());
    const double text = QFontMetricsF(full).horizontalAdvance(clock->shownText());
    for (double share : {0.8, 0.3}) {
        clock->resize(int(text * share), clock->height());
        const double expected = std::max(0.6, clock->width() / text);
        EXPECT_NEAR(clock->paintFont().pointSizeF(), full.pointSizeF() * expected, 0.01) << share;
    }
    // The figure keeps its size at any width.
    band.figure()->resize(10, band.figure()->height());
    EXPECT_EQ(band.figure()->paintFont(), band.figure()->font());
}

TEST_F(BracketBandTest, EachLabelledStackIsReadAsOneElement) {
    BracketBand band(m.state);
    band.resize(1400, band.sizeHint().height());
    band.show();
    const auto name = [](QWidget* w) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        return face ? face->text(QAccessible::Name).toStdString() : std::string();
    };
    m.state.engine.mutate([](EngineStatus& s) { s.hasFrames = false; });
    EXPECT_EQ(name(band.inputClock()), "Input, none");
    m.state.engine.mutate([](EngineStatus& s) { s.hasFrames = true; });
    running();
    const std::string clock = band.inputClock()->shownText().toStdString();
    EXPECT_EQ(name(band.inputClock()), "Input, " + clock);
    EXPECT_EQ(name(band.playheadClock()).rfind("Playhead, ", 0), 0u) << name(band.playheadClock());
    for (QLabel* caption : {band.inputLabel(), band.playheadLabel()}) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(caption);
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(face->state().invisible) << caption->text().toStdString();
    }
}

TEST_F(BracketBandTest, ElementsFollowTheModel) {
    BracketBand band(m.state);
    band.resize(1400, band.sizeHint().height());
    band.show();
    // Nothing recorded and nothing opened: both dashes under "Input".
    m.state.engine.mutate([](EngineStatus& s) { s.hasFrames = false; });
    EXPECT_EQ(band.inputClock()->shownText(), "\u2014");
    EXPECT_EQ(band.programClock()->shownText(), "\u2014");
    EXPECT_EQ(band.inputLabel()->text(), "Input");
    EXPECT_FALSE(band.playheadClock()->isVisibleTo(&band));
    EXPECT_TRUE(band.delaySwitch()->isVisibleTo(&band));
    EXPECT_EQ(band.figure()->shownText(), "30 s") << "configured";
    EXPECT_EQ(band.detailLabel()->text(), "Starts when recording starts \u00B7 Minimum 15 s");

    m.state.engine.mutate([](EngineStatus& s) { s.hasFrames = true; });
    running();
    EXPECT_TRUE(band.safetyBadge()->isVisibleTo(&band));
    ASSERT_TRUE(band.leaveButton()->isVisibleTo(&band));
    EXPECT_EQ(band.leaveButton()->text(), "Return to Live\u2026");
    EXPECT_TRUE(band.metricsLine()->isVisibleTo(&band));
    EXPECT_EQ(band.programClock()->line().colour, Theme::primary(colorSchemeOf(&band)));
    band.leaveButton()->click();
    EXPECT_TRUE(m.state.delayEditsModel.isReturnToLiveSheetPresented());

    m.state.delayEditsModel.returnToLiveProgress.set(ReturnToLiveState{ReturnToLiveState::CatchUp{5}});
    EXPECT_EQ(band.leaveButton()->text(), "Stay Delayed");

    m.state.delayEditsModel.returnToLiveProgress.set(std::nullopt);
    m.state.delayEditsModel.isEmergencyActive.set(true);
    EXPECT_EQ(band.programClock()->line().colour, Theme::inkColor(Theme::Role::onAir, colorSchemeOf(&band)));
    EXPECT_NE(band.detailLabel()->text().indexOf("Emergency Cut"), -1);
    EXPECT_FALSE(band.metricsLine()->isVisibleTo(&band));

    m.settings().operatorMode.set(true);
    EXPECT_FALSE(band.detailLabel()->isVisibleTo(&band));
    EXPECT_FALSE(band.distanceBar()->isVisibleTo(&band));

    m.state.delayEditsModel.isEmergencyActive.set(false);
    m.setDelay(ProgramDelayState::hold(HoldReason::waitingForFrames), 0);
    m.state.programDelay.mutate([](ProgramDelayStatus& s) { s.awaitingGo = true, s.readyForGo = true; });
    ASSERT_TRUE(band.goToProgramButton()->isVisibleTo(&band));
    EXPECT_FALSE(band.buildingLabel()->isVisibleTo(&band));
    EXPECT_FALSE(band.leaveButton()->isVisibleTo(&band));
}

TEST_F(BracketBandTest, TheCentreButtonsTakeTheirControlSizesAndGoToProgramIsProminent) {
    QSize regularGo;
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        running();
        BracketBand band(m.state);
        band.setCompact(compact);
        band.resize(1400, band.sizeHint().height());
        band.show();
        // Set Delay… is always small; Return to Live… only in the compact deck.
        ASSERT_TRUE(band.leaveButton()->isVisibleTo(&band));
        const double regular = band.font().pointSizeF();
        EXPECT_LT(band.setDelayButton()->font().pointSizeF(), regular);
        EXPECT_EQ(band.leaveButton()->font().pointSizeF() < regular, compact);

        // Go To Program: prominent, with its play symbol, small in the compact deck.
        m.setDelay(ProgramDelayState::hold(HoldReason::waitingForFrames), 0);
        m.state.programDelay.mutate([](ProgramDelayStatus& s) { s.awaitingGo = true, s.readyForGo = true; });
        CapsuleButton* go = band.goToProgramButton();
        ASSERT_TRUE(go->isVisibleTo(&band));
        EXPECT_TRUE(go->isProminent());
        EXPECT_EQ(go->symbol(), "play.fill");
        EXPECT_EQ(go->text(), "Go To Program");
        EXPECT_EQ(go->controlSize(), compact ? ControlSize::small : ControlSize::regular);
        EXPECT_TRUE(band.rect().contains(go->geometry()));
        if (!compact) {
            regularGo = go->sizeHint();
            continue;
        }
        EXPECT_LT(go->sizeHint().height(), regularGo.height());
        EXPECT_LT(go->sizeHint().width(), regularGo.width());
    }
}

TEST_F(BracketBandTest, TheStateElementFadesWithMotionAndChangesAtOnceWithReduceMotion) {
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce);
        accessibility.set({.reduceMotion = reduce});
        running();
        BracketBand band(m.state);
        band.resize(1400, band.sizeHint().height());
        band.show();
        ASSERT_TRUE(band.safetyBadge()->isVisibleTo(&band));
        // Building: the badge gives way to the Building label.
        m.setDelay(ProgramDelayState::hold(HoldReason::waitingForFrames), 0);
        EXPECT_TRUE(band.buildingLabel()->isVisibleTo(&band));
        auto* fade = band.safetyBadge()->findChild<QVariantAnimation*>();
        ASSERT_NE(fade, nullptr);
        if (reduce) {
            EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
            EXPECT_FALSE(band.safetyBadge()->isVisibleTo(&band));
            continue;
        }
        EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
        EXPECT_EQ(fade->duration(), 200);
        EXPECT_TRUE(band.safetyBadge()->isVisibleTo(&band)) << "still fading out";
        fade->setCurrentTime(fade->duration());
        EXPECT_FALSE(band.safetyBadge()->isVisibleTo(&band));
        EXPECT_EQ(band.safetyBadge()->graphicsEffect(), nullptr);
        auto* building = band.buildingLabel()->findChild<QVariantAnimation*>();
        ASSERT_NE(building, nullptr);
        building->setCurrentTime(building->duration());
        EXPECT_EQ(building->endValue().toDouble(), 1.0);
        EXPECT_TRUE(band.buildingLabel()->isVisibleTo(&band));
    }
}

TEST_F(BracketBandTest, TheFigureHintsAtSetDelayAndTheCaptionsStayOutOfAccessibility) {
    running();
    m.state.programDelay.mutate([](ProgramDelayStatus& s) { s.safety = SafetyLevel::warning; });
    BracketBand band(m.state);
    band.resize(1400, band.sizeHint().height());
    band.show();
    QAccessibleInterface* figure = QAccessible::queryAccessibleInterface(band.figure());
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->text(QAccessible::Description), "Opens Set Delay");
    EXPECT_EQ(figure->text(QAccessible::Value), "Delay Low");
    QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(band.figureLabel());
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->state().invisible);
}

TEST_F(BracketBandTest, PopoverRequestsForceProgramUntilClosed) {
    m.state.sidebar.set(SidebarItem::replay);
    running();
    BracketBand band(m.state);
    band.resize(1400, band.sizeHint().height());
    band.show();
    DelayPopoverRequest::post(true);
    ASSERT_TRUE(band.isDelayPopoverPresented());
    EXPECT_TRUE(band.popoverForcesProgram());
    ASSERT_NE(band.popover(), nullptr);
    EXPECT_TRUE(band.popover()->showsProgram());
    // A request while open keeps it open with the new flag.
    DelayPopoverRequest::post(false);
    EXPECT_TRUE(band.isDelayPopoverPresented());
    EXPECT_FALSE(band.popover()->showsProgram());
    DelayPopoverRequest::post(true);
    EXPECT_TRUE(band.popover()->showsProgram());
    // Closed: the next figure click opens it on the replay delay again.
    band.popover()->window()->close();
    EXPECT_FALSE(band.isDelayPopoverPresented());
    EXPECT_FALSE(band.popoverForcesProgram());
    QTest::mouseClick(band.figure(), Qt::LeftButton);
    ASSERT_TRUE(band.isDelayPopoverPresented());
    EXPECT_FALSE(band.popover()->showsProgram());
    band.togglePopover();
    EXPECT_FALSE(band.isDelayPopoverPresented());
}

TEST_F(BracketBandTest, ClockTicksRepaintOnlyTheLeavesAndMetrics) {
    running();
    m.state.programDelay.mutate([](ProgramDelayStatus& s) { s.safety = SafetyLevel::safe; });
    BracketBand band(m.state);
    band.resize(1400, band.sizeHint().height());
    band.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&band));
    ASSERT_TRUE(test::paintsSettle(band));
    const int bandLayouts = band.layouts();
    const int bandPaints = band.paints(), rowPaints = band.busRow()->paints();
    std::vector<int> chipPaints;
    for (BusButton* chip : band.busRow()->chips()) chipPaints.push_back(chip->paints());
    const int input = band.inputClock()->paints(), program = band.programClock()->paints(),
              figure = band.figure()->paints();
    // Twenty ticks at 20 Hz: every position moves, the delay drifts by a frame now and then.
    for (int tick = 1; tick <= 20; ++tick) {
        ClocksSnapshot clocks = m.state.clocks.snapshot();
        *clocks.liveDate += std::chrono::milliseconds(50);
        *clocks.programDate += std::chrono::milliseconds(50);
        *clocks.liveFrame += 1;
        *clocks.programLiveFrame += 1;
        *clocks.programFrame += 1;
        if (tick % 5 == 0) clocks.delayFrames += 3;
        const int before = band.paints(), layouts = band.layouts();
        m.state.clocks.apply(clocks);
        QCoreApplication::processEvents();
        EXPECT_EQ(band.paints(), before) << "tick " << tick << ", layouts " << band.layouts() - layouts;
    }
    QTest::qWait(20);
    EXPECT_EQ(band.paints(), bandPaints);
    EXPECT_EQ(band.layouts(), bandLayouts);
    EXPECT_EQ(band.busRow()->paints(), rowPaints);
    const auto chips = band.busRow()->chips();
    for (size_t i = 0; i < chips.size(); ++i) EXPECT_EQ(chips[i]->paints(), chipPaints[i]) << i;
    EXPECT_GT(band.inputClock()->paints(), input);
    EXPECT_GT(band.programClock()->paints(), program);
    EXPECT_GT(band.figure()->paints(), figure);
}

}  // namespace
}  // namespace velmorant
