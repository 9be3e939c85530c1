// The diagnostics pane and the alert banner over the real model and engine coordinator recording
// the test pattern at 29.97: the figures follow each status tick while the pane is shown and stay
// frozen while it is not, and an alert the model raises takes the banner, its remedy run from the
// list after the list has closed.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "ReplayFixture.h"
#include "ViewTestSupport.h"
#include "format/AlertTitles.h"
#include "ui/alerts/AlertBanners.h"
#include "ui/alerts/AlertListPopover.h"
#include "ui/alerts/model/AlertWording.h"
#include "ui/alerts/DiagnosticStatCell.h"
#include "ui/alerts/DiagnosticsView.h"
#include "settings/AppSettings.h"
#include "capture/MockCaptureProvider.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

class AlertsDiagnosticsEndToEndTest : public test::ReplayFixture {
protected:
    std::string shown(const DiagnosticsView& view, const char* id) { return view.statCell(id)->stat().value; }
    std::string written() const { return std::to_string(state->diagnostics().writtenFrames); }
    std::string fps() const { return fmt::format("{:.1f}", state->diagnostics().captureFPS); }

    test::ScopedAccessibility accessibility{{.reduceMotion = true}};
};

TEST_F(AlertsDiagnosticsEndToEndTest, FiguresFollowTheTicksWhileShownAndTheModelsAlertTakesTheBanner) {
    const auto pattern = state->mockProvider->patternDevice();
    const CaptureConfiguration configuration = selectPatternInput(FrameRate{1001, 30000});
    build();
    state->services.forceSet(coordinator);
    executor.drain();

    DiagnosticsView view(*state, *state, state->alertsModel, *state);
    coordinator->startCapture(pattern->info().id, configuration);
    ASSERT_TRUE(stepStatusAndDelayUntil([&] {
        return state->diagnostics().writtenFrames > 0 && state->diagnostics().captureFPS > 0;
    }));
    for (int tick = 0; tick < 5; ++tick) {
        stepStatusAndDelay();
        EXPECT_EQ(shown(view, "written"), written()) << tick;
        EXPECT_EQ(shown(view, "fps"), fps()) << tick;
    }

    // Not shown: the figures keep what they showed while the recording goes on.
    view.setActive(false);
    const std::string frozen = shown(view, "written");
    ASSERT_TRUE(stepStatusAndDelayUntil([&] { return written() != frozen; }));
    EXPECT_EQ(shown(view, "written"), frozen);
    view.setActive(true);
    EXPECT_EQ(shown(view, "written"), written());

    // An alert of the model takes the banner; its remedy, run from the list, finds the list closed.
    AlertBanners banners(state->alertsModel, *state, state->delayEditsModel, alertWording(*state));
    state->settings().operatorMode.set(true);
    state->alertsModel.post(OperatorAlert::Severity::critical, AlertTitles::recordingDriveUnavailable, "Drive X is gone.");
    state->alertsModel.post(OperatorAlert::Severity::info, "Something else", "");
    ASSERT_TRUE(banners.shownAlert());
    EXPECT_EQ(banners.titleLabel()->text(), "Recording Drive unavailable");
    EXPECT_EQ(banners.detailLabel()->text(),
              "Reconnect the drive or choose another in Recordings (Ctrl+Alt+3). Drive X is gone.");
    banners.setShowsMore(true);
    AlertListPopover* list = banners.list();
    ASSERT_FALSE(list->entries().empty());
    ASSERT_NE(list->entries()[0].remedy, nullptr);
    bool listOpenWhenRun = true;
    const Connection watch = state->sidebar.connect([&](SidebarItem) { listOpenWhenRun = list->isVisible(); });
    QTest::mouseClick(list->entries()[0].remedy, Qt::LeftButton);
    EXPECT_EQ(state->sidebar(), SidebarItem::recordings);
    EXPECT_FALSE(state->settings().operatorMode());
    EXPECT_FALSE(listOpenWhenRun);
    coordinator->stopCapture();
    executor.drain();
}

}  // namespace
}  // namespace velmorant
