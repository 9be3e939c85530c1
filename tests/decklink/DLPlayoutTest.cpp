// DeckLink playout over the simulated output and its hardware clock: device and mode lists,
// start errors, preroll, black pictures, scheduling, completions and reference status.
#include <gtest/gtest.h>

#include "devices/decklink/DeckLinkPlayout.h"
#include "devices/decklink/DeckLinkLoader.h"
#include "devices/decklink/SimulatedDeckLink.h"

namespace velmorant {
namespace {

using namespace decklink;

SimulatedMode mode1080p60() { return {decklink::fourCC("Hp60"), "1080p60", 1920, 1080, 1, 60}; }
SimulatedMode mode1080p25() { return {decklink::fourCC("Hp25"), "1080p25", 1920, 1080, 1, 25}; }

struct Rig {
    Rig() : api(std::make_shared<SimulatedDeckLinkApi>()) {
        card = SimulatedDeckLink::makeOutput("Monitor", 0xabc,
                                             {SimulatedMode::hd1080p5994(), SimulatedMode::hd1080p50(), mode1080p25(),
                                              SimulatedMode::hd1080i5994()});
        api->plug(card);
        playout = DLPlayout::open(*api, "abc");
    }
    SimulatedOutput& output() { return *card->simulatedOutput; }
    std::shared_ptr<SimulatedDeckLinkApi> api;
    std::shared_ptr<SimulatedDeckLink> card;
    std::shared_ptr<DLPlayout> playout;
};

TEST(DLPlayout, ListsDevicesThatCanPlayOutOnceEach) {
    auto api = std::make_shared<SimulatedDeckLinkApi>();
    auto capture = SimulatedDeckLink::make("Capture", 1, {SimulatedMode::hd1080p5994()});
    auto noConnection = SimulatedDeckLink::makeOutput("Dark", 2, {});
    noConnection->ints[attributeVideoOutputConnections] = 0;
    auto inactive = SimulatedDeckLink::makeOutput("Half", 3, {});
    inactive->ints[attributeDuplex] = duplexInactive;
    auto unread = SimulatedDeckLink::makeOutput("Plain", 4, {});
    unread->ints.erase(attributeMaximumAudioChannels);
    unread->ints[attributeVideoOutputConnections] = 2 | 64;
    auto first = SimulatedDeckLink::makeOutput("First", 5, {SimulatedMode::hd1080p50()});
    auto twin = SimulatedDeckLink::makeOutput("Twin", 5, {SimulatedMode::hd1080p5994()});
    for (const auto& d : {std::static_pointer_cast<DeckLink>(capture), std::static_pointer_cast<DeckLink>(noConnection),
                          std::static_pointer_cast<DeckLink>(inactive), std::static_pointer_cast<DeckLink>(unread),
                          std::static_pointer_cast<DeckLink>(first), std::static_pointer_cast<DeckLink>(twin)})
        api->plug(d);

    auto devices = DeckLinkPlayout::devices(*api);
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0], (HardwareOutputDevice{"4", "Plain", false, true, 2}));
    EXPECT_EQ(devices[1], (HardwareOutputDevice{"5", "First", true, true, 8}));
    // Two devices with one ID: only the first is ever used.
    auto modes = DeckLinkPlayout::modes(*api, "5", HardwareOutputConnection::automatic);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].name, "1080p50");
    auto playout = DLPlayout::open(*api, "5");
    ASSERT_TRUE(playout);
    playout->start(SimulatedMode::hd1080p50().code, pixelFormat8BitYUV, 0, 2, 0);
    EXPECT_TRUE(first->simulatedOutput->state().playing);
    EXPECT_FALSE(twin->simulatedOutput->state().playing);

    EXPECT_TRUE(DeckLinkPlayout::modes(*api, "nobody", HardwareOutputConnection::sdi).empty());
    EXPECT_EQ(DLPlayout::open(*api, "nobody"), nullptr);
    EXPECT_EQ(DLPlayout::open(*api, "1"), nullptr);
}

