#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SettingsTestSupport.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsSuites.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using nlohmann::json;
using test::normalRun;
using test::RecordingDefaultsStore;
using test::snapshotRun;
using test::testRun;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

std::shared_ptr<RecordingDefaultsStore> storeWith(std::initializer_list<std::pair<const char*, json>> values) {
    auto store = std::make_shared<RecordingDefaultsStore>();
    for (const auto& [key, value] : values) store->set(key, value);
    store->writes.clear();
    return store;
}

TEST(AppSettings, EmptyStoreLoadsEveryDefaultAndWritesOnlyTheMigrationKeys) {
    auto store = storeWith({});
    AppSettings s(store, normalRun());

    const auto& configuration = s.captureConfiguration();
    EXPECT_EQ(configuration.connection, CaptureConnection::sdi);
    EXPECT_EQ(configuration.format.width, 1920);
    EXPECT_EQ(configuration.format.height, 1080);
    EXPECT_EQ(configuration.format.frameRate, FrameRate(1001, 60000));
    EXPECT_EQ(configuration.format.scanMode, ScanMode::progressive);
    EXPECT_EQ(configuration.format.pixelFormat, CapturePixelFormat::yuv422_8bit);
    EXPECT_EQ(configuration.format.colorspace, VideoColorspace::rec709);
    EXPECT_TRUE(configuration.autoDetectFormat);
    EXPECT_EQ(configuration.audioChannels, 8);
    EXPECT_EQ(configuration.audioBitDepth, 32);
    EXPECT_EQ(s.mockFormat(), configuration.format);
    EXPECT_EQ(s.selectedDeviceID(), std::nullopt);

    EXPECT_EQ(s.codec(), RecordingCodec::proRes422);
    EXPECT_EQ(s.inputRecordingCodec(), RecordingCodec::proRes422Proxy);
    EXPECT_EQ(s.segmentDurationSeconds(), 4);
    EXPECT_EQ(s.bufferDurationSeconds(), 1800);
    EXPECT_EQ(s.ramRingBudgetMB(), 1024);
    EXPECT_EQ(s.minimumFreeSpaceGB(), 10);
    EXPECT_EQ(s.recordingRootURL(), AppSettings::moviesFolder() / "Ombrel Recordings");
    EXPECT_EQ(s.clipDirectoryURL(), AppSettings::moviesFolder() / "Ombrel Clips");
    EXPECT_EQ(s.mediaDownloadsURL(), AppSettings::moviesFolder() / "Velmorant Media");

    EXPECT_FALSE(s.programDelayEnabled());
    EXPECT_EQ(s.programDelaySeconds(), 30);
    EXPECT_EQ(s.minimumSafetySeconds(), 15);
    EXPECT_EQ(s.delayWarningSeconds(), 0);
    EXPECT_FALSE(s.killRequiresConfirmation());
    EXPECT_EQ(s.emergencyFallback(), EmergencyFallback::freezeLastFrame());
    EXPECT_EQ(s.editAudioFadeMs(), 5);
    EXPECT_TRUE(s.delayWaitsForMedia());
    EXPECT_TRUE(s.catchUpAtPauses());
    EXPECT_TRUE(s.delayChangesBySpeed());
    EXPECT_EQ(s.delaySpeedPercent(), 5);
    EXPECT_EQ(s.soundBackground(), SoundBackground::black());
    EXPECT_EQ(s.defaultImageDuration(), 10);
    EXPECT_EQ(s.appearance(), AppearanceMode::dark);

    EXPECT_EQ(s.ndiOutput(), (NDIOutputSettings{false, "Velmorant Vazaro"}));
    EXPECT_FALSE(s.hardwareOutput().enabled);
    EXPECT_EQ(s.hardwareOutput().connection, HardwareOutputConnection::automatic);
    EXPECT_EQ(s.hardwareOutput().audioChannels, 2);
    EXPECT_EQ(s.hardwareOutput().deviceID, std::nullopt);
    EXPECT_EQ(s.hardwareOutput().modeID, std::nullopt);
    EXPECT_EQ(s.overlays(), OverlaySetting::defaults());
    EXPECT_EQ(s.switcherPrimaryAudio(), SwitcherAudioSetting(SwitcherAudioMode::follow, 0, false));
    EXPECT_EQ(s.goLiveTransition(), TransitionStyle::cut());
    EXPECT_EQ(s.newInputBuses(), std::set<AudioBus>{AudioBus::master});
    EXPECT_EQ(s.audioMixer(), AudioMixerSettings{});
    EXPECT_TRUE(s.monitorInputsWhenIdle());
    EXPECT_TRUE(s.inputsStartInPreview());

    EXPECT_EQ(store->writes, (std::vector<std::string>{"set programDelayEnabled", "set switcherFirstDelayOff"}));
    EXPECT_EQ(*store->object("programDelayEnabled"), json(false));
    EXPECT_EQ(*store->object("switcherFirstDelayOff"), json(true));
    EXPECT_FALSE(s.isLoading());
}

