/*
 * Builds the model over in-memory settings and checks how it picks, shows, starts and stops its
 * main capture input. Stored settings are written first where a test needs them, then a model
 * action runs, and the outcome is read from the settings, the engine status, the alerts and the
 * call list of a FakeServices put in as the engines. Calls are compared as text, so their order
 * and arguments count too. Log entries reach the model through the main executor, so that test
 * drains it before looking.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "support/TestSupport.h"
#include "devices/uvc/PlatformCaptureDevice.h"
#include "devices/uvc/UVCCaptureProvider.h"
#include "settings/AppSettings.h"
#include "app/InputFamilies.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/MockCaptureProvider.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using Severity = OperatorAlert::Severity;

CaptureDeviceInfo deviceInfo(CaptureManufacturer maker, std::string id, std::string name, int64_t channels) {
    CaptureDeviceInfo info;
    info.id = {maker, std::move(id)};
    info.name = std::move(name);
    info.maxAudioChannels = channels;
    return info;
}

// The rate is written as the length of one frame, 1001/30000 s, which is 29.97 frames a second;
// the rest of the format stays at the settings' default.
CaptureFormat format2997() {
    CaptureFormat format = AppSettings::defaultCaptureConfiguration().format;
    format.frameRate = FrameRate{1001, 30000};
    return format;
}

// Title and detail are joined into one string per alert, so one comparison covers the text, the
// number and the order of the alerts; severity has to be checked apart.
std::vector<std::string> alertTexts(const AppState& state) {
    std::vector<std::string> out;
    for (const auto& alert : state.alertsModel.alerts()) out.push_back(alert.title + " / " + alert.detail);
    return out;
}

TEST(ModelConstruction, BuildsTheSevenFamiliesInOrderAndStartsNDIDiscoveryOnlyWhenAsked) {
    auto state = test::makeState();
    std::vector<CaptureManufacturer> families;
    for (const auto& provider : state->deviceManager->providers()) families.push_back(provider->manufacturer());
    EXPECT_EQ(families, (std::vector<CaptureManufacturer>{CaptureManufacturer::blackmagic, CaptureManufacturer::aja,
                                                         CaptureManufacturer::usb, CaptureManufacturer::network,
                                                         CaptureManufacturer::ndi, CaptureManufacturer::srt,
                                                         CaptureManufacturer::mock}));
    // Index 2 is the USB provider by the order checked just above; a change in that order makes
    // the cast give null and stops the test here.
    auto usb = std::dynamic_pointer_cast<UVCCaptureProvider>(state->deviceManager->providers()[2]);
    ASSERT_TRUE(usb);
    // One device is refused and one taken, which shows that the model gave this provider a filter
    // and that the filter does not shut out USB devices in general.
    EXPECT_FALSE(usb->matches(PlatformCaptureDevice{"1", "AJA Video Systems", "U-TAP"}));
    EXPECT_TRUE(usb->matches(PlatformCaptureDevice{"2", "Logitech", "C920"}));
    EXPECT_FALSE(state->ndiProvider->isDiscoveryWanted());
    EXPECT_FALSE(state->networkProvider->device());  // empty network source
    EXPECT_EQ(state->deviceManager->deviceInfos().size(), 2u);  // the two test patterns, listed at once

    // Stores a saved switcher input on an NDI source while the selected device is left alone, so
    // that this one entry has to be enough to ask for discovery.
    auto ndiInput = [](auto& settings) {
        SwitcherInputSetting input;
        input.id = Uuid::random();
        input.deviceID = {CaptureManufacturer::ndi, "Studio"};
        settings.switcherInputs.set({input});
    };
    // Three separate reasons to look for NDI sources: the setting itself, a selected NDI device
    // and a saved NDI input. Each gets a fresh store, so none can lean on another.
    const std::vector<std::function<void(AppSettings&)>> asks{
        [](auto& s) { s.ndiDiscovery.set(true); },
        [](auto& s) { s.selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::ndi, "Studio"}); }, ndiInput};
    for (const auto& ask : asks) {
        auto store = std::make_shared<InMemoryDefaultsStore>();
        {
            // These settings are gone before the model is built on the same store, so the model
            // can learn of the request only from what was stored.
            AppSettings settings(store, test::testRun());
            ask(settings);
        }
        EXPECT_TRUE(test::makeState(store)->ndiProvider->isDiscoveryWanted());
    }
}

TEST(ModelConstruction, TestPatternSourceIgnoresAStoredSampleFile) {
    auto store = std::make_shared<InMemoryDefaultsStore>();
    {
        AppSettings settings(store, test::testRun());
        settings.mockSampleFileURL.set(std::filesystem::path("/tmp/sample.mov"));
        settings.mockSource.set(MockSource::testPattern);
        settings.networkSourceURL.set("https://h/x.m3u8");
    }
    auto state = test::makeState(store);
    // The sample path is still stored, but the chosen source is the test pattern, so no file
    // device may appear.
    EXPECT_FALSE(state->mockProvider->fileDevice());
    ASSERT_TRUE(state->networkProvider->device());
    // The network device uses its address as its persistent id, which is how a stored selection
    // can find it again.
    EXPECT_EQ(state->networkProvider->device()->info().id.persistentID, "https://h/x.m3u8");
}

TEST(ModelConstruction, RecentLogKeepsTheNewest500AndStartsWithTheLaunchSummary) {
    AppLog::shared().notice(LogCategory::app, [] { return "before the model"; });
    auto state = test::makeState();
    const auto& first = state->alertsModel.recentLog();
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first.front().message.starts_with("Launched: "));
    for (const auto& entry : first) EXPECT_NE(entry.message, "before the model");

    // 600 entries go in and 500 are kept, so the oldest 100, entry 0 to entry 99, fall out along
    // with the launch summary, and entry 100 is now at the front.
    for (int i = 0; i < 600; ++i) AppLog::shared().debug(LogCategory::app, [&] { return "entry " + std::to_string(i); });
    test::mainExecutor().drain();
    const auto& recent = state->alertsModel.recentLog();
    ASSERT_EQ(recent.size(), 500u);
    EXPECT_EQ(recent.front().message, "entry 100");
    EXPECT_EQ(recent.back().message, "entry 599");

    // Entries logged after the model is gone reach nothing.
    state.reset();
    AppLog::shared().notice(LogCategory::app, [] { return "after the model"; });
    test::mainExecutor().drain();
}

TEST(InputSelection, SelectDeviceSetsChannelsRemovesTheSavedInputAndRestartsWhatRuns) {
    struct Row {
        int64_t deviceChannels, meterCount, expected;
    };
    // The channel count is the smaller of what the device has and what the meters show, but at
    // least 2: 16 and 8 give 8, 1 and 16 give 2, and 8 and 0 give 2.
    for (const auto& row : std::vector<Row>{{16, 8, 8}, {1, 16, 2}, {1, 1, 2}, {8, 0, 2}, {4, 16, 4}}) {
        auto state = test::makeState();
        state->settings().meterChannelCount.set(row.meterCount);
        state->selectDevice(deviceInfo(CaptureManufacturer::blackmagic, "dl1", "DeckLink 1", row.deviceChannels),
                            CaptureConnection::sdi, format2997(), false);
        EXPECT_EQ(state->settings().captureConfiguration().audioChannels, row.expected) << row.deviceChannels;
    }

    auto state = test::makeState();
    auto fake = std::make_shared<FakeServices>();
    state->services.forceSet(fake);
    const auto camera = deviceInfo(CaptureManufacturer::mock, "pattern", "Test Pattern", 2);
    // One saved input uses the very device about to be selected and the other does not; only the
    // first may go, since the device becomes input 1.
    SwitcherInputSetting saved;
    saved.id = Uuid::random();
    saved.deviceID = camera.id;
    SwitcherInputSetting other = saved;
    other.id = Uuid::random();
    other.deviceID = {CaptureManufacturer::usb, "cam"};
    state->settings().switcherInputs.set({saved, other});
    // Remembered because selecting a device replaces the capture configuration's format and
    // channels but has to leave the operator's bit depth as it was.
    const auto bitDepth = state->settings().captureConfiguration().audioBitDepth;

    test::LogCapture log;
    state->selectDevice(camera, CaptureConnection::sdi, format2997(), true);
    EXPECT_EQ(state->settings().switcherInputs(), (std::vector<SwitcherInputSetting>{other}));
    EXPECT_EQ(state->settings().mockFormat(), format2997());
    EXPECT_EQ(state->settings().captureConfiguration().audioBitDepth, bitDepth);
    EXPECT_TRUE(state->settings().captureConfiguration().autoDetectFormat);
    EXPECT_EQ(state->engine().deviceName, "Test Pattern");
    EXPECT_EQ(state->engine().inputName, "SDI");
    EXPECT_EQ(state->engine().frameRate, (FrameRate{1001, 30000}));
    // 30 x 30000 / 1001 is 899.1 frames, kept as 899 whole frames.
    EXPECT_EQ(state->replay().delayFrames, 899);  // 30 s at 29.97
    EXPECT_TRUE(log.contains("Selected Test Pattern \u00b7 SDI \u00b7 " + format2997().description()));
    EXPECT_EQ(fake->calls(), (std::vector<std::string>{"restartMonitor()"}));

    fake->clearCalls();
    // With a capture running, the new device needs a stop followed by a start, in that order; the
    // idle case above restarted just the monitor.
    state->engine.mutate([](EngineStatus& s) { s.captureState = CaptureState::capturing(); });
    state->selectDevice(camera, CaptureConnection::hdmi, format2997(), false);
    ASSERT_EQ(fake->calls().size(), 2u);
    EXPECT_EQ(fake->calls()[0], "stopCapture()");
    EXPECT_TRUE(fake->calls()[1].starts_with("startCapture(mock:pattern, "));
}

TEST(InputSelection, SyncShowsMediaAbsentDeviceAndNoDevice) {
    auto state = test::makeState();
    state->settings().selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::mock, "media:" + Uuid::random().toString()});
    state->syncEngineInputFromSettings();
    EXPECT_EQ(state->engine().deviceName, "Media");
    EXPECT_EQ(state->engine().inputName, "Media");

    SwitcherInputSetting input;
    input.deviceID = {CaptureManufacturer::usb, "cam"};
    // No provider lists this device, so there is no device name to show and the input's own name
    // stands in: Input 1 until a primary name is stored, then that name.
    state->settings().selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::blackmagic, "gone"});
    state->settings().switcherInputs.set({input});
    state->syncEngineInputFromSettings();
    EXPECT_EQ(state->engine().deviceName, "Input 1");
    state->settings().switcherPrimaryName.set(std::string("Wide"));
    state->syncEngineInputFromSettings();
    EXPECT_EQ(state->engine().deviceName, "Wide");

    // Kept for comparison: clearing the device empties its name and id but leaves the last format
    // in place.
    auto format = state->engine().format;
    state->settings().selectedDeviceID.set(std::nullopt);
    state->syncEngineInputFromSettings();
    EXPECT_EQ(state->engine().deviceName, "No device");
    EXPECT_EQ(state->engine().inputName, "\u2014");
    EXPECT_FALSE(state->engine().deviceID);
    EXPECT_EQ(state->engine().format, format);
}

TEST(InputSelection, NetworkSourceAcceptsOnlyHttpAddresses) {
    struct Row {
        std::string text, stored;
        bool device, warns;
    };
    // The text is stored with its outer blanks trimmed even when it is refused, so the operator
    // finds what was typed; an empty text clears the source without a warning.
    const std::vector<Row> table{
        {"  https://h/x.m3u8\n", "https://h/x.m3u8", true, false},
        {"HTTP://h/live", "HTTP://h/live", true, false},
        {"ftp://h", "ftp://h", false, true},
        {"not a url", "not a url", false, true},
        {"https://h/a b.m3u8", "https://h/a b.m3u8", false, true},  // a space inside is no address
        {"h/x.m3u8", "h/x.m3u8", false, true},                      // no scheme
        {"", "", false, false},
    };
    for (const auto& row : table) {
        auto state = test::makeState();
        auto fake = std::make_shared<FakeServices>();
        state->services.forceSet(fake);
        // A valid source is in place before each row, so a refused text also has to take the
        // earlier device away.
        state->setNetworkSource("https://first/x.m3u8", false);
        state->engine.mutate([](EngineStatus& s) { s.captureState = CaptureState::capturing(); });
        state->settings().selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::network, "https://first/x.m3u8"});
        state->setNetworkSource(row.text, true);
        EXPECT_EQ(state->settings().networkSourceURL(), row.stored) << row.text;
        EXPECT_EQ(bool(state->networkProvider->device()), row.device) << row.text;
        EXPECT_EQ(alertTexts(*state).size(), row.warns ? 1u : 0u) << row.text;
        if (row.warns)
            EXPECT_EQ(alertTexts(*state)[0], "Enter a full http(s) URL / A YouTube watch/live link or an .m3u8 address");
        EXPECT_EQ(fake->count("restartMonitor"), 0u) << "a running recording is never restarted";
        if (row.device) EXPECT_EQ(state->settings().selectedDeviceID()->persistentID, row.stored);
    }
}

TEST(CaptureControl, StartCaptureRefusesWithoutServicesAndOpensThePickerWithoutInputOne) {
    auto state = test::makeState();
    state->startCapture();
    EXPECT_EQ(alertTexts(*state), (std::vector<std::string>{
                                      "Recording engine not available / This build has no recording engine wired in yet."}));
    EXPECT_EQ(state->alertsModel.alerts()[0].severity, Severity::warning);

    auto fake = std::make_shared<FakeServices>();
    state->services.forceSet(fake);
    // Engines are there now but no device is chosen, so the picker opens and nothing is asked of
    // them.
    state->startCapture();
    EXPECT_TRUE(state->isDeviceSheetPresented());
    EXPECT_TRUE(fake->calls().empty());

    // Input 1 absent, a saved switcher input present: the switcher starts without input 1.
    state->engine.mutate([](EngineStatus& s) { s.deviceID = CaptureDeviceID{CaptureManufacturer::blackmagic, "gone"}; });
    SwitcherInputSetting input;
    input.deviceID = state->mockProvider->patternDevice()->info().id;
    state->settings().switcherInputs.set({input});
    state->startCapture();
    EXPECT_EQ(fake->calls(), (std::vector<std::string>{"startSwitcherWithoutInputOne()"}));

    // Input 1 present: recording starts on it.
    fake->clearCalls();
    state->engine.mutate([&](EngineStatus& s) { s.deviceID = input.deviceID; });
    state->startCapture();
    // Only the front of the call is compared, up to the device; the arguments after it are left
    // open.
    ASSERT_EQ(fake->calls().size(), 1u);
    EXPECT_TRUE(fake->calls()[0].starts_with("startCapture(" + input.deviceID.description()));
}

TEST(CaptureControl, StopRecordingAsksOnlyWhileOnAir) {
    auto state = test::makeState();
    auto fake = std::make_shared<FakeServices>();
    state->services.forceSet(fake);
    state->stopCaptureRequested();
    EXPECT_EQ(fake->calls(), (std::vector<std::string>{"stopCapture()"}));

    fake->clearCalls();
    // A running hardware output is what counts as on air here; without it the stop above went
    // straight through.
    state->hardwareOutput.mutate([](HardwareOutputStatus& s) { s.state = HardwareOutputStatus::State::running; });
    // With a main window open the question is a flag for that window to present; with none open
    // the model calls askStopRecordingWhileOnAir and waits for its answer.
    state->mainWindowsOpen.set(1);
    state->stopCaptureRequested();
    EXPECT_TRUE(state->isStopCaptureConfirmPresented());
    EXPECT_TRUE(fake->calls().empty());

    state->mainWindowsOpen.set(0);
    std::vector<std::string> asked;
    bool answer = false;
    state->askStopRecordingWhileOnAir = [&](const std::string& message) {
        asked.push_back(message);
        return answer;
    };
    state->stopCaptureRequested();  // "Keep Recording"
    EXPECT_TRUE(fake->calls().empty());
    answer = true;
    state->stopCaptureRequested();  // "Stop Recording"
    EXPECT_EQ(fake->calls(), (std::vector<std::string>{"stopCapture()"}));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], state->stopRecordingOnAirMessage());
}

}  // namespace
}  // namespace velmorant
