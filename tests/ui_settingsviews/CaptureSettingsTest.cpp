// The Input page: its labels and rows, the pickers that leave an unoffered value alone, the
// Preview toggle's monitor restarts, the test source's sample file (also once over the real test
// provider with a movie the ffmpeg command line makes) and the hardware rows.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "support/TestSupport.h"
#include "ViewTestSupport.h"
#include "capture/CaptureDeviceProvider.h"
#include "capture/MockCaptureProvider.h"
#include "capture/ProviderAvailability.h"
#include "devices/decklink/DLDiscoveryHub.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/settingsviews/CaptureSettings.h"
#include "ui/settingsviews/SettingsControls.h"
#include "ui/settingsviews/model/CaptureSettingsRules.h"
#include "settings/AppSettings.h"
#include "capture/CaptureDeviceManager.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using Path = std::filesystem::path;

/// The page's outside world: a file panel that answers what the test says, and the test
/// provider's calls.
struct PageWorld {
    // What the file panel answers, where no value stands for a cancelled panel. It is read at each
    // call, so a test can change it while the page is up.
    std::optional<Path> chosen;
    // One entry for each call to the provider, in order. An entry without a value means the
    // provider was told to play no file.
    std::vector<std::optional<Path>> sampleFiles;
    DeckLinkDriverInfo driver;

    // The functions capture `this`, so the world must outlive every page built from it. The tests
    // declare it before the page, which makes it go after the page.
    SettingsPageEnvironment environment() {
        SettingsPageEnvironment e;
        e.chooseMovie = [this](QWidget*) { return chosen; };
        e.deckLinkDriver = [this] { return driver; };
        // Work that the page wants done later is dropped here, so no check may depend on it.
        e.after = [](int, std::function<void()>) {};
        e.setSampleFile = [this](const std::optional<Path>& file, const CaptureFormat&) { sampleFiles.push_back(file); };
        return e;
    }
};

// Finds a row through Qt's buddy link: a label with the given text whose buddy is another label,
// whose text is the value. A plain heading with the same text has no buddy and is passed over.
// With no match the result names the missing row, so a failed comparison says which label was
// sought.
QString rowText(QWidget& page, const QString& label) {
    for (QLabel* title : page.findChildren<QLabel*>())
        if (title->text() == label && title->buddy())
            if (auto* value = qobject_cast<QLabel*>(title->buddy())) return value->text();
    return "<no row " + label + ">";
}

std::vector<QString> pickerEntries(QComboBox* picker) {
    std::vector<QString> result;
    for (int i = 0; i < picker->count(); ++i) result.push_back(picker->itemText(i));
    return result;
}

// Inputs are numbered from 1 and get the devices "pattern-1", "pattern-2" and so on, each with a
// fresh id. With 0 the loop does not run and the switcher has no inputs.
SwitcherState switcherWith(int inputs) {
    SwitcherState switcher;
    for (int i = 1; i <= inputs; ++i) {
        SwitcherInputState input;
        input.id = Uuid::random();
        input.number = i;
        input.deviceID = CaptureDeviceID{CaptureManufacturer::mock, "pattern-" + std::to_string(i)};
        switcher.inputs.push_back(input);
    }
    return switcher;
}

/// The AJA family, reporting what the test says.
class AJAFamily final : public CaptureDeviceProvider {
public:
    CaptureManufacturer manufacturer() const override { return CaptureManufacturer::aja; }
    ProviderAvailability availability() const override { return availability_; }
    // Without devices, what the AJA row shows can depend on the availability alone.
    std::vector<std::shared_ptr<CaptureDevice>> devices() const override { return {}; }
    void startMonitoring() override {}
    // Public so that a test can change it between two refreshes; the registry asks
    // `availability()` for the present value.
    ProviderAvailability availability_ = ProviderAvailability::available();
};

TEST(CaptureSettingsTest, TheAJARowFollowsARefreshOfTheRegistry) {
    test::FakeAppState state;
    PageWorld world;
    auto aja = std::make_shared<AJAFamily>();
    state->deviceManager->setProviders({aja});
    state->deviceManager->refresh();
    CaptureSettings page(*state, world.environment());
    // An available family with no device to report shows a dash, so the text of the next step can
    // come only from the change of availability.
    EXPECT_EQ(rowText(page, "AJA"), "\u2014");

    // The page is up while the registry finds the family unavailable, and again available.
    aja->availability_ = ProviderAvailability::unavailable("AJA driver not loaded");
    // Neither the page nor its environment is touched here, so the row can change only if the page
    // listens to the registry.
    state->deviceManager->refresh();
    EXPECT_EQ(rowText(page, "AJA"), "AJA driver not loaded");
    aja->availability_ = ProviderAvailability::available();
    state->deviceManager->refresh();
    EXPECT_EQ(rowText(page, "AJA"), "\u2014");
}

