// Shaping the switcher's inputs from the model: adding devices and media (as input 1 or a
// further input), the limit, removing, renaming, reconfiguring, and the switcher state rebuilt
// from the stored inputs while no switcher device runs.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/SwitcherInputs.h"
#include "support/TestSupport.h"
#include "settings/AppSettings.h"
#include "capture/CaptureDeviceManager.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using Alerts = std::vector<std::pair<std::string, std::string>>;

// The persistent ID is what tells one test device from another, since the manufacturer is the same
// for each. HDMI is listed first on purpose: a newly added input takes the first connection, and a
// test below checks for it.
CaptureDeviceInfo device(std::string persistentID, std::string name) {
    CaptureDeviceInfo info;
    info.id = {CaptureManufacturer::usb, std::move(persistentID)};
    info.name = std::move(name);
    info.inputs = {CaptureConnection::hdmi, CaptureConnection::sdi};
    info.maxAudioChannels = 2;
    info.supportsFormatDetection = true;
    return info;
}

// Each test gets a fresh model with recording services, so it can compare three results of one
// action: the settings written, the switcher state built from them, and the calls forwarded to the
// services.
class SwitcherInputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Off, so that a rebuild puts input 1 Live and the second input on Preview. With it on,
        // nothing would start Live.
        state->settings().inputsStartInPreview.set(false);
        state->services.forceSet(services);
    }
    // Flattens the alerts to title and detail pairs, so one comparison checks their text, number
    // and order.
    Alerts alerts() const {
        Alerts out;
        for (const auto& alert : state->alertsModel.alerts()) out.emplace_back(alert.title, alert.detail);
        return out;
    }
    /// Input 1 and `further` stored inputs, rebuilt into the switcher state.
    void storeInputs(int further) {
        state->settings().selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::usb, "one"});
        state->settings().switcherPrimaryName.set("Cam A");
        std::vector<SwitcherInputSetting> saved;
        // With further = 6 this stores cam-2 "Cam B" to cam-7 "Cam G", which together with input 1
        // makes seven inputs and leaves cam-8 free for a test to add.
        for (int i = 0; i < further; ++i) {
            SwitcherInputSetting input;
            input.id = Uuid::random();
            input.deviceID = {CaptureManufacturer::usb, "cam-" + std::to_string(i + 2)};
            input.name = "Cam " + std::string(1, char('B' + i));
            saved.push_back(input);
        }
        state->settings().switcherInputs.set(saved);
        // The tests act on and read the switcher state, so it is rebuilt here once all the
        // settings are in place.
        state->refreshSwitcherFromSettings();
    }
    // Returns a copy, so the value stays usable after the stored list is rewritten. The index
    // counts further inputs only: 0 is input 2, because input 1 is kept in settings of its own. An
    // index past the end throws.
    SwitcherInputSetting stored(size_t index) const { return state->settings().switcherInputs().at(index); }

    std::unique_ptr<AppState> state = test::makeState();
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    // Must stay declared above the object that is built from it, as members are initialized in
    // this order and destroyed in reverse.
    std::vector<std::string> spoken;
    test::SpokenLines speaking{spoken};
    test::LogCapture log;
};

TEST(SwitcherInputRules, MediaInputsAreNamedByTheirSourceAndStartAsVirtual1080p5994) {
    const Uuid source = Uuid::random();
    const CaptureDeviceID id = mediaInputDeviceID(source);
    EXPECT_EQ(id.manufacturer, CaptureManufacturer::mock);
    EXPECT_EQ(id.persistentID, "media:" + source.toString());
    // The source can be read back from the device ID alone, so a stored input needs no separate
    // field for it.
    EXPECT_EQ(mediaInputSource(id), source);
    // Both parts must fit: the mock manufacturer, and a valid UUID after "media:". The next check
    // uses a well-formed ID under the usb manufacturer and still gets no source.
    EXPECT_EQ(mediaInputSource({CaptureManufacturer::mock, "media:not-a-uuid"}), std::nullopt);
    EXPECT_EQ(mediaInputSource({CaptureManufacturer::usb, id.persistentID}), std::nullopt);

    const CaptureConfiguration c = mediaInputConfiguration();
    EXPECT_EQ(c.connection, CaptureConnection::virtual_);
    EXPECT_EQ(c.format.width, 1920);
    EXPECT_EQ(c.format.height, 1080);
    // The rate is written as a frame duration of 1001/60000 s, which is 60000 / 1001 = 59.94
    // frames per second.
    EXPECT_EQ(c.format.frameRate, FrameRate(1001, 60000));
    EXPECT_EQ(c.format.scanMode, ScanMode::progressive);
    EXPECT_EQ(c.format.pixelFormat, CapturePixelFormat::yuv422_8bit);
    EXPECT_EQ(c.format.colorspace, VideoColorspace::rec709);
    EXPECT_FALSE(c.autoDetectFormat);
    EXPECT_EQ(c.audioChannels, 2);
    EXPECT_EQ(c.audioBitDepth, 32);
}