TEST(AppSettings, TheTableHoldsEveryKeyOnceInLoadOrder) {
    AppSettings s(storeWith({}), normalRun());
    std::vector<std::string> keys;
    for (auto* setting : s.settingsInLoadOrder()) keys.emplace_back(setting->key());
    const std::vector<std::string> expected{
        "selectedDeviceID", "captureConfiguration", "autoStartCapture", "monitorInputsWhenIdle",
        "keepRecordingAfterStop", "resumeOnReconnect", "switcherInputs", "switcherFadeSeconds", "fadeToBlackSeconds",
        "inputsStartInPreview", "overlays", "overlayFadeSeconds", "switcherOutputFormat", "switcherTransitionKind",
        "switcherPrimaryName", "switcherPrimaryAudio", "switcherPrimaryRecordsForReplay", "replayIncludesProgram",
        "networkSourceURL", "mockSource", "mockSampleFileURL", "mockFormat", "bufferDurationSeconds",
        "keepWholeRecording", "defaultDelaySeconds", "pauseOnEnterReplay", "returnToLiveAtBufferEnd",
        "preRollSeconds", "postRollSeconds", "codec", "recordInputs", "mediaInputOptions", "recordedInputID",
        "inputRecordingCodec", "segmentDurationSeconds", "ramRingBudgetMB", "recordingRootURL", "clipDirectoryURL",
        "minimumFreeSpaceGB", "monitorLive", "monitorVolume", "monitorOutputDeviceUID", "meterChannelCount",
        "audioMixer", "newInputsFollowVideo", "newInputBuses", "newInputAudioDelayMs", "fadeToBlackIncludesAudio",
        "showInputMeters", "replayInputAudio", "showSafeAreas", "showTimecodeOverlay", "selectedStreamPresetID",
        "alsoStreamToPresetIDs", "hardwareOutput", "ndiOutput", "ndiDiscovery", "srtInputs", "programDelayEnabled",
        "programDelaySeconds", "minimumSafetySeconds", "delayWarningSeconds", "programStartsWhenBuilt",
        "killRequiresConfirmation", "emergencyFallback", "operatorMode", "editAudioFadeMs", "recordProgramOutput",
        "delayWaitsForMedia", "catchUpAtPauses", "delayChangesBySpeed", "delaySpeedPercent", "soundBackground",
        "snapCutsToPauses", "holdWhileBuilding", "showAfterHolding", "useMockStreaming", "autoStartPostShow",
        "stopRecordingAfterStream", "confirmBeforeStopStream", "goLiveTransition", "programTransition",
        "defaultImageDuration", "outputDisplayID", "showOutputWindow", "mediaDownloadsURL", "appearance"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(keys.size(), 87u);
}

TEST(AppSettings, RunModeDefaultsApplyOnlyToAbsentKeys) {
    struct Case {
        const char* name;
        RunMode mode;
        bool monitorInputsWhenIdle, keepRecordingAfterStop, inputsStartInPreview, catchUpAtPauses,
            delayChangesBySpeed, replayIncludesProgram, programStartsWhenBuilt;
    };
    const std::vector<Case> cases{
        {"normal", normalRun(), true, true, true, true, true, false, false},
        {"test", testRun(), false, false, false, false, false, true, true},
        {"snapshot", snapshotRun(), false, true, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings s(storeWith({}), c.mode);
        EXPECT_EQ(s.monitorInputsWhenIdle(), c.monitorInputsWhenIdle);
        EXPECT_EQ(s.keepRecordingAfterStop(), c.keepRecordingAfterStop);
        EXPECT_EQ(s.inputsStartInPreview(), c.inputsStartInPreview);
        EXPECT_EQ(s.catchUpAtPauses(), c.catchUpAtPauses);
        EXPECT_EQ(s.delayChangesBySpeed(), c.delayChangesBySpeed);
        EXPECT_EQ(s.replayIncludesProgram(), c.replayIncludesProgram);
        EXPECT_EQ(s.programStartsWhenBuilt(), c.programStartsWhenBuilt);

        AppSettings stored(storeWith({{"monitorInputsWhenIdle", true}, {"programStartsWhenBuilt", false}}), c.mode);
        EXPECT_TRUE(stored.monitorInputsWhenIdle());
        EXPECT_FALSE(stored.programStartsWhenBuilt());
    }
}

TEST(AppSettings, LoadClampsStoredNumbersToTheirRanges) {
    const std::vector<std::pair<const char*, std::vector<std::pair<json, double>>>> table{
        {"switcherFadeSeconds", {{7, 5.0}, {10, 5.0}, {0, 0.1}, {"nan", 0.1}, {2, 2}}},
        {"fadeToBlackSeconds", {{-1, 0}, {6, 5.0}}},
        {"overlayFadeSeconds", {{0.05, 0.1}, {4, 3.0}}},
        {"delaySpeedPercent", {{40, 25}, {0, 1}, {0.5, 1}, {"nan", 1}}},
        {"newInputAudioDelayMs", {{1500, 1000}, {-20, 0}, {"nan", 0}}},
        {"delayWarningSeconds", {{-1, 0}, {-3, 0}, {12, 12}, {"nan", 0}}},
        {"editAudioFadeMs", {{400, 250}, {"inf", 250}, {"-inf", 0}, {"nan", 0}, {12, 12}}},
        {"bufferDurationSeconds", {{-5, -5}, {0, 0}}},
        {"programDelaySeconds", {{-2, -2}}},
    };
    for (const auto& [key, rows] : table) {
        for (const auto& [stored, expected] : rows) {
            SCOPED_TRACE(std::string(key) + " = " + stored.dump());
            AppSettings s(storeWith({{key, stored}}), normalRun());
            const SettingSlot* slot = nullptr;
            for (auto* setting : s.settingsInLoadOrder())
                if (setting->key() == key) slot = setting;
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(static_cast<const Setting<double>*>(slot)->get(), expected);
        }
    }
}

TEST(AppSettings, StoredNaNAndInfinityOfANumberKeyAreKeptAsText) {
    auto store = storeWith({});
    AppSettings s(store, normalRun());
    s.monitorVolume.set(nan);
    EXPECT_EQ(*store->object("monitorVolume"), json("nan"));
    AppSettings again(store, normalRun());
    EXPECT_TRUE(std::isnan(again.monitorVolume()));
}

TEST(AppSettings, AssignmentSavesEveryTimeButNotifiesOnlyOnChange) {
    auto store = storeWith({});
    AppSettings s(store, normalRun());
    int notified = 0;
    auto codecListener = s.codec.connect([&](RecordingCodec) { ++notified; });
    store->writes.clear();

    s.codec.set(RecordingCodec::proRes422);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(store->writes, std::vector<std::string>{"set codec"});
    s.codec.set(RecordingCodec::h264Intra);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(*store->object("codec"), json("h264Intra"));

    int deviceNotified = 0;
    auto deviceListener = s.selectedDeviceID.connect([&](const auto&) { ++deviceNotified; });
    s.selectedDeviceID.set(std::nullopt);
    EXPECT_EQ(deviceNotified, 0);
    const CaptureDeviceID device{CaptureManufacturer::mock, "pattern-1"};
    s.selectedDeviceID.set(device);
    s.selectedDeviceID.set(device);
    EXPECT_EQ(deviceNotified, 1);
    EXPECT_EQ(*store->object("selectedDeviceID"), toJson(device));
    s.selectedDeviceID.set(std::nullopt);
    EXPECT_FALSE(store->object("selectedDeviceID"));
    EXPECT_EQ(deviceNotified, 2);
}

TEST(AppSettings, EditAudioFadeIsClampedOnEveryAssignment) {
    const std::vector<std::pair<double, double>> cases{{300, 250}, {1000, 250}, {-5, 0},   {inf, 250},
                                                       {-inf, 0},  {nan, 0},    {12, 12}};
    for (const auto& [assigned, expected] : cases) {
        SCOPED_TRACE(assigned);
        auto store = storeWith({});
        AppSettings s(store, normalRun());
        s.editAudioFadeMs.set(assigned);
        EXPECT_EQ(s.editAudioFadeMs(), expected);
        EXPECT_EQ(*store->object("editAudioFadeMs"), json(expected));
    }
}

TEST(AppSettings, DelayIsSwitchedOffOnceByTheMigration) {
    auto store = storeWith({{"programDelayEnabled", true}});
    AppSettings first(store, normalRun());
    EXPECT_FALSE(first.programDelayEnabled());
    EXPECT_EQ(*store->object("programDelayEnabled"), json(false));
    EXPECT_EQ(*store->object("switcherFirstDelayOff"), json(true));

    first.programDelayEnabled.set(true);
    AppSettings second(store, normalRun());
    EXPECT_TRUE(second.programDelayEnabled());

    auto migrated = storeWith({{"programDelayEnabled", true}, {"switcherFirstDelayOff", true}});
    AppSettings kept(migrated, normalRun());
    EXPECT_TRUE(kept.programDelayEnabled());
    EXPECT_TRUE(migrated->writes.empty());
}

TEST(AppSettings, TextKindsReadBackByTheirRules) {
    const auto id = Uuid::random();
    AppSettings s(storeWith({{"codec", "prores"},
                             {"inputRecordingCodec", "h264Intra"},
                             {"appearance", "Light"},
                             {"switcherTransitionKind", "zoom"},
                             {"mockSource", "sampleFile"},
                             {"recordedInputID", "not-a-uuid"},
                             {"selectedStreamPresetID", id.toString()},
                             {"networkSourceURL", 42},
                             {"switcherPrimaryName", "Cam 1"},
                             {"mockSampleFileURL", "/media/clip.mov"},
                             {"recordingRootURL", ""},
                             {"clipDirectoryURL", "/mnt/clips"}}),
                  normalRun());
    EXPECT_EQ(s.codec(), RecordingCodec::proRes422);
    EXPECT_EQ(s.inputRecordingCodec(), RecordingCodec::h264Intra);
    EXPECT_EQ(s.appearance(), AppearanceMode::dark);
    EXPECT_EQ(s.switcherTransitionKind(), SwitcherTransitionKind::zoom);
    EXPECT_EQ(s.mockSource(), MockSource::sampleFile);
    EXPECT_EQ(s.recordedInputID(), std::nullopt);
    EXPECT_EQ(s.selectedStreamPresetID(), id);
    EXPECT_EQ(s.networkSourceURL(), "42");
    EXPECT_EQ(s.switcherPrimaryName(), "Cam 1");
    EXPECT_EQ(s.mockSampleFileURL(), std::filesystem::path("/media/clip.mov"));
    // An empty folder text would be the current folder: the default folder is used instead.
    EXPECT_EQ(s.recordingRootURL(), AppSettings::defaultRecordingRoot(normalRun()));
    EXPECT_EQ(s.clipDirectoryURL(), std::filesystem::path("/mnt/clips"));

    AppSettings light(storeWith({{"appearance", "light"}, {"codec", "unknown"}, {"inputRecordingCodec", "unknown"}}),
                      normalRun());
    EXPECT_EQ(light.appearance(), AppearanceMode::light);
    EXPECT_EQ(light.codec(), RecordingCodec::proRes422);
    EXPECT_EQ(light.inputRecordingCodec(), RecordingCodec::proRes422Proxy);
}

TEST(AppSettings, UndecodableStructuredValueLoadsItsDefaultAndIsKeptAside) {
    const auto good = Uuid::random();
    const json srtInput = {{"id", good.toString()}, {"name", "Field"}, {"mode", {{"listener", {{"port", 9000}}}}},
                           {"latencyMs", 120}, {"streamID", ""}};
    json brokenSrt = srtInput;
    brokenSrt.erase("latencyMs");
    const json srtList = json::array({srtInput, brokenSrt});
    const json presetIDs = json::array({good.toString(), "nope"});
    auto store = storeWith({{"srtInputs", srtList},
                            {"alsoStreamToPresetIDs", presetIDs},
                            {"captureConfiguration", {{"connection", "sdi"}}},
                            {"ndiOutput", "Studio"}});
    test::LogCapture log;
    AppSettings s(store, normalRun());

    EXPECT_TRUE(s.srtInputs().empty());
    EXPECT_TRUE(s.alsoStreamToPresetIDs().empty());
    EXPECT_EQ(s.captureConfiguration(), AppSettings::defaultCaptureConfiguration());
    EXPECT_EQ(s.ndiOutput(), NDIOutputSettings{});
    // What was stored is still there, and also under a key the next assignment does not touch.
    EXPECT_EQ(*store->object("srtInputs"), srtList);
    EXPECT_EQ(*store->object("srtInputs.unreadable"), srtList);
    EXPECT_EQ(*store->object("alsoStreamToPresetIDs.unreadable"), presetIDs);
    EXPECT_EQ(*store->object("captureConfiguration"), json({{"connection", "sdi"}}));
    s.srtInputs.set({});
    EXPECT_EQ(*store->object("srtInputs.unreadable"), srtList);

    size_t warnings = 0;
    for (const auto& entry : log.entries())
        if (entry.level == LogLevel::warning && entry.message.find("cannot be read") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 4u);

    // Another undecodable value at a later launch goes beside the first, which stays.
    const json otherList = json::array({brokenSrt});
    store->set("srtInputs", otherList);
    AppSettings again(store, normalRun());
    EXPECT_EQ(*store->object("srtInputs.unreadable"), srtList);
    EXPECT_EQ(*store->object("srtInputs.unreadable-2"), otherList);
    AppSettings third(store, normalRun());
    EXPECT_FALSE(store->object("srtInputs.unreadable-3")) << "the same value is not kept twice";
}

TEST(AppSettings, OverlaysAreNormalisedToFourSlots) {
    const auto asset = Uuid::random();
    const json slot2 = toJson(OverlaySetting{2, OverlayContent::media(asset), false});
    const json slot7 = toJson(OverlaySetting{7, OverlayContent::media(Uuid::random()), true});
    AppSettings two(storeWith({{"overlays", json::array({slot2, slot7})}}), normalRun());
    ASSERT_EQ(two.overlays().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(two.overlays()[i].number, i + 1);
        EXPECT_EQ(two.overlays()[i].content.has_value(), i == 1);
    }
    EXPECT_EQ(*two.overlays()[1].content->mediaID(), asset);
    EXPECT_FALSE(two.overlays()[1].fades);

    json five = json::array();
    for (int n = 1; n <= 5; ++n) five.push_back(toJson(OverlaySetting{n, std::nullopt, true}));
    AppSettings fiveSlots(storeWith({{"overlays", five}}), normalRun());
    EXPECT_EQ(fiveSlots.overlays(), OverlaySetting::defaults());
}

TEST(AppSettings, NewInputAudio) {
    AppSettings s(storeWith({}), normalRun());
    auto audio = s.newInputAudio();
    EXPECT_EQ(audio.mode, SwitcherAudioMode::follow);
    EXPECT_EQ(audio.buses, std::set<AudioBus>{AudioBus::master});

    s.newInputsFollowVideo.set(false);
    s.newInputBuses.set({});
    EXPECT_EQ(s.newInputAudio().mode, SwitcherAudioMode::on);
    EXPECT_EQ(s.newInputAudio().buses, std::set<AudioBus>{AudioBus::master});
    s.newInputBuses.set({AudioBus::a, AudioBus::b});
    EXPECT_EQ(s.newInputAudio().buses, (std::set<AudioBus>{AudioBus::a, AudioBus::b}));

    for (auto [delay, expected] : std::vector<std::pair<double, double>>{{-20, 0}, {1500, 1000}, {1000, 1000}, {nan, 0}}) {
        s.newInputAudioDelayMs.set(delay);
        EXPECT_EQ(s.newInputAudio().delayMs, expected) << delay;
    }
    auto plain = s.newInputAudio();
    plain.delayMs = 0;
    plain.buses = {AudioBus::master};
    EXPECT_EQ(plain, SwitcherAudioSetting(SwitcherAudioMode::on, 0, false));
}

TEST(AppSettings, OptionalAndListKeysKeepTheirStoredForm) {
    auto store = storeWith({});
    AppSettings s(store, normalRun());
    s.alsoStreamToPresetIDs.set({});
    EXPECT_EQ(*store->object("alsoStreamToPresetIDs"), json::array());
    s.recordedInputID.set(Uuid::random());
    s.recordedInputID.set(std::nullopt);
    EXPECT_FALSE(store->object("recordedInputID"));
    s.switcherOutputFormat.set(std::nullopt);
    EXPECT_FALSE(store->object("switcherOutputFormat"));
    s.switcherPrimaryName.set(std::nullopt);
    EXPECT_FALSE(store->object("switcherPrimaryName"));
    s.ramRingBudgetMB.set(2048);
    EXPECT_TRUE(store->object("ramRingBudgetMB")->is_number_integer());
    s.showSafeAreas.set(true);
    EXPECT_TRUE(store->object("showSafeAreas")->is_boolean());
}

TEST(AppSettings, StructuredValueWithANumberJSONCannotHoldIsRefused) {
    auto store = storeWith({});
    AppSettings s(store, normalRun());
    AudioMixerSettings mixer;
    mixer.masterDB = -6;
    s.audioMixer.set(mixer);
    int notified = 0;
    auto mixerListener = s.audioMixer.connect([&](const auto&) { ++notified; });
    test::LogCapture log;

    AudioMixerSettings broken = mixer;
    broken.busA.gainDB = nan;
    s.audioMixer.set(broken);
    EXPECT_EQ(s.audioMixer(), mixer);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(*store->object("audioMixer"), json(mixer));
    s.programTransition.set(TransitionStyle::fade(inf));
    EXPECT_EQ(s.programTransition(), TransitionStyle::cut());
    EXPECT_EQ(log.entries().size(), 2u);
}

TEST(AppSettings, EverySettingIsRememberedAcrossLaunches) {
    test::TemporaryFolder folder;
    const auto path = folder.path() / "suite.json";
    const auto inputID = Uuid::random();
    const auto presetID = Uuid::random();
    SwitcherInputSetting input;
    input.id = inputID;
    input.deviceID = {CaptureManufacturer::ndi, "Studio A"};
    input.name = "Studio";
    input.configuration = AppSettings::defaultCaptureConfiguration();
    input.configuration.format.frameRate = FrameRate(1001, 30000);
    input.audio.gainDB = -4.5;
    input.audio.buses = {AudioBus::a};
    input.audio.eq.isOn = true;
    input.audio.eq.bandsDB[3] = 6;
    input.recordsForReplay = false;
    HardwareOutputSettings hardware{true, "dl-1", HardwareOutputConnection::hdmi, 0x48703539, true, 8};
    AudioMixerSettings mixer{-3, {-10, true, "bus-a-device"}, {0, false, std::nullopt}};
    {
        AppSettings s(std::make_shared<JsonFileDefaultsStore>(path), normalRun());
        s.selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::mock, "pattern-1"});
        s.switcherInputs.set({input});
        s.switcherOutputFormat.set(input.configuration.format);
        s.mediaInputOptions.set({{"media:" + inputID.toString(), MediaInputOptions{true, false}}});
        s.srtInputs.set({SRTInputSetting{inputID, "Remote", SRTReceiverMode::caller("relay.example", 9000), 200, "cam"}});
        s.alsoStreamToPresetIDs.set({presetID});
        s.selectedStreamPresetID.set(presetID);
        s.hardwareOutput.set(hardware);
        s.ndiOutput.set({true, "Truck"});
        s.audioMixer.set(mixer);
        s.newInputBuses.set({AudioBus::master, AudioBus::b});
        s.emergencyFallback.set(EmergencyFallback::media(presetID));
        s.soundBackground.set(SoundBackground::picture(inputID));
        s.goLiveTransition.set(TransitionStyle::dissolve(1.5));
        s.overlays.set(OverlaySetting::normalised({OverlaySetting{3, OverlayContent::media(presetID), false}}));
        s.mockSampleFileURL.set(std::filesystem::path("/media/sample.mov"));
        s.recordingRootURL.set("/mnt/record");
        s.appearance.set(AppearanceMode::light);
        s.codec.set(RecordingCodec::hevcIntra);
        s.ramRingBudgetMB.set(512);
        s.programDelaySeconds.set(45.5);
        s.autoStartCapture.set(true);
    }
    AppSettings again(std::make_shared<JsonFileDefaultsStore>(path), normalRun());
    EXPECT_EQ(again.selectedDeviceID(), (CaptureDeviceID{CaptureManufacturer::mock, "pattern-1"}));
    EXPECT_EQ(again.switcherInputs(), std::vector<SwitcherInputSetting>{input});
    EXPECT_EQ(again.switcherOutputFormat(), input.configuration.format);
    EXPECT_EQ(again.mediaInputOptions().at("media:" + inputID.toString()), (MediaInputOptions{true, false}));
    EXPECT_EQ(again.srtInputs().at(0).mode, SRTReceiverMode::caller("relay.example", 9000));
    EXPECT_EQ(again.alsoStreamToPresetIDs(), std::vector<Uuid>{presetID});
    EXPECT_EQ(again.selectedStreamPresetID(), presetID);
    EXPECT_EQ(again.hardwareOutput(), hardware);
    EXPECT_EQ(again.ndiOutput(), (NDIOutputSettings{true, "Truck"}));
    EXPECT_EQ(again.audioMixer(), mixer);
    EXPECT_EQ(again.newInputBuses(), (std::set<AudioBus>{AudioBus::master, AudioBus::b}));
    EXPECT_EQ(again.emergencyFallback(), EmergencyFallback::media(presetID));
    EXPECT_EQ(again.soundBackground(), SoundBackground::picture(inputID));
    EXPECT_EQ(again.goLiveTransition(), TransitionStyle::dissolve(1.5));
    EXPECT_TRUE(again.overlays()[2].content.has_value());
    EXPECT_EQ(again.mockSampleFileURL(), std::filesystem::path("/media/sample.mov"));
    EXPECT_EQ(again.recordingRootURL(), std::filesystem::path("/mnt/record"));
    EXPECT_EQ(again.appearance(), AppearanceMode::light);
    EXPECT_EQ(again.codec(), RecordingCodec::hevcIntra);
    EXPECT_EQ(again.ramRingBudgetMB(), 512);
    EXPECT_EQ(again.programDelaySeconds(), 45.5);
    EXPECT_TRUE(again.autoStartCapture());
}