TEST(CaptureSettingsTest, RowsShowTheInputTheSwitcherAndTheDrivers) {
    test::FakeAppState state;
    PageWorld world;
    // Set before the page is built, because the checks below ask for the driver's text without any
    // later refresh.
    world.driver = {true, "12.4.1"};
    // A copy of the stored configuration with two fields changed. The format stays what it was, so
    // the Format row is compared with that format's own description and not with a fixed text.
    CaptureConfiguration configuration = state->settings().captureConfiguration();
    configuration.connection = CaptureConnection::usb;
    configuration.autoDetectFormat = true;
    state->settings().captureConfiguration.set(configuration);
    state->switcher.set(switcherWith(3));
    CaptureSettings page(*state, world.environment());

    EXPECT_EQ(rowText(page, "Device"), "No device");
    EXPECT_EQ(rowText(page, "Connection"), "USB input");
    EXPECT_EQ(rowText(page, "Format"), QString::fromStdString(configuration.format.description()));
    EXPECT_EQ(rowText(page, "Format detection"), "Follows the signal");
    EXPECT_EQ(rowText(page, "Inputs"), "3 of 8");
    EXPECT_EQ(rowText(page, "Blackmagic Desktop Video"), "Installed \u00b7 API 12.4.1");
    // The version the input picker's DeckLink strip names too.
    EXPECT_EQ(rowText(page, "DeckLink SDK"), QString::fromUtf8(DLDeviceDiscovery::compiledSDKVersion));
    // The expected text comes from the same rule the page uses, so the check holds whatever the
    // registry reports about the family.
    EXPECT_EQ(rowText(page, "AJA"), QString::fromStdString(CaptureSettingsRules::ajaText(state->deviceManager->availability())));

    // From here on the changes are made under a page that is already up. A count of zero reads
    // "None" and not "0 of 8".
    state->switcher.set(switcherWith(0));
    EXPECT_EQ(rowText(page, "Inputs"), "None");
    configuration.autoDetectFormat = false;
    state->settings().captureConfiguration.set(configuration);
    EXPECT_EQ(rowText(page, "Format detection"), "Fixed");

    EXPECT_EQ(pickerEntries(page.transitionLengthPicker()),
              (std::vector<QString>{"0.25 s", "0.5 s", "1 s", "1.5 s", "2 s", "3 s"}));
    // This picker starts with "Cut", which stands for a length of 0, where the other two length
    // pickers start with 0.25 s.
    EXPECT_EQ(pickerEntries(page.fadeToBlackPicker()), (std::vector<QString>{"Cut", "0.5 s", "1 s", "1.5 s", "2 s", "3 s"}));
    EXPECT_EQ(pickerEntries(page.overlayFadePicker()), (std::vector<QString>{"0.25 s", "0.5 s", "1 s", "1.5 s", "2 s"}));
    EXPECT_EQ(pickerEntries(page.transitionPicker()), (std::vector<QString>{"Fade", "Dip", "Wipe", "Slide", "Zoom"}));
    EXPECT_EQ(page.outputFormatPicker()->itemText(0), "Same as input 1");
    // One entry more than the common formats, since "Same as input 1" takes index 0. Format n of
    // the list is therefore at index n + 1.
    EXPECT_EQ(page.outputFormatPicker()->count(), int(CaptureFormat::commonFormats().size()) + 1);

    // Select Input… raises the picker's flag, and leaves a raised one as it is.
    page.selectInputButton()->click();
    EXPECT_TRUE(state->isDeviceSheetPresented());
    page.selectInputButton()->click();
    EXPECT_TRUE(state->isDeviceSheetPresented());
    EXPECT_EQ(page.selectInputButton()->toolTip(),
              "Select Input (Ctrl+I). Choose the device and connection your camera or switcher feeds.");
}

