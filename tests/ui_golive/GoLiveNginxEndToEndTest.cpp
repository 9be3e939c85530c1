// The go-live sheet over the real engines: the test pattern records with a 30 s delay still
// building, the sheet offers what viewers see until it is ready, its Go Live goes live on
// nginx's RTMP module on 127.0.0.1, and ffprobe reads the stream back from nginx's recording.
#include <algorithm>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "CoordinatorFixture.h"
#include "TestPatternInput.h"
#include "ViewTestSupport.h"
#include "support/StreamingPeers.h"
#include "ui/golive/GoLiveSheet.h"

namespace velmorant {
namespace {

constexpr const char* streamKey = "golive-e2e-key";

class GoLiveNginxEndToEndTest : public test::CoordinatorFixture {
protected:
    GoLiveNginxEndToEndTest() {
        test::useTestPatternInput(*state);
        state->settings().stopRecordingAfterStream.set(false);
        state->syncEngineInputFromSettings();
    }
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

TEST_F(GoLiveNginxEndToEndTest, GoesLiveWhileTheDelayBuilds) {
    REQUIRE_PEER(test::NginxRTMPServer::missing());
    if (!test::PeerProcess::find("ffprobe")) REQUIRE_PEER(std::optional<std::string>("ffprobe is missing (package ffmpeg)"));
    test::NginxRTMPServer server(folder.path() / "nginx", std::nullopt);
    ASSERT_TRUE(server.running()) << server.errorLog();

    build();
    state->services.forceSet(coordinator);
    StreamPreset preset;
    preset.name = "Local";
    preset.destination = StreamDestinationKind::customRTMP;
    preset.serverURL = fmt::format("rtmp://127.0.0.1:{}/live", server.rtmpPort());
    preset.credentialID = "golive-e2e";
    preset.width = 320;
    preset.height = 180;
    preset.frameRate = FrameRate{1001, 30000};
    preset.videoBitrate = 500'000;
    preset.hardwareEncoding = false;
    credentials->store(streamKey, preset.credentialID);
    state->streamPresets.set({preset});
    state->settings().selectedStreamPresetID.set(preset.id);
    coordinator->streamConfigurationChanged();
    ASSERT_TRUE(tickUntil([&] { return state->stream().isConfigured; }));

    state->settings().programDelaySeconds.set(30);
    state->setProgramDelayEnabledKeepingBuffer(true);
    state->startCapture();
    ASSERT_TRUE(tickUntil([&] { return state->engine().isRecording && state->isDelayBuilding(); }))
        << state->engine().captureState.message();

    QWidget window;
    window.resize(640, 480);
    window.show();
    state->goLiveRequested();
    ASSERT_TRUE(state->streamsModel.isGoLiveSheetPresented());
    auto* sheet = new GoLiveSheet(*state, &window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    ASSERT_TRUE(tickUntil([&] { return sheet->buildingSection()->isVisibleTo(sheet); }, 5));
    EXPECT_TRUE(sheet->buildingLabel()->text().startsWith("Your 30 s delay is still building ("))
        << sheet->buildingLabel()->text().toStdString();
    // The three ways of covering the build; without a holding slide the frozen frame is chosen.
    EXPECT_EQ(sheet->option(BuildingChoice::holdingMedia)->text(), "A holding slide (none chosen yet)");
    EXPECT_EQ(sheet->option(BuildingChoice::firstFrame)->text(),
              "The first recorded frame, then the show from the start of the recording");
    EXPECT_TRUE(sheet->option(BuildingChoice::startNow)->text().startsWith("The show now, with a "));
    EXPECT_TRUE(sheet->option(BuildingChoice::firstFrame)->isChecked());
    // The engine's level counts the seconds built so far, under the minimum; viewers get the
    // frozen frame and then the 30 s the build ends with, over the 15 s minimum: no warning
    // that the delay is under the minimum, and Return goes live.
    const auto warnings = sheet->shownWarnings();
    EXPECT_EQ(std::find(warnings.begin(), warnings.end(), "critical"), warnings.end()) << ::testing::PrintToString(warnings);
    ASSERT_TRUE(sheet->goLiveButton()->isVisible()) << ::testing::PrintToString(warnings);
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_FALSE(state->streamsModel.isGoLiveSheetPresented());
    ASSERT_TRUE(tickUntil([&] { return state->stream().state.kind == StreamState::Kind::live; }))
        << state->stream().state.label();
    ASSERT_TRUE(tickUntil([&] { return state->clocks.streamElapsedSeconds() >= 2; }));

    const std::filesystem::path recording = server.recordFolder() / (std::string(streamKey) + ".flv");
    std::string probed;
    EXPECT_TRUE(tickUntil(
        [&] {
            probed = test::probe({"-show_entries", "stream=codec_name,width,height", "-of", "default=noprint_wrappers=1",
                                  recording.string()},
                                 folder.path());
            return probed.find("codec_name=h264\nwidth=320\nheight=180") != std::string::npos;
        },
        10))
        << probed;
    coordinator->endStream();
    ASSERT_TRUE(tickUntil([&] { return !state->stream().state.isActive(); }));
    coordinator->stopCapture();
    ASSERT_TRUE(tickUntil([&] { return !state->engine().captureState.isActive(); }));
    delete sheet;
}

}  // namespace
}  // namespace velmorant
