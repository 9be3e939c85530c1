// The input picker over the real model and engine coordinator with the test-pattern inputs,
// recording into a temporary folder: picking the second pattern and pressing Return selects it,
// starts recording and the engine names it; a drive changed while idle goes back on Escape.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "CoordinatorFixture.h"
#include "ViewTestSupport.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/MockCaptureProvider.h"
#include "settings/AppSettings.h"
#include "ui/inputsetup/DeviceDetailPane.h"
#include "ui/inputsetup/DeviceListView.h"
#include "ui/inputsetup/DeviceSelectionView.h"

namespace velmorant {
namespace {

class InputPickerEndToEnd : public test::CoordinatorFixture {
protected:
    InputPickerEndToEnd() {
        AppSettings& settings = state->settings();
        settings.codec.set(RecordingCodec::proRes422Proxy);
        settings.monitorInputsWhenIdle.set(false);
        settings.selectedDeviceID.set(state->mockProvider->patternDevice()->info().id);
        state->syncEngineInputFromSettings();
        build();
        state->services.forceSet(coordinator);
    }
    ~InputPickerEndToEnd() override {
        if (coordinator && state->engine().captureState.isActive()) {
            coordinator->stopCapture();
            tickUntil([&] { return !state->engine().captureState.isActive(); });
        }
    }

    /// Status ticks with the main thread's work until `done` holds.
    bool tickUntil(const std::function<bool()>& done) {
        return drainUntil([&] {
            coordinator->publishStatus();
            return done();
        });
    }

    std::unique_ptr<DeviceSelectionView> shownView() {
        DeviceSelectionEnvironment environment;
        environment.deckLinkDriver = [] { return std::pair<bool, std::string>{false, ""}; };
        auto view = std::make_unique<DeviceSelectionView>(*state, std::move(environment));
        view->show();
        return view;
    }
};

TEST_F(InputPickerEndToEnd, ReturnUsesTheSecondPatternAndRecordsIt) {
    const CaptureDeviceInfo second = state->mockProvider->secondPatternDevice()->info();
    auto view = shownView();
    DeviceRow* row = view->deviceList()->row(second.id);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_EQ(view->selection().selectedID, second.id);
    // A small format at 59.94, from the format picker.
    CaptureFormat small = view->selection().format;
    small.width = 1280;
    small.height = 720;
    small.frameRate = FrameRate{1001, 60000};
    small.scanMode = ScanMode::progressive;
    QComboBox* formats = view->detail()->formatPicker();
    const int index = formats->findData(QString::fromStdString(small.id()));
    ASSERT_GE(index, 0);
    formats->setCurrentIndex(index);
    Q_EMIT formats->activated(index);
    ASSERT_EQ(view->selection().format.id(), small.id());
    small = view->selection().format;

    QTest::keyClick(row, Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(state->settings().selectedDeviceID(), second.id);
    EXPECT_EQ(state->settings().captureConfiguration().format, small);
    ASSERT_TRUE(tickUntil([&] {
        const EngineStatus& engine = state->engine();
        return engine.captureState.kind() == CaptureState::Kind::capturing && engine.deviceID == second.id;
    })) << state->engine().captureState.message();
    EXPECT_EQ(state->engine().deviceName, second.name);
}

TEST_F(InputPickerEndToEnd, ADriveChangedWhileIdleGoesBackOnEscape) {
    const auto before = state->settings().recordingRootURL();
    auto view = shownView();
    // What the section's folder chooser writes.
    state->settings().recordingRootURL.set(folder.path() / "elsewhere");
    ASSERT_EQ(state->settings().recordingRootURL(), folder.path() / "elsewhere");
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(state->settings().recordingRootURL(), before);
    EXPECT_FALSE(state->engine().captureState.isActive());
}

}  // namespace
}  // namespace velmorant