TEST(CaptureSettingsTest, PickersLeaveAnUnofferedValueAloneAndWriteWhatIsPicked) {
    test::FakeAppState state;
    PageWorld world;
    AppSettings& s = state->settings();
    // 0.75 lies between the offered 0.5 and 1. It is stored before the page is built, so building
    // the page is itself tested for not writing a nearby length back.
    s.switcherFadeSeconds.set(0.75);
    CaptureSettings page(*state, world.environment());
    // Qt's -1 means that no entry is selected.
    EXPECT_EQ(page.transitionLengthPicker()->currentIndex(), -1);
    EXPECT_EQ(s.switcherFadeSeconds(), 0.75);

    // Qt sends `activated` for a choice by the user, not for a change made in code. Sending it by
    // hand does not move the picker's own index, so an index checked afterwards must come from the
    // page following the setting. Entry 0 is "Cut", stored as 0 seconds.
    Q_EMIT page.fadeToBlackPicker()->activated(0);
    EXPECT_EQ(s.fadeToBlackSeconds(), 0);
    // Index 4 of 0.25, 0.5, 1, 1.5, 2 and 3 is 2 seconds.
    Q_EMIT page.transitionLengthPicker()->activated(4);
    EXPECT_EQ(s.switcherFadeSeconds(), 2);
    EXPECT_EQ(page.transitionLengthPicker()->currentIndex(), 4);
    // Index 1 is the first common format, because index 0 is "Same as input 1".
    Q_EMIT page.outputFormatPicker()->activated(1);
    EXPECT_EQ(s.switcherOutputFormat(), CaptureFormat::commonFormats().front());
    Q_EMIT page.transitionPicker()->activated(2);
    EXPECT_EQ(s.switcherTransitionKind(), SwitcherTransitionKind::wipe);
    // A change made elsewhere shows at once.
    s.overlayFadeSeconds.set(1.5);
    // 1.5 is the fourth of 0.25, 0.5, 1, 1.5 and 2, hence index 3.
    EXPECT_EQ(page.overlayFadePicker()->currentIndex(), 3);
}

TEST(CaptureSettingsTest, ThePreviewToggleRestartsTheMonitorOnEveryWriteWhenEnginesRun) {
    test::FakeAppState state;
    PageWorld world;
    CaptureSettings page(*state, world.environment());
    // The starting value is read and not assumed, so the check holds whichever way the setting
    // begins.
    const bool before = state->settings().inputsStartInPreview();
    page.previewToggle()->click();
    EXPECT_EQ(state->settings().inputsStartInPreview(), !before) << "stored without engines";

    auto services = std::make_shared<FakeServices>();
    state->services.set(services);
    // Drops any calls that putting the services in place caused, so the list below counts the
    // clicks alone.
    services->clearCalls();
    page.previewToggle()->click();
    page.previewToggle()->click();
    // The second click brings the setting back to where it was before the first, and each of the
    // two still asks for a restart.
    EXPECT_EQ(services->calls(), (std::vector<std::string>{"restartMonitor()", "restartMonitor()"}));
    // The same value written again restarts too.
    CaptureSettings::setInputsStartInPreview(state->settings(), *state, state->settings().inputsStartInPreview());
    // The call above passes the value already stored. A restart hung on the setting's change
    // signal could miss it; the third call shows that it belongs to the write.
    EXPECT_EQ(services->calls().size(), 3u);
}

TEST(CaptureSettingsTest, ChoosingASampleFileSwitchesTheSourceAndHandsTheFileOver) {
    test::FakeAppState state;
    PageWorld world;
    AppSettings& s = state->settings();
    CaptureSettings page(*state, world.environment());
    EXPECT_TRUE(world.sampleFiles.empty()) << "showing the page tells the provider nothing";
    EXPECT_EQ(page.shown().sampleFile, "No file chosen");

    // Cancelled: nothing happens.
    page.chooseButton()->click();
    EXPECT_TRUE(world.sampleFiles.empty());
    EXPECT_EQ(s.mockSampleFileURL(), std::nullopt);

    // No such file is needed, as the path is only stored and handed on to the recording
    // environment. The folders are there to show that the page names the file without them.
    const Path movie = "/media/show/a very long sample name that is cut in the middle.mp4";
    world.chosen = movie;
    page.chooseButton()->click();
    EXPECT_EQ(s.mockSampleFileURL(), movie);
    EXPECT_EQ(s.mockSource(), MockSource::sampleFile);
    // One choice hands the movie over twice. Comparing the whole list also shows that no call
    // without a file came in between.
    EXPECT_EQ(world.sampleFiles, (std::vector<std::optional<Path>>{movie, movie}));
    EXPECT_EQ(page.sourcePicker()->currentIndex(), 1);
    // `shown()` keeps the whole file name, however much of it the label has room for.
    EXPECT_EQ(page.shown().sampleFile, "a very long sample name that is cut in the middle.mp4");

    // Back to the pattern: the provider drops its file, the setting keeps it.
    Q_EMIT page.sourcePicker()->activated(0);
    // Only the provider's file is dropped. Because the setting keeps the path, going back to entry
    // 1 below can hand the same movie over without asking again.
    EXPECT_EQ(world.sampleFiles.back(), std::nullopt);
    EXPECT_EQ(s.mockSampleFileURL(), movie);
    Q_EMIT page.sourcePicker()->activated(1);
    EXPECT_EQ(world.sampleFiles.back(), movie);

    // The sample source without a file.
    s.mockSource.set(MockSource::testPattern);
    s.mockSampleFileURL.set(std::nullopt);
    // Cleared after the two settings are reset, so the list holds just what the picker's choice
    // sends.
    world.sampleFiles.clear();
    Q_EMIT page.sourcePicker()->activated(1);
    // Choosing the sample source with no file stored still makes one call, and that call carries
    // no file.
    EXPECT_EQ(world.sampleFiles, (std::vector<std::optional<Path>>{std::nullopt}));
    EXPECT_EQ(page.shown().sampleFile, "No file chosen");
}

