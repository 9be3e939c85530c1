/*
 * Decodes audio settings from JSON text and checks the result, then checks what is written back.
 * Rows in a table pair a JSON text with the expected fields; a loop parses each text, converts it
 * with get and compares, and SCOPED_TRACE adds the JSON to a failure message. The rows share one
 * policy: inside an object, a key that is missing or has the wrong type falls back to its default
 * and a number out of range is clamped, while a value that is not an object throws
 * JsonDecodeError. Writing does not clamp.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "audio/AudioBus.h"
#include "audio/AudioCompressor.h"
#include "audio/AudioEQ.h"
#include "audio/AudioMixerSettings.h"
#include "audio/AudioNoiseGate.h"
#include "base/Json.h"

using namespace velmorant;
using nlohmann::json;

namespace {

std::vector<double> bands(std::initializer_list<double> values) { return values; }

}  // namespace

TEST(AudioMixerSettings, DecodesLevelsClampedAndEachBusOnItsOwn) {
    struct Case {
        const char* json;
        double masterDB;
        AudioBusOutput busA;
        AudioBusOutput busB;
    };
    // Levels are held to −60 to 10 dB, for the master and for each bus: 12 becomes 10, −75 becomes
    // −60. A bad key costs only itself. In the fourth row masterDB is a string and decodes as 0,
    // yet busA still reads −3; in the seventh, a text for muted and a number for deviceUID give
    // false and no device.
    const Case cases[] = {
        {R"({})", 0, {}, {}},
        {R"({"masterDB": 12})", 10, {}, {}},
        {R"({"masterDB": -75})", -60, {}, {}},
        {R"({"masterDB": "loud", "busA": {"gainDB": -3}})", 0, {-3, false, {}}, {}},
        // A bus that is not an object takes the default; the other keys are still read.
        {R"({"masterDB": -6, "busA": 4, "busB": {"gainDB": 2, "muted": true, "deviceUID": "hdmi"}})", -6, {},
         {2, true, "hdmi"}},
        {R"({"busA": {"gainDB": 20}, "busB": {"gainDB": -100}})", 0, {10, false, {}}, {-60, false, {}}},
        {R"({"busA": {"muted": "true", "deviceUID": 7}, "extra": [1, 2]})", 0, {0, false, {}}, {}},
        {R"({"masterDB": null, "busA": null})", 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto settings = json::parse(c.json).get<AudioMixerSettings>();
        EXPECT_EQ(settings.masterDB, c.masterDB);
        EXPECT_EQ(settings.busA, c.busA);
        EXPECT_EQ(settings.busB, c.busB);
    }
}

TEST(AudioMixerSettings, NonObjectsFailSoTheStoreKeepsItsDefault) {
    // The list holds one text for each JSON type other than object. A bare null throws here,
    // although a null under a key such as busA only gives that key its default.
    for (const char* text : {"[]", "3", "\"mixer\"", "null", "true"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(json::parse(text).get<AudioMixerSettings>(), JsonDecodeError);
        EXPECT_THROW(json::parse(text).get<AudioBusOutput>(), JsonDecodeError);
        EXPECT_THROW(json::parse(text).get<AudioEQ>(), JsonDecodeError);
        EXPECT_THROW(json::parse(text).get<AudioCompressor>(), JsonDecodeError);
        EXPECT_THROW(json::parse(text).get<AudioNoiseGate>(), JsonDecodeError);
    }
}

TEST(AudioMixerSettings, WritesEveryKeyAsHeldAndTheDeviceOnlyWhenPresent) {
    AudioMixerSettings settings;
    settings.masterDB = 14;  // held above the range: written unchanged, read back as 10
    settings.busA = {12.5, true, std::nullopt};
    settings.busB = {-4, false, "usb-headset"};
    json written = settings;
    // Both sides are compared as JSON values, so neither key order nor 14 against 14.0 matters.
    // The missing deviceUID in busA does matter: an entry with null would make the two differ.
    EXPECT_EQ(written, json::parse(R"({"masterDB": 14, "busA": {"gainDB": 12.5, "muted": true},
                                       "busB": {"gainDB": -4, "muted": false, "deviceUID": "usb-headset"}})"));
    // Reading clamps where writing did not: 14 and 12.5 both come back as 10. busB was within
    // range, so it survives the round trip unchanged.
    auto read = written.get<AudioMixerSettings>();
    EXPECT_EQ(read.masterDB, 10);
    EXPECT_EQ(read.busA.gainDB, 10);
    EXPECT_FALSE(read.busA.deviceUID.has_value());
    EXPECT_FALSE(json(read.busA).contains("deviceUID"));
    EXPECT_EQ(read.busB, settings.busB);
}

TEST(AudioMixerSettings, EqualityAndHashingCoverEveryField) {
    AudioMixerSettings a, b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<AudioMixerSettings>{}(a), std::hash<AudioMixerSettings>{}(b));
    b.busB.deviceUID = "";
    EXPECT_NE(a, b);  // an empty id is not an absent one
    // The second b must collapse into the first, which needs equal hashes as well as operator==.
    // That leaves a and b, hence 2.
    std::unordered_set<AudioMixerSettings> set{a, b, b};
    EXPECT_EQ(set.size(), 2u);
}

TEST(AudioEQ, DecodesExactlyTenClampedBands) {
    struct Case {
        const char* json;
        bool isOn;
        std::vector<double> bandsDB;
    };
    const std::vector<double> flat(10, 0.0);
    // The result has ten bands whatever the array's length: extra gains are dropped and missing
    // ones are 0. Gains are held to ±12, so 20 and −30 become 12 and −12. One entry that is not a
    // number flattens the whole array instead of its own band: [1, "2", 3] gives ten zeros, while
    // isOn beside it is still read as true.
    const Case cases[] = {
        {R"({})", false, flat},
        {R"({"isOn": true, "bandsDB": [1,2,3,4,5,6,7,8,9,10,11,12]})", true, bands({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
        {R"({"bandsDB": [1.5, -2, 3]})", false, bands({1.5, -2, 3, 0, 0, 0, 0, 0, 0, 0})},
        {R"({"bandsDB": [20, -30]})", false, bands({12, -12, 0, 0, 0, 0, 0, 0, 0, 0})},
        {R"({"isOn": true, "bandsDB": [1, "2", 3]})", true, flat},
        {R"({"isOn": "yes", "bandsDB": 4})", false, flat},
        {R"({"bandsDB": [null]})", false, flat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto eq = json::parse(c.json).get<AudioEQ>();
        EXPECT_EQ(eq.isOn, c.isOn);
        EXPECT_EQ(eq.bandsDB, c.bandsDB);
    }
    EXPECT_EQ(AudioEQ{}.bandsDB, flat);
}

TEST(AudioEQ, LabelsBandCentresInWholeHertzOrKilohertz) {
    // Fractions are cut off, not rounded: 999.9 stays "999" and does not become "1k", and 1500
    // loses its half.
    EXPECT_EQ(AudioEQ::label(999.9), "999");
    EXPECT_EQ(AudioEQ::label(1500), "1k");
    EXPECT_EQ(AudioEQ::label(16000), "16k");
    std::vector<std::string> labels;
    for (double f : AudioEQ::frequencies) labels.push_back(AudioEQ::label(f));
    EXPECT_EQ(labels, (std::vector<std::string>{"31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"}));
}

TEST(AudioCompressorAndGate, DecodeWithTheirRanges) {
    struct Case {
        const char* json;
        double ratio;
        double thresholdDB;
    };
    // The ratio is held to 1 to 20 and the threshold to −60 to 0, each with its own default of 1
    // and −20. A ratio given as the text "4" is not converted; it takes the default.
    const Case compressor[] = {
        {R"({})", 1, -20},          {R"({"ratio": 0.5})", 1, -20},        {R"({"ratio": 50})", 20, -20},
        {R"({"thresholdDB": 10})", 1, 0}, {R"({"thresholdDB": -100})", 1, -60}, {R"({"ratio": "4"})", 1, -20},
    };
    for (const auto& c : compressor) {
        SCOPED_TRACE(c.json);
        auto read = json::parse(c.json).get<AudioCompressor>();
        EXPECT_EQ(read, (AudioCompressor{c.ratio, c.thresholdDB}));
    }
    // The gate reaches lower than the compressor: its threshold is held to −80 to 0, so −100
    // becomes −80 here but −60 above.
    EXPECT_EQ(json::parse(R"({})").get<AudioNoiseGate>(), (AudioNoiseGate{false, -50}));
    EXPECT_EQ(json::parse(R"({"thresholdDB": -100, "isOn": true})").get<AudioNoiseGate>(), (AudioNoiseGate{true, -80}));
    EXPECT_EQ(json::parse(R"({"thresholdDB": 3})").get<AudioNoiseGate>(), (AudioNoiseGate{false, 0}));
    EXPECT_EQ(json(AudioCompressor{4, -18}), json::parse(R"({"ratio": 4, "thresholdDB": -18})"));
    EXPECT_EQ(json(AudioNoiseGate{true, -45}), json::parse(R"({"isOn": true, "thresholdDB": -45})"));
}

TEST(AudioBus, ReadsOnlyItsExactRawTexts) {
    EXPECT_EQ(audioBusFromString("A"), AudioBus::a);
    EXPECT_EQ(audioBusFromString("M"), AudioBus::master);
    // Matching is case-sensitive, and the two ways in fail differently: audioBusFromString returns
    // nullopt for an unknown text, while decoding the same text from JSON throws.
    EXPECT_EQ(audioBusFromString("C"), std::nullopt);
    EXPECT_EQ(audioBusFromString("a"), std::nullopt);
    EXPECT_EQ(json::parse(R"("B")").get<AudioBus>(), AudioBus::b);
    EXPECT_THROW(json::parse(R"("C")").get<AudioBus>(), JsonDecodeError);
    EXPECT_THROW(json::parse(R"("a")").get<AudioBus>(), JsonDecodeError);
    EXPECT_THROW(json::parse("1").get<AudioBus>(), JsonDecodeError);
    for (AudioBus bus : allAudioBuses) EXPECT_EQ(json(bus).get<AudioBus>(), bus);

    EXPECT_EQ(audioChannelModeFromString("right"), AudioChannelMode::right);
    EXPECT_EQ(audioChannelModeFromString("Left"), std::nullopt);
    for (AudioChannelMode mode : allAudioChannelModes) EXPECT_EQ(json(mode).get<AudioChannelMode>(), mode);
    EXPECT_EQ(json(AudioChannelMode::stereo), json("stereo"));
}
