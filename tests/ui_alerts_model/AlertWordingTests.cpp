// The alert rows' wording over the parts it is given: the detail follows the live emergency facts,
// and each remedy reaches the part it acts on when it runs (the actions, the settings and the
// sidebar, the device manager), not the model it was made beside.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ModelTestSupport.h"
#include "app/AppState.h"
#include "capture/CaptureDeviceManager.h"
#include "control/RecordingActions.h"
#include "format/AlertTitles.h"
#include "settings/AppSettings.h"
#include "ui/alerts/model/AlertWording.h"

namespace velmorant {
namespace {

OperatorAlert alert(const char* title, const char* detail = "") {
    return OperatorAlert::make(OperatorAlert::Severity::warning, title, detail);
}

// Members are built in the order they are declared, so calls must stay above actions, which is
// constructed with it and records into it. devices starts out null; a test creates the manager
// when it needs one.
class AlertWordingTest : public ::testing::Test {
protected:
    AlertWordingSources sources() {
        // devices is handed over as the owning pointer itself, which cannot be copied, so the
        // sources refer to the fixture's member and notice when a manager is created or destroyed
        // later. They must not outlive the fixture.
        return {*model, model->delayEditsModel, actions, model->settings(), *model, devices};
    }

    test::FakeAppState model;
    std::vector<std::string> calls;
    test::RecordingActions actions{calls};
    std::unique_ptr<CaptureDeviceManager> devices;
};

TEST_F(AlertWordingTest, TheEmergencyDetailFollowsTheEmergencyAsItIsNow) {
    // Made once, before the emergency flag is touched; the checks below go through this same
    // object, so a detail fixed at this moment would fail one of them.
    const AlertWording wording = alertWording(sources());
    const OperatorAlert cut = alert(AlertTitles::emergencyCut, "Program held.");

    // Without an active emergency the cut's detail is simply the alert's own display text.
    model->delayEditsModel.isEmergencyActive.set(false);
    EXPECT_EQ(wording.detail(cut), AlertText::displayDetail(cut));

    const auto note = model->emergencyViewerNote();
    ASSERT_TRUE(note) << "Input on Program: viewers still see it";
    model->delayEditsModel.isEmergencyActive.set(true);
    EXPECT_EQ(wording.detail(cut), *note) << "read when asked, not when made";
    EXPECT_EQ(wording.detail(cut), AlertText::detail(cut, *model)) << "the same wording as over the whole model";
}

TEST_F(AlertWordingTest, EachRemedyActsOnThePartItReaches) {
    const AlertWording wording = alertWording(sources());
    // calls lists what the recording actions should log, and opens names the sidebar item the
    // remedy should select; without one the sidebar stays on the dashboard.
    struct Case {
        const char* title;
        std::string button;
        std::vector<std::string> calls;
        std::optional<SidebarItem> opens;
    };
    // Both titles share the prefix, and the ending decides the remedy: a lost connection offers Go
    // Live, an encoder problem offers Diagnostics. The cases keep c_str() pointers into these
    // strings, so the strings must live as long as the table.
    const std::string stopped = std::string(AlertTitles::streamStoppedPrefix) + " connection lost";
    const std::string encoder = std::string(AlertTitles::streamStoppedPrefix) + " encoder problem";
    const std::vector<Case> cases{
        {AlertTitles::startRecordingBeforeLive, "Start Recording", {"startCapture"}, std::nullopt},
        {stopped.c_str(), "Go Live\u2026", {"goLiveRequested"}, std::nullopt},
        {AlertTitles::setUpStreamFirst, "Stream Settings\u2026", {}, SidebarItem::stream},
        {AlertTitles::recordingDriveUnavailable, "Recordings\u2026", {}, SidebarItem::recordings},
        {encoder.c_str(), "Diagnostics\u2026", {}, SidebarItem::diagnostics},
    };
    for (const Case& c : cases) {
        // Each remedy changes some of this state, so it is put back for every case. Otherwise the
        // sidebar left on stream by one case, or Operator Mode already off, would distort the
        // next.
        calls.clear();
        model->sidebar.set(SidebarItem::dashboard);
        model->settings().operatorMode.set(true);
        const auto action = wording.action(alert(c.title));
        ASSERT_TRUE(action) << c.title;
        EXPECT_EQ(action->title, c.button) << c.title;
        // Asking for the action only builds it; the effects belong to run() alone.
        EXPECT_TRUE(calls.empty()) << c.title << ": nothing runs before the button is pressed";
        action->run();
        EXPECT_EQ(calls, c.calls) << c.title;
        EXPECT_EQ(model->sidebar(), c.opens.value_or(SidebarItem::dashboard)) << c.title;
        // A case with an item to open expects Operator Mode off afterwards; the two recorded
        // actions expect it still on.
        EXPECT_EQ(model->settings().operatorMode(), !c.opens.has_value())
            << c.title << ": only an inspector remedy leaves Operator Mode";
    }
    EXPECT_FALSE(wording.action(alert("PROGRAM DELAY LOW"))) << "no remedy";
}

TEST_F(AlertWordingTest, LookAgainRefreshesTheDeviceManagerThereWhenItRuns) {
    // The wording and the remedy are both made while devices is null, so the remedy has to look
    // the manager up at each run.
    const AlertWording wording = alertWording(sources());
    const auto action = wording.action(alert(AlertTitles::inputDisconnected));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->title, "Look Again");
    action->run();  // no device manager yet: nothing to ask

    // A fixed time 40 years of 365 days after the clock's epoch, which the manager's injected
    // clock returns on every call, so a refresh can be recognised by an exact comparison.
    const Date refreshedAt = Date{} + std::chrono::hours(24 * 365 * 40);
    devices = std::make_unique<CaptureDeviceManager>(CaptureDeviceManager::Providers{}, test::mainExecutor(),
                                                     [refreshedAt] { return refreshedAt; });
    // If the new manager already carried this time, the check after run() would pass without any
    // refresh.
    ASSERT_NE(devices->lastRefresh(), refreshedAt);
    action->run();
    EXPECT_EQ(devices->lastRefresh(), refreshedAt) << "the manager made after the remedy is the one asked";
    EXPECT_TRUE(calls.empty());

    // The same action now meets a null pointer again; had it kept the manager from the previous
    // run, it would call a destroyed object.
    devices.reset();
    action->run();  // gone again: nothing to ask
}

}  // namespace
}  // namespace velmorant
