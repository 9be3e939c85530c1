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

TEST(SwitcherInputSetting, RequiresItsIdentityAndDefaultsTheRest) {
    SwitcherInputSetting input;
    input.id = Uuid::random();
    input.deviceID = {CaptureManufacturer::mock, "pattern-1"};
    input.name = "Camera";
    json stored = toJson(input);
    stored.erase("audio");
    stored.erase("recordsForReplay");
    auto decoded = switcherInputSettingFromJson(stored);
    EXPECT_EQ(decoded.audio, SwitcherAudioSetting(SwitcherAudioMode::follow, 0, false));
    EXPECT_TRUE(decoded.recordsForReplay);

    for (const char* key : {"id", "deviceID", "name", "configuration"}) {
        json missing = toJson(input);
        missing.erase(key);
        EXPECT_THROW(switcherInputSettingFromJson(missing), JsonDecodeError) << key;
    }
    // The strip inside is read leniently; only a strip that is no object fails the input.
    json loudAudio = toJson(input);
    loudAudio["audio"] = {{"gainDB", 99}, {"buses", {"A"}}, {"mode", 1}};
    auto loud = switcherInputSettingFromJson(loudAudio).audio;
    EXPECT_EQ(loud.gainDB, 10);
    EXPECT_EQ(loud.buses, std::set<AudioBus>{AudioBus::a});
    EXPECT_EQ(loud.mode, SwitcherAudioMode::follow);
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