TEST(DLPlayout, WithoutTheDriverListsAreEmptyAndNothingOpens) {
    DeckLinkOutputBackend backend(std::make_shared<NotInstalledApi>());
    EXPECT_TRUE(backend.devices().empty());
    EXPECT_TRUE(backend.modes("abc", HardwareOutputConnection::automatic).empty());
    EXPECT_EQ(backend.open("abc"), nullptr);
}

TEST(DLPlayout, ModesThatPlayNeitherYUVLayoutAreLeftOut) {
    Rig r;
    auto rgbOnly = SimulatedMode::hd720p5994();
    rgbOnly.pixelFormats = {decklink::fourCC("BGRA")};
    auto tenOnly = SimulatedMode::uhd2160p50Rec2020();
    tenOnly.pixelFormats = {pixelFormat10BitYUV};
    r.output().modes.push_back(rgbOnly);
    r.output().modes.push_back(tenOnly);
    auto modes = DeckLinkPlayout::modes(*r.api, "abc", HardwareOutputConnection::hdmi);
    ASSERT_EQ(modes.size(), 5u);
    EXPECT_EQ(modes[3].name, "1080i59.94");
    EXPECT_TRUE(modes[3].interlaced);
    EXPECT_EQ(modes[3].frameRate, FrameRate(1001, 30000));
    EXPECT_EQ(modes[4].height, 2160);
    EXPECT_TRUE(modes[4].supportsTenBit);
}