TEST(SwitcherInputRules, NamesAreTrimmedAndBlankNamesRefused) {
    EXPECT_EQ(trimmedInputName("  Wide\n"), "Wide");
    EXPECT_EQ(trimmedInputName("\tCam B two\r\n"), "Cam B two");
    // A name of nothing but white space gives no value rather than an empty name, which lets a
    // rename leave the old name in place.
    EXPECT_EQ(trimmedInputName(" \n\t "), std::nullopt);
    EXPECT_EQ(trimmedInputName(""), std::nullopt);
}

TEST_F(SwitcherInputsTest, EightInputsFillTheSwitcherTheReplayInputNotCounted) {
    // Six further inputs and input 1 make seven, one below the limit of eight.
    storeInputs(6);
    // The replay input rides along without counting.
    state->switcher.mutate([](SwitcherState& s) {
        // Pushed into the state only, not into the settings. The state now lists eight entries
        // while the count stays at seven, so one more device must still fit.
        SwitcherInputState replay;
        replay.id = Uuid::random();
        replay.deviceID = {CaptureManufacturer::mock, "replay"};
        s.inputs.push_back(replay);
    });
    EXPECT_EQ(state->switcherInputCount(), 7);
    state->addSwitcherInput(device("cam-8", "Cam H"));
    EXPECT_EQ(state->switcherInputCount(), 8);
    EXPECT_TRUE(alerts().empty());

    state->addSwitcherInput(device("cam-9", "Cam I"));
    EXPECT_EQ(alerts(), (Alerts{{"The switcher is full", "It takes up to 8 inputs. Remove one first."}}));
    // Emptied so that the next check sees only the alert raised by the media path, which has to
    // enforce the same limit.
    state->alertsModel.alerts.set({});
    EXPECT_EQ(state->addSwitcherMediaInput(Uuid::random(), "Clip"), std::nullopt);
    EXPECT_EQ(alerts(), (Alerts{{"The switcher is full", "It takes up to 8 inputs. Remove one first."}}));
    // Eight inputs leave seven records, as input 1 is not in this list. The two refused additions
    // stored nothing.
    EXPECT_EQ(state->settings().switcherInputs().size(), 7u);
}

