// The stage row in the deck: the stored split share, the height it asks for, when Program began
// bypassing the delay, and that clock ticks never lay it out again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QVariantAnimation>

#include "ViewTestSupport.h"
#include "app/AppStateKeyboard.h"
#include "base/MainScheduler.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsStore.h"
#include "ui/deck/DeckResizeHandle.h"
#include "ui/deck/StageView.h"
#include "ui/stage/PreviewMonitor.h"
#include "ui/stage/LiveMonitor.h"
#include "ui/stage/MeterStrip.h"
#include "ui/stage/ProgramMonitor.h"
#include "ui/stage/TakeColumn.h"

namespace velmorant {
namespace {

TEST(StageView, ShowingAStageKeepsTheProgramWatcherThatRunsAndStartsNoneUnderTests) {
    test::FakeAppState model;
    DeckProgramWatcher::stop();
    {
        StageView stage(*model, true);
        stage.show();
        EXPECT_EQ(DeckProgramWatcher::current(), nullptr) << "a test run gets no watcher from a view";
    }
    ManualScheduler scheduler;
    const auto watch = startProgramWatcher(*model, scheduler);
    DeckProgramWatcher* running = DeckProgramWatcher::current();
    ASSERT_NE(running, nullptr);
    {
        StageView stage(*model, true);
        stage.show();
        EXPECT_EQ(DeckProgramWatcher::current(), running);
    }
    // A stage going away leaves the application's watcher running.
    EXPECT_EQ(DeckProgramWatcher::current(), running);
    DeckProgramWatcher::stop();
}

TEST(StageView, StoredShareHandlesAndHeight) {
    test::FakeAppState model;
    StageView stage(*model, true);
    stage.setDeckEnvironment({false, 1200, 10000});
    stage.resize(1200, 400);
    EXPECT_FALSE(stage.shareIsCustom());
    EXPECT_EQ(stage.layout().previewWidth, stage.layout().programWidth);

    model->settings().defaults()->set(StageLayout::previewShareKey, 0.9);
    EXPECT_TRUE(stage.shareIsCustom());
    model->settings().defaults()->set(StageLayout::previewShareKey, "wide");
    EXPECT_TRUE(std::isnan(stage.storedShare()));
    EXPECT_EQ(stage.heightCap(1200), computeStageLayout(1200, 1e300, 0.25, false, 2, false).height);

    stage.leadingHandle()->setCustom(true);
    // A reset writes the automatic share.
    stage.setShare(StageLayout::automaticShare);
    EXPECT_EQ(model->settings().defaults()->object(StageLayout::previewShareKey), nlohmann::json(0.5));
    EXPECT_FALSE(stage.leadingHandle()->isCustom());

    // The deck never gets more height than the monitors can use, nor more than its limit.
    EXPECT_EQ(stage.heightForWidth(1200), std::lround(*stage.heightCap(1200)));
    stage.setDeckEnvironment({false, 1200, 150});
    EXPECT_EQ(stage.heightForWidth(1200), 150);

    // The delay adds the Live monitor.
    model->settings().programDelayEnabled.set(true);
    EXPECT_EQ(stage.fixedWidth(), 226);
    EXPECT_FALSE(stage.live()->isHidden());
}

TEST(StageView, ASplitOrMeterChoiceWrittenElsewhereReLaysTheStageOut) {
    // A workspace writes the split, the meter panel's menu writes "show all": the stage follows.
    test::FakeAppState model;
    StageView stage(*model, true);
    stage.setDeckEnvironment({false, 1200, 10000});
    stage.resize(1200, 2000);
    int heightChanges = 0;
    Connection heard = stage.connectHeightChanged([&] { ++heightChanges; });
    ASSERT_EQ(stage.layout().previewWidth, stage.layout().programWidth);

    model->settings().defaults()->set(StageLayout::previewShareKey, 0.75);
    EXPECT_EQ(stage.layout(), computeStageLayout(1200, 2000, 0.75, false, 2, false));
    EXPECT_TRUE(stage.leadingHandle()->isCustom());
    EXPECT_GE(heightChanges, 1);

    model->settings().meterChannelCount.set(8);
    const StageLayout before = stage.layout();
    model->settings().defaults()->set(StageLayout::metersShowAllKey, true);
    EXPECT_EQ(stage.layout(), computeStageLayout(1200, 2000, 0.75, false, stage.meterChannels(), false));
    EXPECT_NE(stage.layout(), before);
}

TEST(StageView, ANewMeterColumnWidthMovesTheRowOverAQuarterSecondUnlessMotionIsReduced) {
    for (bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        test::ScopedAccessibility accessibility({.reduceMotion = reduceMotion});
        test::FakeAppState model;
        model->settings().meterChannelCount.set(8);
        StageView stage(*model, true);
        stage.setDeckEnvironment({false, 1200, 10000});
        stage.resize(1200, 700);
        stage.show();
        const int channels = stage.meterChannels();
        const QRect metersWere = stage.meters()->geometry(), programWas = stage.program()->geometry();
        model->settings().defaults()->set(StageLayout::metersShowAllKey, true);
        ASSERT_NE(stage.meterChannels(), channels);
        const QRect metersEnd = QRectF(stage.meters()->x(), 0, StageLayout::meterColumnWidth(stage.meterChannels()), 1)
                                    .toRect();
        if (reduceMotion) {
            EXPECT_EQ(stage.metersMotion(), nullptr);
            EXPECT_EQ(stage.meters()->width(), metersEnd.width()) << "at once";
            continue;
        }
        ASSERT_NE(stage.metersMotion(), nullptr);
        EXPECT_EQ(stage.metersMotion()->duration(), 250);
        EXPECT_EQ(stage.meters()->geometry(), metersWere) << "from where it stood";
        EXPECT_EQ(stage.program()->geometry(), programWas);
        stage.metersMotion()->setCurrentTime(125);
        const int midWidth = stage.meters()->width();
        EXPECT_GT(midWidth, std::min(metersWere.width(), metersEnd.width()));
        EXPECT_LT(midWidth, std::max(metersWere.width(), metersEnd.width()));
        stage.metersMotion()->setCurrentTime(250);
        EXPECT_EQ(stage.meters()->width(), metersEnd.width());
        EXPECT_EQ(stage.layout(), computeStageLayout(1200, 700, StageLayout::automaticShare, false,
                                                     stage.meterChannels(), false));
    }
}

TEST(StageView, BypassSinceKeepsTheFirstMomentAndClocksNeverRelayout) {
    test::FakeAppState model;
    Date now{};
    StageView stage(*model, true);
    stage.setClock([&] { return now; });
    model->settings().programDelayEnabled.set(true);
    ProgramDelayStatus delay;
    delay.state = ProgramDelayState::onAir();
    model->programDelay.set(delay);
    ProgramStatus program;
    program.source = ProgramSource::live;
    model->program.set(program);
    EXPECT_EQ(stage.bypassSince(), now);
    const Date first = now;
    now += std::chrono::seconds(5);
    program.transition = TransitionStyle::cut();
    model->program.forceSet(program);
    EXPECT_EQ(stage.bypassSince(), first);
    EXPECT_EQ(stage.takeColumn()->bypassSince(), first);
    program.source = ProgramSource::editedDelay;
    model->program.set(program);
    EXPECT_FALSE(stage.bypassSince());
    program.source = ProgramSource::replay;
    model->program.set(program);
    EXPECT_EQ(stage.bypassSince(), now);
    EXPECT_EQ(stage.program()->bypassSince(), now);

    const int relayouts = stage.relayouts();
    ClocksSnapshot next = model->clocks.snapshot();
    next.replayOffsetFromLiveSeconds = 3;
    next.liveFrame = 10;
    model->clocks.apply(next);
    QApplication::processEvents();
    EXPECT_EQ(stage.relayouts(), relayouts);
}

}  // namespace
}  // namespace velmorant
