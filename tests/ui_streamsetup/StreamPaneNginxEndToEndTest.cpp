// The Stream pane over the real coordinator and nginx's RTMP module on 127.0.0.1: a Custom RTMP
// preset made through the form, its key typed with Return, the connection test, going live with
// the health rows filling, and nginx going away under the stream.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "CoordinatorFixture.h"
#include "ViewTestSupport.h"
#include "app/AppState.h"
#include "capture/MockCaptureProvider.h"
#include "settings/AppSettings.h"
#include "support/StreamingPeers.h"
#include "ui/streamsetup/model/StreamFormModel.h"
#include "ui/streamsetup/StreamSetupForm.h"
#include "ui/streamsetup/StreamStatusViews.h"
#include "recordingservice/RecordingService.h"

namespace velmorant {
namespace {

// Typed into the key field and later compared with what the credential store returns, so one
// constant serves both ends.
constexpr const char* streamKey = "pane-secret-7d41";

class StreamPaneNginxEndToEndTest : public test::CoordinatorFixture {
protected:
    // These settings are written before the test body calls build(), so the coordinator is made
    // with a small picture and the mock pattern device already chosen.
    StreamPaneNginxEndToEndTest() {
        CaptureConfiguration configuration = state->settings().captureConfiguration();
        configuration.format.width = 640;
        configuration.format.height = 360;
        // The pair gives the length of a frame: 1001/30000 of a second, which is 29.97 frames a
        // second.
        configuration.format.frameRate = FrameRate(1001, 30000);
        configuration.format.scanMode = ScanMode::progressive;
        state->settings().captureConfiguration.set(configuration);
        state->settings().selectedDeviceID.set(state->mockProvider->patternDevice()->info().id);
        state->settings().monitorInputsWhenIdle.set(true);
        // Comes after the settings above, because it carries them over to the engine's input.
        state->syncEngineInputFromSettings();
    }
    /// Main-thread work of the engines and of Qt (the pane's secret reads come back through it).
    bool settle(const std::function<bool()>& done, double seconds) {
        // The pumping sits inside the condition, so each check first delivers Qt's events and
        // publishes a fresh status, then asks done(). Waiting on the coordinator alone would leave
        // the form's labels unchanged.
        return drainUntil(
            [&] {
                QApplication::processEvents();
                coordinator->publishStatus();
                return done();
            },
            seconds);
    }
};

TEST_F(StreamPaneNginxEndToEndTest, APresetMadeInThePaneTestsGoesLiveAndReconnects) {
    REQUIRE_PEER(test::NginxRTMPServer::missing());
    // Held by pointer so that the test can destroy the server in the middle of the stream.
    auto server = std::make_unique<test::NginxRTMPServer>(folder.path() / "nginx", std::nullopt);
    ASSERT_TRUE(server->running()) << server->errorLog();
    build();
    coordinator->restartMonitor();
    // The idle session must be running before the form is tied to this coordinator and the stream
    // is started.
    ASSERT_TRUE(drainUntil([&] { return coordinator->recording().idleSessionRunning(); }));
    state->services.forceSet(coordinator);
    // The presets the application loads at start: the built-in ones on a first run.
    state->streamPresets.set(StreamPreset::builtIn());

    StreamSetupForm form(*state);
    form.resize(460, 900);
    form.show();
    // The draft appears only after work that comes back through the event loop; the edits below
    // need one to write to.
    ASSERT_TRUE(settle([&] { return form.model().draft().has_value(); }, 5));

    // A Custom RTMP preset for this nginx, made through the form.
    form.duplicateButton()->click();
    const int custom = form.servicePicker()->findData(int(StreamDestinationKind::customRTMP));
    form.servicePicker()->setCurrentIndex(custom);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the signal
    // is sent by hand.
    Q_EMIT form.servicePicker()->activated(custom);
    form.nameField()->clear();
    QTest::keyClicks(form.nameField(), "Local nginx");
    form.serverField()->clear();
    QTest::keyClicks(form.serverField(), QString::fromStdString(fmt::format("rtmp://127.0.0.1:{}/live", server->rtmpPort())));
    const int small = form.resolutionPicker()->findText("720p");
    form.resolutionPicker()->setCurrentIndex(small);
    Q_EMIT form.resolutionPicker()->activated(small);
    // The slider moves in half megabits, so 2 asks for 1 Mbps.
    form.bitrateSlider()->setValue(2);
    // Clicked only when ticked, since a click on an unticked box would turn hardware encoding on.
    if (form.hardwareToggle()->isChecked()) form.hardwareToggle()->click();
    ASSERT_TRUE(form.saveButton()->isEnabled()) << form.saveButton()->toolTip().toStdString();
    form.saveButton()->click();
    ASSERT_EQ(state->selectedPreset()->name, "Local nginx");
    // Read after the save, from the preset as stored: this is the account the key must land under.
    const std::string account = state->selectedPreset()->credentialID;

    form.keyField()->setFocus();
    QTest::keyClicks(form.keyField(), streamKey);
    QTest::keyClick(form.keyField(), Qt::Key_Return);
    // No settling in between: Return has to store the key before the key event returns.
    ASSERT_EQ(credentials->secret(account).secret(), streamKey);

    ASSERT_TRUE(form.testButton()->isEnabled());
    form.testButton()->click();
    ASSERT_TRUE(settle([&] { return !state->streamsModel.isTestingStream(); }, 20));
    EXPECT_EQ(form.lastTestText()->text(), "Connected and authorized.");
    EXPECT_EQ(form.lastTestSymbol(), "checkmark.circle.fill");

    state->confirmGoLive(false);
    ASSERT_TRUE(settle(
        [&] {
            // The row may not exist yet, so the pointer is tested before its text. A reading that
            // starts with 0.00 does not count, which makes the wait last until data really flows.
            QLabel* bitrate = form.healthRows()->value("Bitrate");
            return form.headerWord()->text().startsWith("Live ") && bitrate && !bitrate->text().startsWith("0.00");
        },
        20))
        << state->stream().state.label();
    // The clock runs.
    const QString first = form.headerWord()->text();
    // The header holds the elapsed time beside the word, so a changed text shows the clock moving.
    EXPECT_TRUE(settle([&] { return form.headerWord()->text() != first; }, 10)) << first.toStdString();

    // Destroying the object takes the server away while the stream is still live.
    server.reset();
    EXPECT_TRUE(settle([&] { return form.headerWord()->text() == "Reconnecting…"; }, 20))
        << form.headerWord()->text().toStdString();
    // The stream is still trying to reconnect here, so it is ended before the fixture is torn
    // down.
    coordinator->endStream();
}

}  // namespace
}  // namespace velmorant
