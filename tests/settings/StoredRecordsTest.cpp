#include <gtest/gtest.h>

#include "base/Json.h"
#include "devices/outputs/HardwareOutputSettings.h"
#include "ingest/srt/SRTInputSetting.h"
#include "media/SoundBackground.h"
#include "program/MediaInputOptions.h"
#include "program/SwitcherInputSetting.h"

namespace velmorant {
namespace {

using nlohmann::json;

TEST(SwitcherAudioSetting, DecodesLenientlyKeyByKey) {
    EXPECT_EQ(switcherAudioSettingFromJson(json::object()), SwitcherAudioSetting::make(SwitcherAudioMode::follow, 0, false));

    auto clamped = switcherAudioSettingFromJson(
        {{"gainDB", 25}, {"trimDB", -3}, {"delayMs", 5000}, {"balance", -4}, {"mode", "loud"}, {"muted", "yes"}});
    EXPECT_EQ(clamped.gainDB, 10);
    EXPECT_EQ(clamped.trimDB, 0);
    EXPECT_EQ(clamped.delayMs, 1000);
    EXPECT_EQ(clamped.balance, -1);
    EXPECT_EQ(clamped.mode, SwitcherAudioMode::follow);
    EXPECT_FALSE(clamped.muted);

    EXPECT_EQ(switcherAudioSettingFromJson({{"buses", {"A", "X"}}}).buses, std::set<AudioBus>{AudioBus::master});
    EXPECT_EQ(switcherAudioSettingFromJson({{"buses", {"A", "B"}}}).buses, (std::set<AudioBus>{AudioBus::a, AudioBus::b}));
    auto eq = switcherAudioSettingFromJson({{"eq", {{"isOn", true}, {"bandsDB", {20, -30, 3}}}}}).eq;
    EXPECT_TRUE(eq.isOn);
    EXPECT_EQ(eq.bandsDB, (std::array<double, 10>{12, -12, 3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_THROW(switcherAudioSettingFromJson(json::array()), JsonDecodeError);

    SwitcherAudioSetting full = SwitcherAudioSetting::make(SwitcherAudioMode::off, -12, true);
    full.channel = AudioChannelMode::left;
    full.gate.isOn = true;
    full.compressor = {4, -30};
    EXPECT_EQ(toJson(full).size(), 11u);
    EXPECT_EQ(switcherAudioSettingFromJson(toJson(full)), full);
}

TEST(SwitcherInputSetting, RequiresItsIdentityAndDefaultsTheRest) {
    SwitcherInputSetting input;
    input.id = Uuid::random();
    input.deviceID = {CaptureManufacturer::mock, "pattern-1"};
    input.name = "Camera";
    json stored = toJson(input);
    stored.erase("audio");
    stored.erase("recordsForReplay");
    auto decoded = switcherInputSettingFromJson(stored);
    EXPECT_EQ(decoded.audio, SwitcherAudioSetting::make(SwitcherAudioMode::follow, 0, false));
    EXPECT_TRUE(decoded.recordsForReplay);

    for (const char* key : {"id", "deviceID", "name", "configuration"}) {
        json missing = toJson(input);
        missing.erase(key);
        EXPECT_THROW(switcherInputSettingFromJson(missing), JsonDecodeError) << key;
    }
    json badAudio = toJson(input);
    badAudio["audio"] = 3;
    EXPECT_THROW(switcherInputSettingFromJson(badAudio), JsonDecodeError);
    EXPECT_EQ(SwitcherInputSetting::primaryID.toString(), "5C0F0000-0000-4000-8000-000000000001");
}

TEST(StoredRecords, OptionalFieldsAreLeftOutAndLenientKeysFallBack) {
    EXPECT_EQ(toJson(MediaInputOptions{}), json({{"autoPlay", true}}));
    EXPECT_EQ(mediaInputOptionsFromJson(json::object()), MediaInputOptions{});
    EXPECT_THROW(mediaInputOptionsFromJson({{"autoPlay", "yes"}}), JsonDecodeError);

    EXPECT_EQ(toJson(HardwareOutputSettings{}),
              json({{"enabled", false}, {"connection", "automatic"}, {"tenBit", false}, {"audioChannels", 2}}));
    EXPECT_EQ(hardwareOutputSettingsFromJson({{"connection", "SDI"}}).connection, HardwareOutputConnection::automatic);
    EXPECT_THROW(hardwareOutputSettingsFromJson({{"tenBit", 1}}), JsonDecodeError);

    EXPECT_EQ(soundBackgroundFromJson({{"lastPicture", json::object()}, {"other", 1}}), SoundBackground::lastPicture());
    EXPECT_THROW(soundBackgroundFromJson({{"black", json::object()}, {"lastPicture", json::object()}}), JsonDecodeError);
    EXPECT_THROW(srtReceiverModeFromJson(json::object()), JsonDecodeError);
    EXPECT_EQ(srtReceiverModeFromJson(toJson(SRTReceiverMode::listener(9000))), SRTReceiverMode::listener(9000));
}

}  // namespace
}  // namespace velmorant