TEST(AppSettings, DefaultFoldersOfADevelopmentCopy) {
    const RunMode dev{"com.torvanel.Velmorant.dev", false, false};
    EXPECT_EQ(AppSettings::defaultRecordingRoot(dev).filename(), "Ombrel Recordings (Dev)");
    EXPECT_EQ(AppSettings::defaultClipDirectory(dev).filename(), "Ombrel Clips (Dev)");
    EXPECT_EQ(AppSettings::defaultMediaDownloads(dev).filename(), "Velmorant Media (Dev)");
    EXPECT_EQ(AppSettings::defaultMediaDownloads(normalRun()).filename(), "Velmorant Media");
    EXPECT_EQ(AppSettings::programDelayPresets(),
              (std::vector<double>{10, 15, 30, 45, 60, 90, 300, 600, 900, 1200, 1500, 1800}));
}

TEST(RunMode, DevelopmentCopyAndSnapshotArgument) {
    struct Case {
        std::string appID;
        bool testRun;
        std::vector<std::string> arguments;
        bool snapshot, development;
    };
    const std::vector<Case> cases{
        {"com.torvanel.Velmorant", false, {"velmorant"}, false, false},
        {"com.torvanel.Velmorant.dev", false, {"velmorant"}, false, true},
        {"com.torvanel.Velmorant.devtools", false, {"velmorant"}, false, false},
        {"com.torvanel.Velmorant", false, {"velmorant", "--snapshot"}, true, true},
        {"com.torvanel.Velmorant", false, {"velmorant", "--snapshot=1"}, false, false},
        {"com.torvanel.Velmorant", true, {"velmorant"}, false, true},
    };
    for (const auto& c : cases) {
        auto mode = RunMode::from(c.appID, c.testRun, c.arguments);
        EXPECT_EQ(mode.snapshotRun, c.snapshot) << c.appID << " " << c.arguments.back();
        EXPECT_EQ(mode.isDevelopmentCopy(), c.development) << c.appID << " " << c.arguments.back();
    }
    EXPECT_TRUE(RunMode::current().testRun);
}

