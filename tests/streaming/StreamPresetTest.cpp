// Stream presets: their JSON form, the derived names and endpoints, and the store's file.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "base/Json.h"
#include "streaming/StreamPreset.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::readText;
using test::writeText;


TEST(StreamPresetStore, AMinimalPresetTakesTheDefaultsAndANewIdOnEachLoad) {
    test::TemporaryFolder folder;
    writeText(folder.path() / "stream-presets.json", R"([{"name":"Studio"}])");
    StreamPresetStore store(folder.path());
    ASSERT_EQ(store.presets().size(), 1u);
    const StreamPreset& p = store.presets()[0];
    EXPECT_EQ(p.name, "Studio");
    EXPECT_EQ(p.destination, StreamDestinationKind::customRTMP);
    EXPECT_EQ(p.serverURL, "");
    EXPECT_EQ(p.credentialID, "preset-" + p.id.toString());
    EXPECT_EQ(p.credentialID.substr(7), p.id.toString());
    EXPECT_EQ(p.id.toString().find_first_of("abcdef"), std::string::npos);
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(p.height, 1080);
    EXPECT_EQ(p.frameRate, FrameRate(1001, 30000));
    EXPECT_EQ(p.videoBitrate, 6'000'000);
    EXPECT_EQ(p.audioBitrate, 160'000);
    EXPECT_EQ(p.keyframeIntervalSeconds, 2.0);
    EXPECT_EQ(p.codec, StreamVideoCodec::h264);
    EXPECT_TRUE(p.hardwareEncoding);
    EXPECT_EQ(p.srtLatencyMs, 500);
    EXPECT_EQ(p.srtKeyLength, 16);
    EXPECT_FALSE(p.srtListenPort);

    StreamPresetStore again(folder.path());
    EXPECT_NE(again.presets()[0].id, p.id);
    again.save(again.presets());
    StreamPresetStore afterSave(folder.path());
    EXPECT_EQ(afterSave.presets(), again.presets());
}

TEST(StreamPresetStore, AnEmptyListOrNoFileGivesTheBuiltInsSilently) {
    for (const bool withFile : {false, true}) {
        test::TemporaryFolder folder;
        const auto file = folder.path() / "stream-presets.json";
        if (withFile) writeText(file, "[]");
        test::LogCapture log;
        StreamPresetStore store(folder.path());
        EXPECT_EQ(store.presets(), StreamPreset::builtIn());
        EXPECT_TRUE(log.messages().empty());
        EXPECT_EQ(std::filesystem::exists(file), withFile);
        if (withFile) {
            EXPECT_EQ(readText(file), "[]");
        }
    }
    const auto& b = StreamPreset::builtIn();
    ASSERT_EQ(b.size(), 4u);
    const struct {
        const char* name;
        int64_t width, height;
        FrameRate rate;
        int64_t bitrate;
    } expected[] = {{"YouTube 1080p60", 1920, 1080, {1001, 60000}, 8'000'000},
                    {"YouTube 1080p30", 1920, 1080, {1001, 30000}, 6'000'000},
                    {"YouTube 720p60", 1280, 720, {1001, 60000}, 5'000'000},
                    {"YouTube 4K60", 3840, 2160, {1001, 60000}, 25'000'000}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(b[i].name, expected[i].name);
        EXPECT_EQ(b[i].width, expected[i].width);
        EXPECT_EQ(b[i].height, expected[i].height);
        EXPECT_EQ(b[i].frameRate, expected[i].rate);
        EXPECT_EQ(b[i].videoBitrate, expected[i].bitrate);
        EXPECT_EQ(b[i].destination, StreamDestinationKind::youtube);
        EXPECT_EQ(b[i].credentialID, "youtube-default");
        EXPECT_EQ(b[i].serverURL.rfind("rtmps://", 0), 0u);
        EXPECT_NE(b[i].serverURL.find(":443/live2"), std::string::npos);
        EXPECT_TRUE(b[i].isValidURL());
    }
}

TEST(StreamPresetStore, AnUndecodableFileIsSetAsideAndTheBuiltInsAreUsed) {
    const char* files[] = {
        R"([{"name":"A","destination":"rtmp"}])",  // unknown destination
        R"([{"destination":"srt"}])",              // no name
        R"([{"name":"A","width":"1920"}])",        // wrong type
        R"([{"name":"A","codec":"hevc"}])",        // unknown codec
        R"([{"name":"A"},)",                       // not JSON
        R"({"name":"A"})",                         // not a list
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        test::TemporaryFolder folder;
        const auto file = folder.path() / "stream-presets.json";
        const auto aside = folder.path() / "stream-presets.json.unreadable";
        writeText(aside, "older");
        writeText(file, text);
        test::LogCapture log;
        StreamPresetStore store(folder.path());
        EXPECT_EQ(store.presets(), StreamPreset::builtIn());
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(readText(aside), "older") << "the copy set aside before is kept";
        EXPECT_EQ(readText(folder.path() / "stream-presets.json.unreadable-2"), text);
        const auto entries = log.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].category, LogCategory::storage);
        EXPECT_EQ(entries[0].message.rfind("Stream presets could not be read (", 0), 0u) << entries[0].message;
        const std::string tail = "); kept as stream-presets.json.unreadable-2, using the built-in presets";
        EXPECT_EQ(entries[0].message.substr(entries[0].message.size() - tail.size()), tail);
    }
}