TEST(DLPlayout, StartFailuresLeaveThePlayoutStopped) {
    struct Case {
        const char* name;
        uint32_t mode;
        Result enable, start;
        int64_t code;
        const char* text;
    };
    const Case cases[] = {
        {"unknown mode", decklink::fourCC("none"), Result::ok, Result::ok, 1, "The output does not offer that video format."},
        {"in use", SimulatedMode::hd1080p50().code, Result::accessDenied, Result::ok, int32_t(0x80000009),
         "The output is in use by another application."},
        {"refused", SimulatedMode::hd1080p50().code, Result::fail, Result::ok, int32_t(0x80004005),
         "The output refused the video format."},
        {"would not play", SimulatedMode::hd1080p50().code, Result::ok, Result::fail, int32_t(0x80004005),
         "The output would not start playing."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.output().enableVideoResults = {c.enable};
        r.output().startPlaybackResult = c.start;
        try {
            r.playout->start(c.mode, pixelFormat8BitYUV, 1, 2, 3);
            ADD_FAILURE() << "started";
        } catch (const DLPlayoutError& e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(e.message(), c.text);
        }
        EXPECT_FALSE(r.playout->isRunning());
        auto state = r.output().state();
        EXPECT_FALSE(state.playing);
        EXPECT_FALSE(state.videoEnabled);
        EXPECT_FALSE(state.callbackRegistered);
        EXPECT_FALSE(r.playout->scheduleFrame(DLPlayout::blackPicture(pixelFormat8BitYUV, 1920, 1080)));
    }
}

TEST(DLPlayout, PrerollSchedulesBlackThenSilenceForTheSameTime) {
    struct Case {
        SimulatedMode mode;
        int64_t preroll;
        int64_t silentFrames;
    };
    for (const auto& c : {Case{SimulatedMode::hd1080p5994(), 5, 4004}, Case{SimulatedMode::hd1080p50(), 3, 2880},
                          Case{SimulatedMode::hd1080p2997(), 1, 1601}, Case{SimulatedMode::hd1080p5994(), 0, 0}}) {
        SCOPED_TRACE(c.mode.name + " preroll " + std::to_string(c.preroll));
        Rig r;
        r.output().modes.push_back(SimulatedMode::hd1080p2997());
        r.card->ints[attributePersistentID] = 0xabc;
        r.playout->start(c.mode.code, pixelFormat10BitYUV, 2, 2, c.preroll);
        EXPECT_TRUE(r.playout->isRunning());
        EXPECT_EQ(r.card->configured(configVideoOutputConnection), 2);
        auto frames = r.output().scheduledFrames();
        ASSERT_EQ(frames.size(), size_t(c.preroll));
        for (int64_t i = 0; i < c.preroll; ++i) {
            EXPECT_EQ(frames[size_t(i)].displayTime, i * c.mode.frameDuration);
            EXPECT_EQ(frames[size_t(i)].timeScale, c.mode.timeScale);
            EXPECT_EQ(frames[size_t(i)].format, PixelFormat::v210);
        }
        auto audio = r.output().scheduledAudio();
        if (c.silentFrames == 0) {
            EXPECT_TRUE(audio.empty());
        } else {
            ASSERT_EQ(audio.size(), 1u);
            EXPECT_EQ(audio[0].frames, uint32_t(c.silentFrames));
            EXPECT_EQ(audio[0].streamTime, 0);
            EXPECT_TRUE(std::all_of(audio[0].samples.begin(), audio[0].samples.end(), [](int32_t s) { return s == 0; }));
        }
        EXPECT_EQ(r.playout->nextSample(), c.silentFrames);
        auto calls = r.output().calls();
        EXPECT_EQ(calls.front(), "setScheduledFrameCompletionCallback");
        EXPECT_EQ(calls.back(), "startScheduledPlayback 0 " + std::to_string(c.mode.timeScale));
        EXPECT_NE(std::find(calls.begin(), calls.end(), "enableAudioOutput 48000 32 2 2"), calls.end());
    }
}

TEST(DLPlayout, BlackPicturesAreVideoBlackAcrossTheRow) {
    auto uyvy = DLPlayout::blackPicture(pixelFormat8BitYUV, 1281, 2);
    ASSERT_TRUE(uyvy);
    for (int y = 0; y < 2; ++y) {
        const uint8_t* row = uyvy->data() + size_t(y) * uyvy->stride();
        for (int i = 0; i < 640; ++i) {
            EXPECT_EQ(row[4 * i], 0x80);
            EXPECT_EQ(row[4 * i + 1], 0x10);
            EXPECT_EQ(row[4 * i + 2], 0x80);
            EXPECT_EQ(row[4 * i + 3], 0x10);
        }
    }
    // 1280 pixels fill 26⅔ groups of 48 in v210: the rest of the row is padding, black as well.
    auto v210 = DLPlayout::blackPicture(pixelFormat10BitYUV, 1280, 3);
    ASSERT_TRUE(v210);
    ASSERT_GT(v210->stride() * 3, size_t(1280) * 8);
    for (int y = 0; y < 3; ++y) {
        auto* words = reinterpret_cast<const uint32_t*>(v210->data() + size_t(y) * v210->stride());
        for (size_t i = 0; i < v210->stride() / 4; ++i) ASSERT_EQ(words[i], i % 2 ? 0x04080040u : 0x20010200u) << i;
    }
    EXPECT_EQ(DLPlayout::blackPicture(pixelFormat8BitYUV, 0, 1080), nullptr);
}

TEST(DLPlayout, SchedulingFollowsTheFrameAndSampleCounts) {
    Rig r;
    auto picture = DLPlayout::blackPicture(pixelFormat8BitYUV, 1920, 1080);
    EXPECT_FALSE(r.playout->scheduleFrame(picture));
    r.playout->start(SimulatedMode::hd1080p5994().code, pixelFormat8BitYUV, 0, 2, 2);
    EXPECT_TRUE(r.playout->scheduleFrame(picture));
    EXPECT_TRUE(r.playout->scheduleFrame(picture));
    auto frames = r.output().scheduledFrames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[3].displayTime, 3 * 1001);
    EXPECT_EQ(frames[3].frame.lock(), picture);
    EXPECT_EQ(r.playout->bufferedFrames(), 4);

    std::vector<int32_t> samples(800 * 2, 7);
    const int64_t start = r.playout->nextSample();
    EXPECT_TRUE(r.playout->scheduleAudio(samples.data(), 800));
    r.output().audioWriteLimit = 500;
    EXPECT_FALSE(r.playout->scheduleAudio(samples.data(), 800));
    EXPECT_EQ(r.playout->nextSample(), start + 1600);
    EXPECT_EQ(r.output().scheduledAudio().back().streamTime, start + 800);
    EXPECT_FALSE(r.playout->scheduleAudio(samples.data(), 0));
    EXPECT_GT(r.playout->bufferedAudioFrames(), 0);

    r.playout->stop();
    EXPECT_FALSE(r.playout->scheduleFrame(picture));
    EXPECT_FALSE(r.playout->scheduleAudio(samples.data(), 800));
    EXPECT_EQ(r.playout->bufferedFrames(), 0);
}

