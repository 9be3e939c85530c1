#include "engine/CoordinatorConfiguration.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "support/TestSupport.h"
#include "ingest/srt/SRTInputSetting.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsStore.h"
#include "streaming/StreamPreset.h"

namespace velmorant {
namespace {

namespace config = CoordinatorConfiguration;

std::unique_ptr<AppSettings> makeSettings() {
    return std::make_unique<AppSettings>(std::make_shared<InMemoryDefaultsStore>(), test::testRun());
}

TEST(CoordinatorConfigurationTest, FreeSpaceAndRingBudgetBecomeBytes) {
    struct Case {
        double gigabytes;
        int64_t ringMB;
        int64_t minimumFreeBytes, reclaimBelowBytes, ringBytes;
    };
    const Case cases[] = {
        {10, 1024, 10'000'000'000, 20'000'000'000, 1'073'741'824},
        {0.5, 256, 500'000'000, 10'500'000'000, 268'435'456},
        {0, 0, 0, 10'000'000'000, 0},
        // Truncated toward zero.
        {1.9999999999, 1, 1'999'999'999, 11'999'999'999, 1'048'576},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gigabytes);
        auto settings = makeSettings();
        settings->minimumFreeSpaceGB.set(c.gigabytes);
        settings->ramRingBudgetMB.set(c.ringMB);
        const RecordingConfiguration configuration = config::recordingConfiguration(*settings);
        EXPECT_EQ(configuration.minimumFreeBytes, c.minimumFreeBytes);
        EXPECT_EQ(configuration.reclaimBelowBytes, c.reclaimBelowBytes);
        EXPECT_EQ(configuration.ramRingBudgetBytes, c.ringBytes);
        EXPECT_EQ(config::inputRecorderSettings(*settings).minimumFreeBytes, c.minimumFreeBytes);
    }
}

TEST(CoordinatorConfigurationTest, ValuesOutsideTheByteRangeAreClampedWithAWarning) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double gigabytes;
        int64_t expected;
    };
    const Case cases[] = {
        {nan, 10'000'000'000},  // the setting's default, 10 GB
        {inf, config::maxFreeBytes},
        {1e12, config::maxFreeBytes},
        {-inf, 0},
        {-3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gigabytes);
        test::LogCapture log;
        EXPECT_EQ(config::freeSpaceBytes(c.gigabytes, 10), c.expected);
        // The reclaim threshold above the largest value still fits.
        EXPECT_GE(c.expected + config::reclaimMarginBytes, c.expected);
    }
    EXPECT_EQ(config::maxFreeBytes + config::reclaimMarginBytes, std::numeric_limits<int64_t>::max());

    test::LogCapture log;
    EXPECT_EQ(config::freeSpaceBytes(-7.25, 10), 0);
    EXPECT_EQ(config::ringBudgetBytes(std::numeric_limits<int64_t>::max()), (std::numeric_limits<int64_t>::max() >> 20) << 20);
    EXPECT_EQ(config::ringBudgetBytes(-1), 0);
    const auto messages = log.messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.find("Minimum free space of -7.25") == 0; }));
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.find("RAM ring budget of -1 MB") == 0; }));
}

TEST(CoordinatorConfigurationTest, TheBuildersCopyTheirSettings) {
    test::TemporaryFolder folder;
    auto settings = makeSettings();
    settings->recordingRootURL.set(folder.path());
    settings->codec.set(RecordingCodec::proRes422HQ);
    settings->inputRecordingCodec.set(RecordingCodec::proRes422LT);
    settings->segmentDurationSeconds.set(6);
    settings->bufferDurationSeconds.set(600);
    settings->keepWholeRecording.set(true);
    settings->recordInputs.set(false);

    const RecordingConfiguration main = config::recordingConfiguration(*settings);
    EXPECT_EQ(main.rootURL, folder.path());
    EXPECT_EQ(main.codec, RecordingCodec::proRes422HQ);
    EXPECT_EQ(main.segmentSeconds, 6);
    EXPECT_EQ(main.bufferSeconds, 600);
    EXPECT_TRUE(main.keepsEverything);
    EXPECT_FALSE(main.fixedSessionDirectory);

    const InputRecorders::Settings inputs = config::inputRecorderSettings(*settings);
    EXPECT_FALSE(inputs.enabled);
    EXPECT_EQ(inputs.rootURL, folder.path());
    EXPECT_EQ(inputs.codec, RecordingCodec::proRes422LT);
    EXPECT_EQ(inputs.segmentSeconds, 6);
    EXPECT_EQ(inputs.bufferSeconds, 600);
    EXPECT_TRUE(inputs.keepsEverything);
}

