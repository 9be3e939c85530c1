// The toolbar over the real model and engines, with the test pattern as input 1 at 29.97: the
// record button records and stops, the pill waits and then runs, and the stream cluster goes
// live on nginx's RTMP module on 127.0.0.1 and ends the stream. The test answers the go-live
// sheet and the questions with the model's confirm operations, as the window's sheets do.
#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "CoordinatorFixture.h"
#include "TestPatternInput.h"
#include "ViewTestSupport.h"
#include "capture/MockCaptureDevice.h"
#include "recording/EngineStatus.h"
#include "support/StreamingPeers.h"
#include "ui/frame/MainToolbar.h"
#include "ui/frame/RecordControls.h"
#include "ui/frame/RecordingElapsedPill.h"
#include "ui/frame/StreamControls.h"
#include "ui/kit/CapsuleButton.h"
#include "ui/kit/ElidingLabel.h"

namespace velmorant {
namespace {

using Kind = StreamState::Kind;

class ToolbarEndToEndTest : public test::CoordinatorFixture {
protected:
    ToolbarEndToEndTest() {
        test::useTestPatternInput(*state);
        AppSettings& settings = state->settings();
        // Ending the stream leaves the recording to the Stop button.
        settings.stopRecordingAfterStream.set(false);
        state->syncEngineInputFromSettings();
    }

    /// Status ticks with the main thread's work until `done` holds.
    bool tickUntil(const std::function<bool()>& done, double seconds = 20) {
        return drainUntil(
            [&] {
                coordinator->publishStatus();
                QApplication::processEvents();
                return done();
            },
            seconds);
    }
};

TEST_F(ToolbarEndToEndTest, RecordsGoesLiveOnNginxEndsTheStreamAndStops) {
    REQUIRE_PEER(test::NginxRTMPServer::missing());
    test::NginxRTMPServer server(folder.path() / "nginx", std::nullopt);
    ASSERT_TRUE(server.running()) << server.errorLog();

    build();
    state->services.forceSet(coordinator);
    StreamPreset preset;
    preset.name = "Local";
    preset.destination = StreamDestinationKind::customRTMP;
    preset.serverURL = fmt::format("rtmp://127.0.0.1:{}/live", server.rtmpPort());
    preset.credentialID = "toolbar-e2e";
    preset.width = 320;
    preset.height = 180;
    preset.frameRate = FrameRate{1001, 30000};
    preset.videoBitrate = 500'000;
    preset.hardwareEncoding = false;
    credentials->store("toolbar-e2e-key", preset.credentialID);
    state->streamPresets.set({preset});
    state->settings().selectedStreamPresetID.set(preset.id);
    coordinator->streamConfigurationChanged();
    ASSERT_TRUE(tickUntil([&] { return state->stream().isConfigured; }));

    MainToolbar toolbar(*state, {});
    toolbar.resize(1400, 44);
    toolbar.show();
    RecordControlsView* record = toolbar.recordControls();
    StreamControlsView* stream = toolbar.streamControls();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(stream, nullptr);
    // What the pill and the cluster show, each time it changes.
    std::vector<QString> pillTexts, clusterTexts;
    auto noteShown = [&] {
        const QString pill = record->pill()->isVisible() ? record->pill()->shownText() : QString();
        if (pillTexts.empty() || pillTexts.back() != pill) pillTexts.push_back(pill);
        const QString cluster = stream->liveLabel()->isVisible() ? stream->liveLabel()->text() : stream->statusLabel()->text();
        if (clusterTexts.empty() || clusterTexts.back() != cluster) clusterTexts.push_back(cluster);
    };
    Connection engineSeen = state->engine.connect([&](const EngineStatus&) { noteShown(); });
    Connection streamSeen = state->stream.connect([&](const StreamStatus&) { noteShown(); });
    EXPECT_EQ(stream->statusLabel()->text(), "Custom RTMP");
    ASSERT_TRUE(stream->goLiveButton()->isVisible());

    // Record: the control turns to Stop, the pill waits and then runs.
    QToolButton* button = record->button();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    ASSERT_TRUE(tickUntil([&] { return button->text() == "Stop"; })) << ::testing::PrintToString(state->engine().captureState.message());
    EXPECT_TRUE(record->pill()->isVisible());
    ASSERT_TRUE(tickUntil([&] { return record->pill()->shown().start.has_value(); }));
    const auto waiting = std::find_if(pillTexts.begin(), pillTexts.end(), [](const QString& text) {
        return text == "Starting\u2026" || text == "Waiting for picture";
    });
    EXPECT_NE(waiting, pillTexts.end()) << ::testing::PrintToString(pillTexts.size());
    EXPECT_TRUE(record->pill()->shownText().startsWith("0:00:0")) << record->pill()->shownText().toStdString();

    // Go Live: the sheet is answered as the window would; the cluster connects and goes live.
    QTest::mouseClick(stream->goLiveButton(), Qt::LeftButton);
    ASSERT_TRUE(state->streamsModel.isGoLiveSheetPresented());
    state->confirmGoLive(false);
    noteShown();
    ASSERT_TRUE(tickUntil([&] { return state->stream().state.kind == Kind::live; })) << state->stream().state.label();
    ASSERT_TRUE(tickUntil([&] { return state->clocks.streamElapsedSeconds() >= 1; }));
    const QString live = stream->liveLabel()->text();
    EXPECT_TRUE(live.startsWith("Live 0:00:0") && live.endsWith(" \u00B7 Custom RTMP")) << live.toStdString();
    EXPECT_TRUE(std::find(clusterTexts.begin(), clusterTexts.end(), "Connecting\u2026") != clusterTexts.end());
    EXPECT_TRUE(stream->endStreamButton()->isVisible());
    EXPECT_FALSE(stream->goLiveButton()->isVisible());

    // End Stream asks first (the setting's default); the answer ends it and brings Go Live back.
    QTest::mouseClick(stream->endStreamButton(), Qt::LeftButton);
    ASSERT_TRUE(state->streamsModel.isEndStreamConfirmPresented());
    state->confirmEndStream();
    ASSERT_TRUE(tickUntil([&] { return stream->goLiveButton()->isVisible(); }));
    EXPECT_EQ(button->text(), "Stop");

    // Stop ends the recording.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    if (state->isStopCaptureConfirmPresented()) {
        state->isStopCaptureConfirmPresented.set(false);
        coordinator->stopCapture();
    }
    ASSERT_TRUE(tickUntil([&] { return button->text() == "Record"; }));
    EXPECT_FALSE(record->pill()->isVisible());
    EXPECT_FALSE(state->engine().captureState.isActive());
}

}  // namespace
}  // namespace velmorant