TEST(DLPlayout, WithoutSoundEverySoundBlockIsRefused) {
    for (int64_t channels : {int64_t(0), int64_t(6)}) {
        Rig r;
        r.output().acceptedAudioChannels = {2, 8};
        r.playout->start(SimulatedMode::hd1080p50().code, pixelFormat8BitYUV, 0, channels, 5);
        EXPECT_TRUE(r.playout->isRunning());
        EXPECT_EQ(r.output().scheduledFrames().size(), 5u);
        EXPECT_TRUE(r.output().scheduledAudio().empty());
        std::vector<int32_t> samples(960 * 8);
        EXPECT_FALSE(r.playout->scheduleAudio(samples.data(), 960));
        EXPECT_EQ(r.playout->bufferedAudioFrames(), 0);
    }
}

TEST(DLPlayout, CompletionsAreCountedAndTheHardwareLetsGoOfPictures) {
    Rig r;
    r.playout->start(SimulatedMode::hd1080p50().code, pixelFormat8BitYUV, 0, 2, 0);
    std::weak_ptr<PixelBuffer> weak;
    {
        auto picture = PixelBuffer::create(PixelFormat::uyvy422, 1920, 1080);
        weak = picture;
        for (int i = 0; i < 6; ++i) r.playout->scheduleFrame(picture);
    }
    // The output holds the pictures it has not shown yet.
    EXPECT_FALSE(weak.expired());
    r.output().advance(2);
    r.output().advance(1, CompletionResult::displayedLate);
    r.output().advance(1, CompletionResult::dropped);
    EXPECT_EQ(r.playout->framesCompleted(), 4);
    EXPECT_EQ(r.playout->framesLate(), 1);
    EXPECT_EQ(r.playout->framesDropped(), 1);
    EXPECT_FALSE(weak.expired());
    // Stopping flushes the rest; every result counts as completed.
    r.playout->stop();
    EXPECT_EQ(r.playout->framesCompleted(), 6);
    EXPECT_TRUE(weak.expired());
    // A restart begins the counters and positions again.
    r.playout->start(SimulatedMode::hd1080p50().code, pixelFormat8BitYUV, 0, 2, 1);
    EXPECT_EQ(r.playout->framesCompleted(), 0);
    EXPECT_EQ(r.playout->nextFrame(), 1);
}

TEST(DLPlayout, ReferenceStatusText) {
    struct Case {
        Result result;
        uint32_t flags;
        const char* text;
    };
    for (auto c : {Case{Result::ok, referenceLocked, "Locked"}, Case{Result::ok, 0, "Not locked"},
                   Case{Result::ok, referenceNotSupportedByHardware | referenceLocked, ""},
                   Case{Result::fail, referenceLocked, ""}}) {
        Rig r;
        r.output().referenceResult = c.result;
        r.output().referenceFlags = c.flags;
        EXPECT_EQ(r.playout->referenceStatus(), c.text);
    }
}

TEST(DLPlayout, ThePlayoutGoingAwayIsNeverCalledBack) {
    Rig r;
    r.playout->start(SimulatedMode::hd1080p50().code, pixelFormat8BitYUV, 0, 2, 3);
    r.playout.reset();
    EXPECT_FALSE(r.output().state().playing);
    EXPECT_EQ(r.output().queued(), 0u);
}

