// The editing timeline view over the real model and engine coordinator recording the test
// pattern with the delay on air: KILL 10 s, with only a few seconds between Program and live,
// is confirmed by one receipt saying what of the ten seconds had aired, spoken once, and the
// edit history lists the kill first with a Restore that lasts while part of it has not aired.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "DelayEndToEnd.h"
#include "ReplayFixture.h"
#include "delay/ProgramTimeline.h"
#include "ui/timeline/EditHistory.h"
#include "ui/timeline/EditingTimelineView.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

class EditReceiptEndToEndTest : public test::ReplayFixture {};

TEST_F(EditReceiptEndToEndTest, aKillIsConfirmedOnceAndListedWithItsRestore) {
    std::vector<std::string> spoken;
    test::SpokenLines voice(spoken);
    AppSettings& settings = state->settings();
    settings.programDelayEnabled.set(true);
    settings.programStartsWhenBuilt.set(true);
    settings.programDelaySeconds.set(4);
    settings.minimumSafetySeconds.set(1);
    settings.killRequiresConfirmation.set(false);
    const CaptureConfiguration configuration = selectPatternInput(FrameRate{1001, 30000});
    build();
    state->services.forceSet(coordinator);
    coordinator->startCapture(*settings.selectedDeviceID(), configuration);
    ASSERT_TRUE(stepStatusAndDelayUntil([&] {
        return state->engine().seriesID && coordinator->delayEngine() != nullptr &&
               state->programDelay().state == ProgramDelayState::onAir() && state->clocks.programFrame();
    }));

    EditingTimelineView view(*state);
    view.resize(1200, 220);
    view.show();
    QApplication::processEvents();
    EditHistoryPopover history(*state, {});

    state->kill(10);
    ASSERT_TRUE(stepStatusAndDelayUntil([&] { return view.receipts().receipt().has_value(); }));
    const EditReceipt receipt = *view.receipts().receipt();
    EXPECT_EQ(receipt.headline.rfind("Killed ", 0), 0u) << receipt.headline;
    EXPECT_NE(receipt.headline.find(" of 10 s"), std::string::npos) << receipt.headline;
    EXPECT_EQ(receipt.aside, "the rest had aired");
    EXPECT_FALSE(receipt.isRestore);
    const auto kills = std::count_if(spoken.begin(), spoken.end(),
                                     [](const std::string& line) { return line.rfind("Killed ", 0) == 0; });
    EXPECT_EQ(kills, 1);
    // Further status ticks of the same edit make no second receipt.
    for (int i = 0; i < 5; ++i) stepStatusAndDelay();
    executor.drain();
    EXPECT_EQ(view.receipts().receipt()->id, receipt.id);

    // The history lists the kill first, with a Restore while some of it has not aired.
    const std::vector<EditDecision> edits = coordinator->programTimeline()->edits();
    ASSERT_FALSE(edits.empty());
    const EditDecision kill = edits.back();
    EXPECT_EQ(kill.reason, "Kill 10 s");
    ASSERT_FALSE(history.list()->viewState().rows.empty());
    EXPECT_EQ(history.list()->viewState().rows.front().id, kill.id);
    EXPECT_EQ(history.list()->viewState().rows.front().reason, "Kill 10 s");
    EXPECT_NE(history.list()->restoreButton(kill.id), nullptr);
    // Once Program has passed the kill there is nothing left to put back.
    ASSERT_TRUE(stepStatusAndDelayUntil([&] {
        const auto program = state->clocks.programFrame();
        return program && *program >= kill.sourceEnd;
    }));
    executor.drain();
    EXPECT_EQ(history.list()->restoreButton(kill.id), nullptr);
}

}  // namespace
}  // namespace velmorant