TEST(AppSettings, SuitesOfEachRunMode) {
    const RunMode testWithSnapshot = RunMode::from("com.torvanel.Velmorant", true, {"velmorant", "--snapshot"});
    EXPECT_EQ(AppSettings::appDefaults(testWithSnapshot), DefaultsSuites::open(DefaultsSuites::testSuiteName));
    EXPECT_EQ(AppSettings::appDefaults(), DefaultsSuites::open(DefaultsSuites::testSuiteName));
    EXPECT_EQ(AppSettings::appDefaults(normalRun()), DefaultsSuites::open("com.torvanel.Velmorant"));

    // What an earlier snapshot run left is gone when this process first uses the suite; within
    // the process it is one store.
    const auto snapshotFile = DefaultsSuites::file(DefaultsSuites::snapshotSuiteName);
    std::filesystem::create_directories(snapshotFile.parent_path());
    writeJsonAtomically(snapshotFile, json{{"appearance", "light"}});
    auto first = AppSettings::appDefaults(snapshotRun());
    EXPECT_TRUE(first->keys().empty());
    first->set("appearance", "system");
    auto second = AppSettings::appDefaults(snapshotRun());
    EXPECT_EQ(first, second);
    EXPECT_EQ(*second->object("appearance"), json("system"));
}

}  // namespace
}  // namespace velmorant