TEST(HardwareOutputMode, MatchingPicksByRateThenSizeThenScan) {
    auto m = [](uint32_t id, int64_t w, int64_t h, FrameRate rate, bool interlaced = false) {
        return HardwareOutputMode{id, std::to_string(id), w, h, rate, interlaced, false};
    };
    auto format = [](int64_t w, int64_t h, FrameRate rate) {
        CaptureFormat f;
        f.width = w;
        f.height = h;
        f.frameRate = rate;
        return f;
    };
    const FrameRate r5994(1001, 60000), r60(1, 60), r2997(1001, 30000), r30(1, 30), r25(1, 25), r50(1, 50);
    struct Case {
        const char* name;
        CaptureFormat program;
        std::vector<HardwareOutputMode> modes;
        std::optional<uint32_t> expected;
    };
    const Case cases[] = {
        {"59.94 takes 59.94, not 60", format(1920, 1080, r5994), {m(1, 1920, 1080, r60), m(2, 1920, 1080, r5994)}, 2},
        {"59.94 with only 60", format(1920, 1080, r5994), {m(1, 1920, 1080, r60)}, std::nullopt},
        {"29.97 with 30 and 25", format(1920, 1080, r2997), {m(1, 1920, 1080, r30), m(2, 1920, 1080, r25)}, std::nullopt},
        {"25: progressive before interlaced", format(1920, 1080, r25),
         {m(1, 1920, 1080, r25, true), m(2, 1920, 1080, r25)}, 2},
        {"25: interlaced only", format(1920, 1080, r25), {m(1, 1920, 1080, r25, true)}, 1},
        {"1080p50 with 720 and 2160: the first", format(1920, 1080, r50),
         {m(1, 1280, 720, r50), m(2, 3840, 2160, r50)}, 1},
        {"720p50 with 1080 and 2160: the 1080", format(1280, 720, r50),
         {m(1, 3840, 2160, r50), m(2, 1920, 1080, r50)}, 2},
    };
    for (const auto& c : cases) {
        auto chosen = HardwareOutputMode::matching(c.program, c.modes);
        EXPECT_EQ(chosen ? std::optional<uint32_t>(chosen->modeID) : std::nullopt, c.expected) << c.name;
    }
    // Segmented frames play as progressive; a mode without a usable rate runs at 30.
    DLOutputMode psf{7, "1080PsF25", 1920, 1080, 1, 25, 3, true, false};
    EXPECT_FALSE(DeckLinkPlayout::mode(psf).interlaced);
    DLOutputMode broken{8, "", 1920, 1080, 0, 0, 0, true, false};
    EXPECT_EQ(DeckLinkPlayout::mode(broken).frameRate, FrameRate(1, 30));
    EXPECT_EQ(HardwareOutputMode::matching(format(1920, 1080, r30), {DeckLinkPlayout::mode(broken)})->modeID, 8u);
}

}  // namespace
}  // namespace velmorant

namespace velmorant {
namespace {

TEST(HardwareOutputSettings, DecodingTakesMissingKeysAsDefaultsAndOnlyTheConnectionLeniently) {
    using nlohmann::json;
    auto stored = hardwareOutputSettingsFromJson(
        {{"enabled", true}, {"deviceID", "abc"}, {"connection", "hdmi"}, {"modeID", 1215312437}, {"tenBit", true}});
    EXPECT_EQ(stored, (HardwareOutputSettings{true, "abc", HardwareOutputConnection::hdmi, 1215312437u, true, 2}));
    for (const json& connection : {json(5), json(nullptr), json("HDMI"), json::object()})
        EXPECT_EQ(hardwareOutputSettingsFromJson({{"connection", connection}}).connection,
                  HardwareOutputConnection::automatic)
            << connection.dump();
    for (const char* key : {"enabled", "deviceID", "modeID", "tenBit", "audioChannels"})
        EXPECT_THROW(hardwareOutputSettingsFromJson({{key, json::array()}}), JsonDecodeError) << key;
    EXPECT_THROW(hardwareOutputSettingsFromJson({{"modeID", -1}}), JsonDecodeError);
    // Absent optional keys are left out when written, and the record reads back as it was.
    EXPECT_FALSE(toJson(HardwareOutputSettings{}).contains("deviceID"));
    EXPECT_FALSE(toJson(HardwareOutputSettings{}).contains("modeID"));
    EXPECT_EQ(hardwareOutputSettingsFromJson(toJson(stored)), stored);
}

TEST(HardwareOutputSettings, ConnectionsReachTheBridgeAsItsBits) {
    EXPECT_EQ(bridgeValue(HardwareOutputConnection::automatic), 0u);
    EXPECT_EQ(bridgeValue(HardwareOutputConnection::sdi), 1u);
    EXPECT_EQ(bridgeValue(HardwareOutputConnection::hdmi), 2u);
}

}  // namespace
}  // namespace velmorant