TEST_F(SwitcherInputsTest, TheFirstDeviceBecomesInputOneAndLaterOnesAreAddedAndLogged) {
    const CaptureDeviceInfo camA = device("cam-a", "Cam A");
    state->addSwitcherInput(camA);
    EXPECT_EQ(state->settings().selectedDeviceID(), camA.id);
    // Input 1 is held by the selected device setting, so the list of further inputs stays empty.
    EXPECT_TRUE(state->settings().switcherInputs().empty());
    ASSERT_EQ(state->switcher().inputs.size(), 1u);
    EXPECT_EQ(state->switcher().inputs[0].id, SwitcherInputSetting::primaryID);
    EXPECT_EQ(state->switcher().inputs[0].name, "Cam A");

    // The engine reports no format: input 1's saved format is taken.
    state->engine.mutate([](EngineStatus& e) { e.format.reset(); });
    // Read before the second device is added, so the check below compares against the format that
    // was there to be taken.
    const CaptureFormat saved = state->settings().captureConfiguration().format;
    services->clearCalls();
    state->addSwitcherInput(device("cam-b", "Cam B"));
    ASSERT_EQ(state->settings().switcherInputs().size(), 1u);
    const SwitcherInputSetting camB = stored(0);
    EXPECT_EQ(camB.name, "Cam B");
    EXPECT_EQ(camB.configuration.connection, CaptureConnection::hdmi) << "the device's first connection";
    EXPECT_EQ(camB.configuration.format, saved);
    EXPECT_TRUE(camB.configuration.autoDetectFormat);
    EXPECT_EQ(camB.configuration.audioChannels, 2);
    EXPECT_EQ(camB.configuration.audioBitDepth, 32);
    EXPECT_EQ(camB.audio, state->settings().newInputAudio());
    EXPECT_TRUE(camB.recordsForReplay);
    EXPECT_TRUE(log.contains("Switcher: added input 2 Cam B"));
    EXPECT_EQ(services->count("switcherAddInput"), 1u);
    EXPECT_EQ(state->switcher().inputs.size(), 2u);

    // A device already present: nothing, silently.
    services->clearCalls();
    // The same ID under another name: a device counts as present by its ID, so the new name
    // neither adds an input nor renames the old one.
    state->addSwitcherInput(device("cam-b", "Cam B again"));
    EXPECT_EQ(state->settings().switcherInputs().size(), 1u);
    EXPECT_TRUE(services->calls().empty());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(SwitcherInputsTest, MediaBecomesInputOneOrAFurtherInputButOnlyOnce) {
    const Uuid clip = Uuid::random();
    CaptureFormat output = mediaInputConfiguration().format;
    // 30000 / 1001 = 29.97 frames per second differs from the 59.94 that media inputs start with,
    // so the checks can tell which format was used. As input 1, media takes the output format; as
    // a further input it keeps 59.94.
    output.frameRate = FrameRate(1001, 30000);
    state->settings().switcherOutputFormat.set(output);
    EXPECT_EQ(state->addSwitcherMediaInput(clip, "Clip"), SwitcherInputSetting::primaryID);
    EXPECT_EQ(state->settings().selectedDeviceID(), mediaInputDeviceID(clip));
    EXPECT_EQ(state->settings().switcherPrimaryName(), "Clip");
    EXPECT_EQ(state->settings().captureConfiguration().format, output) << "the switcher's output format";
    EXPECT_EQ(state->settings().captureConfiguration().connection, CaptureConnection::virtual_);
    EXPECT_TRUE(log.contains("Switcher: Clip is input 1 (" + output.description() + ")"));
    // Media as input 1 restarts the monitor and adds nothing to the switcher service; the further
    // input below goes through switcherAddInput instead.
    EXPECT_EQ(services->calls(), (std::vector<std::string>{"restartMonitor()"}));
    // No Media item has this random ID. The input is accepted all the same, and the missing source
    // shows up as a failure on it.
    EXPECT_EQ(state->switcher().inputs.at(0).failure, "Missing from Media");

    // The duplicate is found even though the first use is input 1, outside the stored list. Unlike
    // a repeated device, repeated media raises an alert.
    EXPECT_EQ(state->addSwitcherMediaInput(clip, "Clip"), std::nullopt);
    EXPECT_EQ(alerts(), (Alerts{{"Clip is already an input", "Each Media item or playlist can be one input."}}));

    const Uuid loop = Uuid::random();
    const auto added = state->addSwitcherMediaInput(loop, "Loop");
    ASSERT_TRUE(added);
    ASSERT_EQ(state->settings().switcherInputs().size(), 1u);
    EXPECT_EQ(stored(0).id, *added);
    EXPECT_EQ(stored(0).configuration, mediaInputConfiguration());
    EXPECT_TRUE(log.contains("Switcher: added media input Loop"));
    EXPECT_EQ(services->count("switcherAddInput"), 1u);
}

TEST_F(SwitcherInputsTest, RemovingKeepsInputOneRefusesTheLiveInputWhileRecordingAndForgetsTheRecordedInput) {
    storeInputs(2);
    const Uuid camB = stored(0).id, camC = stored(1).id;
    // Two conditions together block a removal: the input is Live and capture is running. Both are
    // set directly in the model here.
    state->switcher.mutate([&](SwitcherState& s) { s.liveID = camB; });
    state->engine.mutate([](EngineStatus& e) { e.captureState = CaptureState::capturing(); });

    // Input 1 and an unknown ID are turned away without an alert, so the one alert expected below
    // comes from the Live input.
    state->removeSwitcherInput(SwitcherInputSetting::primaryID);
    state->removeSwitcherInput(Uuid::random());
    state->removeSwitcherInput(camB);
    EXPECT_EQ(alerts(), (Alerts{{"Cam B is Live", "Cut to another input before removing it."}}));
    EXPECT_EQ(state->settings().switcherInputs().size(), 2u);

    state->setRecordedInput(camC);
    // Choosing the recorded input may itself call the services, so the record is cleared to leave
    // only the calls made by the removal.
    services->clearCalls();
    state->removeSwitcherInput(camC);
    EXPECT_EQ(state->settings().switcherInputs().size(), 1u);
    EXPECT_EQ(state->settings().recordedInputID(), std::nullopt);
    // The order is part of the check: the replay angle leaves first, then the change of recorded
    // input is announced.
    EXPECT_EQ(services->calls(), (std::vector<std::string>{"replayAngleLeft(" + camC.toString() + ")",
                                                           "recordedInputChanged()"}));
    EXPECT_EQ(state->switcher().inputs.size(), 2u);

    // Without capture the Live input goes too.
    state->engine.mutate([](EngineStatus& e) { e.captureState = CaptureState::idle(); });
    state->removeSwitcherInput(camB);
    EXPECT_EQ(state->switcher().inputs.size(), 1u);
}

TEST_F(SwitcherInputsTest, RenamesAreTrimmedAndReconfigurationsLogged) {
    storeInputs(1);
    const Uuid camB = stored(0).id;
    state->renameSwitcherInput(camB, "  Wide\n");
    EXPECT_EQ(stored(0).name, "Wide");
    EXPECT_EQ(state->switcherInput(std::optional<Uuid>(camB))->name, "Wide");
    // A blank name is dropped and the earlier one stays.
    state->renameSwitcherInput(camB, " \n ");
    EXPECT_EQ(stored(0).name, "Wide");
    // The name of input 1 goes to its own setting, not to a record in the list, and the switcher
    // state must follow it just the same.
    state->renameSwitcherInput(SwitcherInputSetting::primaryID, "Host");
    EXPECT_EQ(state->settings().switcherPrimaryName(), "Host");
    EXPECT_EQ(state->switcher().inputs[0].name, "Host");

    CaptureConfiguration c = stored(0).configuration;
    c.connection = CaptureConnection::hdmi;
    c.autoDetectFormat = true;
    state->updateSwitcherInputConfiguration(camB, c);
    EXPECT_EQ(stored(0).configuration, c);
    // With detection on, the log says "auto" in place of a format, since the stored format does
    // not decide. With it off, as below, the format is spelled out.
    EXPECT_TRUE(log.contains("Switcher: Wide set to HDMI \u00b7 auto"));
    c.autoDetectFormat = false;
    c.format = mediaInputConfiguration().format;
    state->updateSwitcherInputConfiguration(camB, c);
    EXPECT_TRUE(log.contains("Switcher: Wide set to HDMI \u00b7 1920 \u00d7 1080 p59.94 YCbCr 4:2:2 8-bit"));

    const auto before = state->settings().captureConfiguration();
    state->updateSwitcherInputConfiguration(SwitcherInputSetting::primaryID, c);
    EXPECT_EQ(state->settings().captureConfiguration(), before) << "input 1 is configured elsewhere";
}

TEST_F(SwitcherInputsTest, StripsAreStoredWhereEachInputKeepsThem) {
    storeInputs(1);
    const SwitcherAudioSetting loud(SwitcherAudioMode::on, 6, false);
    const auto& saved = state->settings().switcherInputs();
    // The argument refers into the list that the call replaces, so the setter must not depend on
    // it once the old records are gone.
    state->setSwitcherAudio(saved.at(0).id, loud);  // an id that lives in the records rewritten
    EXPECT_EQ(stored(0).audio, loud);
    EXPECT_EQ(state->switcher().inputs[1].audio, loud);
    state->setSwitcherAudio(SwitcherInputSetting::primaryID, loud);
    EXPECT_EQ(state->settings().switcherPrimaryAudio(), loud);
    // A copy of the whole state, so the comparison after the call with an unknown ID would catch a
    // change to any input.
    const auto inputs = state->switcher();
    state->setSwitcherAudio(Uuid::random(), SwitcherAudioSetting(SwitcherAudioMode::off, 0, true));
    EXPECT_EQ(state->switcher(), inputs);
}

// The rebuild is tested as a plain function: settings arrive as fields, and the device and media
// lookups as callables, so no model is needed.
TEST(SwitcherInputRules, TheRebuiltStateArrangesLiveAndPreviewAndExplainsMissingSources) {
    const Uuid b = Uuid::random(), c = Uuid::random();
    auto stored = [](const Uuid& id, CaptureDeviceID device) {
        SwitcherInputSetting s;
        s.id = id, s.deviceID = std::move(device), s.name = "In";
        return s;
    };
    const Uuid presentMedia = Uuid::random();
    SwitcherRebuild from;
    from.primary = SwitcherRebuild::Primary{{CaptureManufacturer::usb, "known"}, "Cam A", {}};
    from.inputs = {stored(b, {CaptureManufacturer::mock, "media:" + Uuid::random().toString()}),
                   stored(c, {CaptureManufacturer::mock, "media:garbage"})};
    from.deviceKnown = [](const CaptureDeviceID& id) { return id.persistentID == "known"; };
    // Only this one item counts as available, and no input uses it. Input 2 has a valid source
    // that is therefore missing, while the ID of input 3 does not parse as media and is judged as
    // a device.
    from.mediaAvailable = [&](const Uuid& id) { return id == presentMedia; };

    struct Case {
        const char* name;
        int inputs;
        bool startInPreview;
        std::optional<Uuid> live, preview;
    };
    // The counts include input 1. Starting in Preview leaves Live empty even with three inputs,
    // and a lone input takes one place, never both.
    const Case cases[] = {
        {"start in Preview", 3, true, std::nullopt, SwitcherInputSetting::primaryID},
        {"first Live, second on Preview", 3, false, SwitcherInputSetting::primaryID, b},
        {"a single input Live", 1, false, SwitcherInputSetting::primaryID, std::nullopt},
        {"a single input on Preview", 1, true, std::nullopt, SwitcherInputSetting::primaryID},
    };
    for (const auto& k : cases) {
        SwitcherRebuild rebuild = from;
        // Input 1 comes from the primary field, so 3 keeps both further inputs and 1 keeps none. A
        // count of 0 would wrap around in the cast to size_t.
        rebuild.inputs.resize(size_t(k.inputs - 1));
        rebuild.inputsStartInPreview = k.startInPreview;
        // An empty current state has no Live or Preview to keep, so the result shows the starting
        // arrangement alone.
        const SwitcherState s = rebuiltSwitcherState(rebuild, SwitcherState{});
        EXPECT_EQ(s.liveID, k.live) << k.name;
        EXPECT_EQ(s.previewID, k.preview) << k.name;
        EXPECT_EQ(int(s.inputs.size()), k.inputs) << k.name;
    }

    const SwitcherState s = rebuiltSwitcherState(from, SwitcherState{});
    EXPECT_EQ(s.inputs[0].failure, std::nullopt);
    EXPECT_EQ(s.inputs[1].failure, "Missing from Media");
    EXPECT_EQ(s.inputs[2].failure, "Not connected") << "a malformed media id";
    EXPECT_EQ(s.inputs[2].number, 3);

    // The current Live and Preview stay where they still name an input.
    SwitcherState current;
    // Live and Preview name the same input on purpose. Live is kept, and Preview has to move to
    // another input, here input 1.
    current.liveID = c, current.previewID = c;
    const SwitcherState kept = rebuiltSwitcherState(from, current);
    EXPECT_EQ(kept.liveID, c);
    EXPECT_EQ(kept.previewID, SwitcherInputSetting::primaryID) << "Preview never doubles Live";
}

TEST_F(SwitcherInputsTest, TheModelsStateIsReplacedOnlyWhenItChangesAndNamedByFallbacks) {
    state->settings().selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::usb, "gone"});
    state->engine.mutate([](EngineStatus& e) { e.deviceName = ""; });
    state->refreshSwitcherFromSettings();
    ASSERT_EQ(state->switcher().inputs.size(), 1u);
    // The name of input 1 is looked for in steps: the stored name first, then the name of a known
    // device, and "Input 1" when there is neither. The checks below climb back up that order.
    EXPECT_EQ(state->switcher().inputs[0].name, "Input 1");
    EXPECT_EQ(state->switcher().inputs[0].failure, "Not connected");

    const auto known = state->deviceManager->deviceInfos().at(0);
    state->settings().selectedDeviceID.set(known.id);
    state->refreshSwitcherFromSettings();
    EXPECT_EQ(state->switcher().inputs[0].name, known.name) << "the device manager's name";
    EXPECT_EQ(state->switcher().inputs[0].failure, std::nullopt);

    int changes = 0;
    // Connected only after the state has settled, so the count covers just the two refreshes
    // below. The returned connection is held in a variable for as long as the changes are counted.
    Connection counting = state->switcher.connect([&](const SwitcherState&) { ++changes; });
    // Nothing in the settings has changed, so the rebuilt state equals the current one and
    // listeners must not be told.
    state->refreshSwitcherFromSettings();
    EXPECT_EQ(changes, 0);
    state->settings().switcherPrimaryName.set("Host");
    state->refreshSwitcherFromSettings();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(state->switcher().inputs[0].name, "Host");
}

TEST_F(SwitcherInputsTest, AddableDevicesLeaveOutThoseInUse) {
    const auto all = state->deviceManager->deviceInfos();
    // The test reads the second device below, so it cannot go on with fewer than two.
    ASSERT_GE(all.size(), 2u);
    state->settings().selectedDeviceID.set(all[0].id);
    state->refreshSwitcherFromSettings();
    const auto addable = state->switcherAddableDevices();
    // Just the selected device is left out and the rest keep their order, so the second known
    // device becomes the first addable one.
    ASSERT_EQ(addable.size(), all.size() - 1);
    EXPECT_EQ(addable[0].id, all[1].id);
}

}  // namespace
}  // namespace velmorant