TEST(StreamPresetStore, EverySetAsideCopyIsKept) {
    test::TemporaryFolder folder;
    const auto file = folder.path() / "stream-presets.json";
    for (int launch = 1; launch <= 3; ++launch) {
        writeText(file, "broken " + std::to_string(launch));
        StreamPresetStore store(folder.path());
        EXPECT_EQ(store.presets(), StreamPreset::builtIn());
    }
    EXPECT_EQ(readText(folder.path() / "stream-presets.json.unreadable"), "broken 1");
    EXPECT_EQ(readText(folder.path() / "stream-presets.json.unreadable-2"), "broken 2");
    EXPECT_EQ(readText(folder.path() / "stream-presets.json.unreadable-3"), "broken 3");
}

TEST(StreamPresetStore, SavesSortedPrettyJsonAndKeepsTheListWhenWritingFails) {
    test::TemporaryFolder folder;
    StreamPresetStore store(folder.path());
    StreamPreset srt;
    srt.name = "Venue";
    srt.destination = StreamDestinationKind::srt;
    srt.srtListenPort = 9000;
    StreamPreset plain;
    plain.name = "Plain";
    store.save({srt, plain});
    const std::string text = readText(store.url());
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(text, Json::pretty(json));  // two-space indentation, keys in sorted order
    EXPECT_LT(text.find("\"audioBitrate\""), text.find("\"codec\""));
    EXPECT_EQ(json[0]["srtListenPort"], 9000);
    EXPECT_FALSE(json[1].contains("srtListenPort"));
    EXPECT_EQ(json[1].size(), 17u);
    EXPECT_FALSE(std::filesystem::exists(store.url().string() + ".tmp"));
    EXPECT_EQ(StreamPresetStore(folder.path()).presets(), store.presets());

    // A folder in the file's place makes the write fail.
    test::TemporaryFolder blocked;
    std::filesystem::create_directories(blocked.path() / "stream-presets.json" / "inside");
    StreamPresetStore failing(blocked.path());
    test::LogCapture log;
    failing.save({plain});
    EXPECT_EQ(failing.presets(), std::vector<StreamPreset>{plain});
    const auto messages = log.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Cannot save stream presets: ", 0), 0u);
}

TEST(StreamPreset, ResolutionNameShowsWholeRatesWithoutDecimals) {
    const struct {
        int64_t height;
        FrameRate rate;
        const char* name;
    } cases[] = {{1080, {1001, 30000}, "1080p29.97"}, {1080, {1, 60}, "1080p60"},
                 {1080, {100, 2997}, "1080p29.97"},   {1080, {1, 25}, "1080p25"},
                 {720, {1001, 60000}, "720p59.94"},   {2160, {1001, 60000}, "2160p59.94"},
                 {1080, {1000, 30000}, "1080p30"}};
    for (const auto& c : cases) {
        StreamPreset p;
        p.height = c.height;
        p.frameRate = c.rate;
        EXPECT_EQ(p.resolutionName(), c.name);
    }
    // A rate with a zero member (members are public) never divides by zero.
    StreamPreset broken;
    broken.frameRate.duration = 0;
    EXPECT_EQ(broken.resolutionName(), "1080p");
    broken.frameRate = FrameRate{};
    broken.frameRate.timescale = 0;
    EXPECT_EQ(broken.resolutionName(), "1080p");
}

TEST(StreamPreset, SRTEndpointListensCallsOverridesTheStreamIDAndClampsLatency) {
    StreamPreset p;
    p.destination = StreamDestinationKind::srt;
    p.srtListenPort = 9000;
    auto e = p.srtEndpoint();
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->listens);
    EXPECT_EQ(e->host, "");
    EXPECT_EQ(e->port, 9000);
    EXPECT_TRUE(p.isValidURL());
    for (int64_t port : {0, 70'000, -1}) {
        p.srtListenPort = port;
        EXPECT_FALSE(p.srtEndpoint()) << port;
        EXPECT_FALSE(p.isValidURL());
    }
    p.srtListenPort.reset();
    p.serverURL = "srt://receiver.example:7000?latency=2000&streamid=fromurl";
    for (auto [latency, expected] : {std::pair<int64_t, int>{50, 120}, {20'000, 8000}, {500, 500}}) {
        p.srtLatencyMs = latency;
        ASSERT_TRUE(p.srtEndpoint());
        EXPECT_EQ(p.srtEndpoint()->latencyMs, expected);
        EXPECT_EQ(p.srtEndpoint()->host, "receiver.example");
        EXPECT_FALSE(p.srtEndpoint()->listens);
    }
    EXPECT_EQ(p.srtEndpoint()->streamID, "fromurl");
    p.srtStreamID = "#!::r=live";
    EXPECT_EQ(p.srtEndpoint()->streamID, "#!::r=live");
    p.serverURL = "not a url";
    EXPECT_FALSE(p.srtEndpoint());
    EXPECT_FALSE(p.isValidURL());

    p.destination = StreamDestinationKind::customRTMP;
    EXPECT_FALSE(p.srtEndpoint());
    p.serverURL = "rtmp://live.example/app";
    EXPECT_TRUE(p.isValidURL());
}

}  // namespace
}  // namespace velmorant