TEST(CaptureSettingsTest, ChooseMakesTheRealTestSourceLoopTheMovie) {
    // Declared first and therefore removed last: the movie stays on disk until the pages and the
    // model that may be reading it are gone.
    test::TemporaryFolder folder;
    const Path movie = folder.path() / "sample.mp4";
    // 15 frames at 30000/1001 per second make a movie of about half a second. The mpeg4 encoder is
    // part of ffmpeg itself, so no extra codec library is needed.
    test::commandOutput("ffmpeg -v error -y -f lavfi -i testsrc=size=64x36:rate=30000/1001 -frames:v 15 "
                        "-pix_fmt yuv420p -c:v mpeg4 '" + movie.string() + "' 2>&1");
    // Without ffmpeg, or when it fails, the test stops here with the cause and not later at a
    // device that never appears.
    ASSERT_TRUE(std::filesystem::exists(movie));
    test::FakeAppState state;
    ASSERT_NE(state->mockProvider, nullptr);
    // No file device exists before the choice, so the one found after the click is the click's
    // doing.
    ASSERT_EQ(state->mockProvider->fileDevice(), nullptr);
    // Unlike the environment of `PageWorld`, this one leaves `setSampleFile` unset, and the file
    // then reaches the model's own test provider.
    SettingsPageEnvironment environment;
    environment.chooseMovie = [&](QWidget*) { return std::optional<Path>(movie); };
    environment.deckLinkDriver = [] { return DeckLinkDriverInfo{}; };
    CaptureSettings page(*state, environment);
    page.chooseButton()->click();
    const auto device = state->mockProvider->fileDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(state->mockProvider->devices().size(), 3u);

    // A "movie" that is text is handed over the same way; the device reports what it cannot read.
    const Path text = folder.path() / "notes.mp4";
    test::writeText(text, "not a movie");
    environment.chooseMovie = [&](QWidget*) { return std::optional<Path>(text); };
    CaptureSettings second(*state, environment);
    second.chooseButton()->click();
    EXPECT_EQ(state->settings().mockSampleFileURL(), text);
    // The text file got a device of its own in place of the movie's, although it holds nothing
    // playable.
    EXPECT_NE(state->mockProvider->fileDevice(), device);
}

TEST(CaptureSettingsTest, AStatusTickThatChangesNothingShownRedrawsNothing) {
    test::FakeAppState state;
    PageWorld world;
    CaptureSettings page(*state, world.environment());
    // Taken once the page is built, so its first drawing is not part of the count.
    const int applied = page.applied();
    for (int tick = 0; tick < 20; ++tick) {
        EngineStatus status = state->engine();
        // The frame number differs from tick to tick, so the status really changes while
        // everything the page shows stays the same.
        status.liveFrame = tick;
        state->engine.set(status);
    }
    EXPECT_EQ(page.applied(), applied);
    EngineStatus renamed = state->engine();
    renamed.deviceName = "Test Pattern";
    state->engine.set(renamed);
    // Exactly one more redraw: the new device name is drawn, and the 20 ticks before it left
    // nothing waiting.
    EXPECT_EQ(page.applied(), applied + 1);
    EXPECT_EQ(page.shown().device, "Test Pattern");
}

}  // namespace
}  // namespace velmorant