TEST(CoordinatorConfigurationTest, MasterGainFollowsTheMasterLevel) {
    const std::pair<double, float> cases[] = {
        {-90, 0.0f}, {-60, 0.0f}, {-59.9, 0.00101f}, {-6, 0.501f}, {0, 1.0f}, {10, 3.162f}, {12, 3.162f},
        {std::numeric_limits<double>::quiet_NaN(), 0.0f}, {std::numeric_limits<double>::infinity(), 3.162f},
        {-std::numeric_limits<double>::infinity(), 0.0f},
    };
    for (const auto& [db, gain] : cases) {
        SCOPED_TRACE(db);
        EXPECT_NEAR(config::masterGain(db), gain, 0.001f);
    }
}

TEST(CoordinatorConfigurationTest, TheLaunchSelectionKeepsAChoiceAndOtherwiseTakesTheFirstPreset) {
    StreamPreset first, second;
    const Uuid missing = Uuid::random();
    EXPECT_EQ(config::launchPresetSelection({first, second}, std::nullopt), first.id);
    EXPECT_EQ(config::launchPresetSelection({first, second}, second.id), second.id);
    EXPECT_EQ(config::launchPresetSelection({first, second}, missing), missing);
    EXPECT_EQ(config::launchPresetSelection({}, std::nullopt), std::nullopt);
    EXPECT_EQ(config::launchPresetSelection({}, missing), missing);
}

TEST(CoordinatorConfigurationTest, StreamStatusFlagsFollowThePresetAndItsKey) {
    StreamPreset youtube;
    youtube.name = "YouTube";
    youtube.destination = StreamDestinationKind::youtube;
    youtube.serverURL = "rtmp://a.rtmp.youtube.com/live2";
    youtube.eventName = "Final";
    youtube.height = 720;
    youtube.frameRate = FrameRate{1001, 60000};
    youtube.videoBitrate = 4'500'000;
    StreamPreset srt;
    srt.destination = StreamDestinationKind::srt;
    srt.serverURL = "srt://127.0.0.1:9000";
    StreamPreset badSRT = srt;
    badSRT.serverURL = "not a link";
    ASSERT_TRUE(youtube.isValidURL());
    ASSERT_TRUE(srt.isValidURL());
    ASSERT_FALSE(badSRT.isValidURL());

    struct Case {
        const char* name;
        const StreamPreset* preset;
        SecretLookup key;
        bool hasKey, isConfigured;
    };
    const Case cases[] = {
        {"youtube without key", &youtube, SecretLookup::notFound(), false, false},
        {"youtube with empty key", &youtube, SecretLookup::found(""), true, true},
        {"youtube, store unreadable", &youtube, SecretLookup::failed("locked"), false, false},
        {"srt without key", &srt, SecretLookup::notFound(), false, true},
        {"srt with bad address", &badSRT, SecretLookup::notFound(), false, false},
        {"srt with bad address and key", &badSRT, SecretLookup::found("k"), true, false},
        {"no presets", nullptr, SecretLookup::found("k"), false, false},
    };
    StreamStatus before;
    before.presetName = "Earlier";
    before.destination = StreamDestinationKind::customRTMP;
    before.resolutionName = "1080p30";
    before.lastError = "timed out";
    before.state = StreamState::offline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        before.isConfigured = before.hasKey = true;
        const StreamStatus after = config::configuredStreamStatus(before, c.preset, c.key);
        EXPECT_EQ(after.hasKey, c.hasKey);
        EXPECT_EQ(after.isConfigured, c.isConfigured);
        EXPECT_EQ(after.lastError, before.lastError);
        EXPECT_EQ(after.state, before.state);
        if (!c.preset) {
            EXPECT_EQ(after.presetName, "Earlier");
            EXPECT_EQ(after.resolutionName, "1080p30");
        }
    }
    const StreamStatus filled = config::configuredStreamStatus(before, &youtube, SecretLookup::notFound());
    EXPECT_EQ(filled.presetName, "YouTube");
    EXPECT_EQ(filled.destination, StreamDestinationKind::youtube);
    EXPECT_EQ(filled.resolutionName, "720p59.94");
    EXPECT_DOUBLE_EQ(filled.videoBitrateMbps, 4.5);
    EXPECT_EQ(filled.audioBitrate, 160'000);
    EXPECT_EQ(filled.eventName, "Final");
}

TEST(CoordinatorConfigurationTest, SRTPassphrasesAreFoundUnderTheInputsUpperCaseAccount) {
    SRTInputSetting input;
    input.id = Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d").value();

    InMemoryCredentialStore store;
    EXPECT_EQ(config::srtPassphrase(store, input), "");
    store.store("passphrase1", "srt-input-0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    EXPECT_EQ(config::srtPassphrase(store, input), "passphrase1");

    // A store that cannot be read is not "no passphrase": the input must not go unencrypted.
    struct LockedStore final : CredentialStore {
        void store(const std::string&, const std::string&) override {}
        SecretLookup secret(const std::string&) const override { return SecretLookup::failed("locked"); }
        void remove(const std::string&) override {}
    } locked;
    EXPECT_EQ(config::srtPassphrase(locked, input), std::nullopt);
}

}  // namespace
}  // namespace velmorant
