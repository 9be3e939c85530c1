// The delay drive rows: they follow the model's estimate and the recording state, the button
// sends the settings window to Recording through the store, and a tick that changes nothing
// shown redraws nothing.
#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>

#include "DelayDriveHelps.h"
#include "ViewTestSupport.h"
#include "settings/DefaultsKeyChanges.h"
#include "ui/kit/SettingsRows.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/settingsviews/DelayDriveRows.h"
#include "ui/settingsviews/model/SettingsSection.h"
#include "ui/settingsviews/SettingsView.h"
#include "settings/AppSettings.h"
#include "app/DelayDiskEstimate.h"

namespace velmorant {
namespace {

using test::chooseAnother;
using test::stopFirst;

/// The rows over the whole model, estimating for `delay`.
DelayDriveRows* rowsOver(AppState& model, std::function<double()> delay) {
    // The caller owns the result: the tests keep it in a `unique_ptr` or return it to the settings
    // window as its page. The estimate function holds the model by reference, so the model must
    // outlive the rows.
    return new DelayDriveRows(model.settings(), model, delayModelWatch(model),
                              [&model](double seconds) { return model.delayDiskEstimate(seconds); }, std::move(delay));
}

TEST(DelayDriveRowsTest, RowsFollowTheModelAndTheButtonSendsTheWindowToRecording) {
    test::FakeAppState state;
    AppSettings& s = state->settings();
    // With the delay off, a delay that does not fit is not enough to show the caution. This keeps
    // the two conditions apart: first only the lack of room holds, then both do.
    s.programDelayEnabled.set(false);
    // A fresh model knows no free space: the delay does not fit.
    const std::unique_ptr<DelayDriveRows> owned(rowsOver(*state, [&] { return s.programDelaySeconds(); }));
    DelayDriveRows& rows = *owned;
    EXPECT_EQ(rows.summary()->text().toStdString(), state->delayDiskEstimate(s.programDelaySeconds()).summary);
    // The rows are never put on screen, so `isVisible()` would be false in any case. `isVisibleTo`
    // asks whether the row would show if its parent did.
    EXPECT_FALSE(rows.cautionRow()->isVisibleTo(&rows)) << "the delay is off";

    s.programDelayEnabled.set(true);
    // Stops the test when there is no caution, because the next check reads the estimate's
    // optional warning.
    ASSERT_TRUE(rows.cautionRow()->isVisibleTo(&rows));
    EXPECT_EQ(rows.caution()->text().toStdString(), *state->delayDiskEstimate(s.programDelaySeconds()).warning);
    EXPECT_EQ(rows.button()->toolTip().toStdString(), chooseAnother);
    // Only the capture state changes, so the button's other help comes from the recording and not
    // from a new estimate.
    EngineStatus recording = state->engine();
    recording.captureState = CaptureState::capturing();
    state->engine.set(recording);
    EXPECT_EQ(rows.button()->toolTip().toStdString(), stopFirst);

    // The stored page starts as another one, so the click has a real change to announce.
    state->settings().defaults()->set(SettingsSections::storedKey, "programDelay");
    int announced = 0;
    // Counts the announcements for the key. A settings window that is already open can follow the
    // button only if the write is announced and not merely stored.
    const Connection spy = DefaultsKeyChanges::observe(*state->settings().defaults(), SettingsSections::storedKey,
                                                       [&] { ++announced; });
    rows.button()->click();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(state->settings().defaults()->object(SettingsSections::storedKey), "recording");

    // Room enough: no warning, whatever the setting.
    EngineStatus roomy = state->engine();
    // 2^50 bytes, about 1.1 million GB, on a disk of twice that size. The cast comes before the
    // shift because a 32-bit int cannot be shifted by 50.
    roomy.disk.freeBytes = int64_t(1) << 50;
    roomy.disk.capacityBytes = int64_t(1) << 51;
    state->engine.set(roomy);
    // The delay is still switched on, so the estimate alone hides the row.
    EXPECT_FALSE(rows.cautionRow()->isVisibleTo(&rows));
}

TEST(DelayDriveRowsTest, TheRowsFollowEverySettingTheEstimateReads) {
    test::FakeAppState state;
    AppSettings& s = state->settings();
    s.programDelayEnabled.set(true);
    // A codec and a reserve with known values, so that each change below is a change whatever the
    // defaults are.
    s.codec.set(RecordingCodec::proRes422);
    s.minimumFreeSpaceGB.set(10);
    const std::unique_ptr<DelayDriveRows> rows(rowsOver(*state, [&] { return s.programDelaySeconds(); }));
    // Works the estimate out anew at each call, so it reflects the settings as they stand at that
    // moment.
    auto estimate = [&] { return state->delayDiskEstimate(s.programDelaySeconds()); };
    // Each is changed elsewhere (the recording setup, an opened project) while the page is up.

    const std::string before = rows->summary()->text().toStdString();
    s.codec.set(RecordingCodec::proRes422Proxy);
    // Makes sure the change moved the estimate at all. Otherwise a row that never redraws would
    // pass the next check.
    ASSERT_NE(estimate().summary, before);
    EXPECT_EQ(rows->summary()->text().toStdString(), estimate().summary) << "the codec";

    // Room for the delay with 20 GB to spare: it fits above a 10 GB reserve, not above a 40 GB one.
    EngineStatus roomy = state->engine();
    // Based on the estimate after the codec change, so this has to come after it. With the need
    // plus 20 GB free, a reserve of 10 GB leaves 10 GB over, and one of 40 GB is 20 GB short.
    roomy.disk.freeBytes = estimate().bytesNeeded + int64_t(20'000'000'000);
    roomy.disk.capacityBytes = roomy.disk.freeBytes * 2;
    state->engine.set(roomy);
    ASSERT_FALSE(rows->cautionRow()->isVisibleTo(rows.get()));
    s.minimumFreeSpaceGB.set(40);
    // The warning has to exist before it is read through the optional two checks below.
    ASSERT_TRUE(estimate().warning.has_value());
    EXPECT_TRUE(rows->cautionRow()->isVisibleTo(rows.get())) << "the reserve";
    EXPECT_EQ(rows->caution()->text().toStdString(), *estimate().warning);

    const std::string wide = rows->summary()->text().toStdString();
    // A copy of the present format, so only the picture size differs and not the frame rate.
    CaptureFormat small = s.mockFormat();
    small.width = 1280;
    small.height = 720;
    s.mockFormat.set(small);
    ASSERT_NE(estimate().summary, wide);
    EXPECT_EQ(rows->summary()->text().toStdString(), estimate().summary) << "the format of the test source";
}

TEST(DelayDriveRowsTest, InsideTheWindowTheButtonSwitchesToTheRecordingPage) {
    test::FakeAppState state;
    state->settings().programDelayEnabled.set(true);
    // The page builder is static and so shared by the whole process. It is put back at the end of
    // the test, or later tests would get these rows too.
    SettingsView::setPage(SettingsSection::programDelay, [](AppState& model, const SettingsPageEnvironment&) {
        return rowsOver(model, [&model] { return model.settings().programDelaySeconds(); });
    });
    // Chosen before the window is built, so the window opens on the rows and they can be fetched
    // as its current page.
    SettingsView::select(state->settings(), SettingsSection::programDelay);
    SettingsPageEnvironment environment;
    environment.deckLinkDriver = [] { return DeckLinkDriverInfo{}; };
    SettingsView view(*state, environment);
    // The cast gives null if the window built another kind of page.
    auto* rows = dynamic_cast<DelayDriveRows*>(view.currentPage());
    ASSERT_NE(rows, nullptr);
    // The click makes the window change its page, so the rows are not touched after this and the
    // window is asked instead.
    rows->button()->click();
    EXPECT_EQ(view.shownSection(), SettingsSection::recording);
    EXPECT_EQ(view.windowTitle(), "Recording");
    // Qt carries out `deleteLater` only when the event is delivered, and no event loop runs here.
    // Sending the waiting events now deletes a page let go that way while the model it refers to
    // is still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SettingsView::setPage(SettingsSection::programDelay, nullptr);
}

TEST(DelayDriveRowsTest, ATickThatChangesNothingShownRedrawsNothing) {
    test::FakeAppState state;
    state->settings().programDelayEnabled.set(true);
    const std::unique_ptr<DelayDriveRows> owned(rowsOver(*state, [&] { return state->settings().programDelaySeconds(); }));
    DelayDriveRows& rows = *owned;
    // Counted from after the first drawing; the loop then changes a frame number that the rows do
    // not show.
    const int applied = rows.applied();
    for (int tick = 0; tick < 20; ++tick) {
        EngineStatus status = state->engine();
        status.liveFrame = tick;
        state->engine.set(status);
    }
    EXPECT_EQ(rows.applied(), applied);
}

}  // namespace
}  // namespace velmorant
