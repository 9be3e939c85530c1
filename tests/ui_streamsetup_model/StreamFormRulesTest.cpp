// The stream setup form's rules over plain presets: the service change rule, the address's
// validity and problem text, the SRT options of a pasted address, the listen port and the key,
// video and last-test details.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "streaming/SRTOptions.h"
#include "ui/streamsetup/model/StreamFormRules.h"

namespace velmorant {
namespace {

using namespace StreamFormRules;

StreamPreset preset(StreamDestinationKind kind, std::string url) {
    StreamPreset p;
    p.name = "Main";
    p.destination = kind;
    p.serverURL = std::move(url);
    p.credentialID = "preset-shared";
    return p;
}

TEST(StreamFormRules, ServiceChangesRewriteTheAddressAndAcrossRTMPAndSRTTheCredential) {
    StreamPreset p = preset(StreamDestinationKind::youtube, "rtmps://a.example:443/live2");
    p.destination = StreamDestinationKind::customRTMP;
    EXPECT_FALSE(applyDestinationChange(p, StreamDestinationKind::youtube));
    EXPECT_EQ(p.serverURL, "rtmps://a.example:443/live2");
    EXPECT_EQ(p.credentialID, "preset-shared");

    p.destination = StreamDestinationKind::youtube;
    EXPECT_FALSE(applyDestinationChange(p, StreamDestinationKind::customRTMP));
    EXPECT_EQ(p.serverURL, youTubeIngestURL());
    EXPECT_EQ(youTubeIngestURL().rfind("rtmps://", 0), 0u);
    EXPECT_NE(youTubeIngestURL().find(":443/live2"), std::string::npos);

    p.destination = StreamDestinationKind::customRTMP;
    applyDestinationChange(p, StreamDestinationKind::youtube);
    p.destination = StreamDestinationKind::srt;
    EXPECT_TRUE(applyDestinationChange(p, StreamDestinationKind::customRTMP));
    EXPECT_EQ(p.serverURL, "srt://");
    EXPECT_EQ(p.credentialID, "preset-" + p.id.toString() + "-srt");
    EXPECT_FALSE(p.isValidURL());

    p.destination = StreamDestinationKind::customRTMP;
    EXPECT_TRUE(applyDestinationChange(p, StreamDestinationKind::srt));
    EXPECT_EQ(p.serverURL, "rtmp://");
    EXPECT_EQ(p.credentialID, "preset-" + p.id.toString() + "-customRTMP");
    EXPECT_EQ(urlProblem(p), "Enter a valid rtmp:// or rtmps:// URL.");
    // Upper-case identifier text.
    EXPECT_EQ(credentialID(p.id), "preset-" + p.id.toString());
    for (char c : p.id.toString()) EXPECT_FALSE(c >= 'a' && c <= 'f');
}

TEST(StreamFormRules, ValidityAndProblemTexts) {
    struct Case {
        StreamDestinationKind kind;
        std::string url;
        std::optional<int64_t> listenPort;
        bool valid;
        std::string problem;
    };
    const std::string rtmpProblem = "Enter a valid rtmp:// or rtmps:// URL.";
    const Case cases[] = {
        {StreamDestinationKind::customRTMP, "rtmp://h", {}, false, rtmpProblem},
        {StreamDestinationKind::customRTMP, "rtmp://h/app", {}, true, rtmpProblem},
        {StreamDestinationKind::customRTMP, "RTMPS://h:443/app/", {}, true, rtmpProblem},
        {StreamDestinationKind::customRTMP, "rtmp://h:0/app", {}, false, rtmpProblem},
        {StreamDestinationKind::customRTMP, "rtmp://h:65536/app", {}, false, rtmpProblem},
        {StreamDestinationKind::youtube, "http://h/app", {}, false, rtmpProblem},
        {StreamDestinationKind::srt, "srt://h:9000?PassPhrase=x", {}, false,
         "Take the passphrase out of the URL and enter it under Passphrase: it is kept in the secret store."},
        {StreamDestinationKind::srt, "srt://", {}, false, "Enter srt://host:port."},
        {StreamDestinationKind::srt, "srt://h:9000", {}, true, "Enter srt://host:port."},
        {StreamDestinationKind::srt, "srt://", 0, false, "Enter a port from 1 to 65535."},
        {StreamDestinationKind::srt, "srt://", 65536, false, "Enter a port from 1 to 65535."},
        {StreamDestinationKind::srt, "srt://", 9000, true, "Enter a port from 1 to 65535."},
    };
    for (const Case& c : cases) {
        StreamPreset p = preset(c.kind, c.url);
        p.srtListenPort = c.listenPort;
        EXPECT_EQ(p.isValidURL(), c.valid) << c.url;
        EXPECT_EQ(urlProblem(p), c.problem) << c.url;
    }
}

TEST(StreamFormRules, NearestLatencyHasAnAnswerForEverySignedValue) {
    struct Case {
        int64_t value, nearest;
    };
    for (const Case c : {Case{250, 200}, Case{90000, 4000}, Case{-5, 120}, Case{160, 120}, Case{161, 200}, Case{750, 500},
                         Case{751, 1000}, Case{3000, 2000}, Case{std::numeric_limits<int64_t>::min(), 120},
                         Case{std::numeric_limits<int64_t>::max(), 4000}, Case{std::numeric_limits<int64_t>::min() + 1, 120}})
        EXPECT_EQ(nearestSRTLatency(c.value), c.nearest) << c.value;
}

TEST(StreamFormRules, TakingOptionsOutOfAPastedSRTAddress) {
    struct Case {
        std::string text;
        bool changes;
        std::string url, streamID;
        int64_t latency;
        std::optional<int64_t> listenPort;
    };
    const Case cases[] = {
        {"srt://host:9000?streamid=abc&latency=250", true, "srt://host:9000", "abc", 200, {}},
        {"SRT://host:9000?StreamID=abc", true, "SRT://host:9000", "abc", 500, {}},
        {"srt://host:9000?latency=x", true, "srt://host:9000", "old", 500, {}},
        {"srt://host:9000?latency=", true, "srt://host:9000", "old", 500, {}},
        {"srt://host:9000?latency=+1000", true, "srt://host:9000", "old", 1000, {}},
        {"srt://host:9000?latency=-9223372036854775808", true, "srt://host:9000", "old", 120, {}},
        {"srt://host:9000?latency=99999999999999999999", true, "srt://host:9000", "old", 500, {}},
        {"srt://0.0.0.0:9100?mode=listener&streamid=cam", true, "srt://", "cam", 500, 9100},
        // Nothing removed: left byte for byte, also an escape a re-encoder would rewrite.
        {"srt://host:9000?mode=caller&x=%7e", false, "srt://host:9000?mode=caller&x=%7e", "old", 500, {}},
        {"srt://host:9000?streamid", true, "srt://host:9000", "old", 500, {}},
        {"srt://host:9000?streamid=", true, "srt://host:9000", "", 500, {}},
        {"srt://host:9000?a=1&streamid=z&b=2", true, "srt://host:9000?a=1&b=2", "z", 500, {}},
        {"rtmp://host/app?streamid=abc", false, "rtmp://host/app?streamid=abc", "old", 500, {}},
        {"not a url", false, "not a url", "old", 500, {}},
    };
    for (const Case& c : cases) {
        StreamPreset p = preset(StreamDestinationKind::srt, c.text);
        p.srtStreamID = "old";
        p.srtLatencyMs = 500;
        EXPECT_EQ(takeSRTOptions(p, c.text), c.changes) << c.text;
        EXPECT_EQ(p.serverURL, c.url) << c.text;
        EXPECT_EQ(p.srtStreamID, c.streamID) << c.text;
        EXPECT_EQ(p.srtLatencyMs, c.latency) << c.text;
        EXPECT_EQ(p.srtListenPort, c.listenPort) << c.text;
        // The rewritten address runs through again and changes nothing more.
        const StreamPreset once = p;
        takeSRTOptions(p, p.serverURL);
        EXPECT_EQ(p, once) << c.text;
    }
}

TEST(StreamFormRules, ListenPortFieldAndItsStatusLine) {
    struct Port {
        QString text;
        int64_t port;
    };
    for (const Port& c : {Port{"12a34567", 12345}, Port{"letters", 0}, Port{"", 0}, Port{"9001", 9001}, Port{"99999", 99999},
                          Port{"٣٤", 0}})
        EXPECT_EQ(portFromText(c.text), c.port) << c.text.toStdString();

    std::vector<SRTInputSetting> inputs(2);
    inputs[0].name = "Caller cam";
    inputs[0].mode = SRTReceiverMode::caller("h", 9001);
    inputs[1].name = "Stage cam";
    inputs[1].mode = SRTReceiverMode::listener(9001);
    const auto callLine = [](int port) { return "Receivers call srt://10.0.0.2:" + std::to_string(port); };
    StreamPreset p = preset(StreamDestinationKind::srt, "srt://");
    p.srtListenPort = 9001;
    EXPECT_EQ(listenPortStatus(p, inputs, callLine),
              (PortStatus{PortStatus::Kind::conflict, "The SRT input Stage cam listens on port 9001 too: choose another."}));
    p.srtListenPort = 9002;
    EXPECT_EQ(listenPortStatus(p, inputs, callLine), (PortStatus{PortStatus::Kind::callLine, callLine(9002)}));
    p.srtListenPort = 0;
    EXPECT_EQ(listenPortStatus(p, inputs, callLine), (PortStatus{PortStatus::Kind::invalid, "Enter a port from 1 to 65535."}));
}

TEST(StreamFormRules, PassphraseLengthCountsWhatTheOperatorSees) {
    struct Case {
        QString text;
        bool warns;
    };
    QString emoji79;
    for (int i = 0; i < 79; ++i) emoji79 += QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");  // thumbs up, skin tone
    for (const Case& c : {Case{"", false}, Case{"123456789", true}, Case{"  0123456789  ", false}, Case{"   ", true},
                          Case{QString(80, 'k'), true}, Case{QString(79, 'k'), false}, Case{emoji79, false},
                          Case{emoji79 + "x", true}})
        EXPECT_EQ(passphraseLengthWarns(c.text), c.warns) << c.text.size();
}

TEST(StreamFormRules, VideoLabelsAndTheLastTest) {
    EXPECT_EQ(widthForHeight(1440), 2560);
    EXPECT_EQ(widthForHeight(720), 1280);
    EXPECT_EQ(widthForHeight(1080), 1920);
    EXPECT_EQ(widthForHeight(2160), 3840);
    EXPECT_EQ(mbpsText(12.5), "12.5 Mbps");
    EXPECT_EQ(mbpsText(6), "6 Mbps");
    EXPECT_EQ(streamFrameRateText(FrameRate(1001, 24000)), "23.98");
    EXPECT_EQ(streamFrameRateText(FrameRate(1001, 30000)), "29.97");
    EXPECT_EQ(streamFrameRateText(FrameRate(1001, 60000)), "59.94");
    EXPECT_EQ(streamFrameRateText(FrameRate(1, 25)), "25");

    using Kind = LastTest::Kind;
    EXPECT_EQ(lastTest(true, std::string("old"), true), (LastTest{Kind::testing, "Testing…"}));
    EXPECT_EQ(lastTest(false, std::string("Connected and authorized."), true),
              (LastTest{Kind::succeeded, "Connected and authorized."}));
    // A listener's success reads "Port …", and is a success all the same.
    EXPECT_EQ(lastTest(false, std::string("Port 9000 is free."), true), (LastTest{Kind::succeeded, "Port 9000 is free."}));
    EXPECT_EQ(lastTest(false, std::string("Connected to nothing"), false), (LastTest{Kind::failed, "Connected to nothing"}));
    EXPECT_EQ(lastTest(false, std::nullopt, false), (LastTest{Kind::none, "Not tested yet"}));
}

TEST(StreamFormRules, DirtinessAndTheDeleteGuard) {
    const StreamPreset a = preset(StreamDestinationKind::customRTMP, "rtmp://h/app");
    StreamPreset edited = a;
    EXPECT_FALSE(isDirty(a, a));
    edited.name = "Other";
    EXPECT_TRUE(isDirty(edited, a));
    edited.name = a.name;
    EXPECT_FALSE(isDirty(edited, a));
    EXPECT_TRUE(isDirty(a, std::nullopt));
    EXPECT_FALSE(isDirty(std::nullopt, a));

    for (const StreamState& s : {StreamState::live(Date()), StreamState::connecting(), StreamState::waiting(1), StreamState::reconnecting(1)})
        EXPECT_TRUE(deleteBlockedByStream(s, a, a)) << s.label();
    for (const StreamState& s : {StreamState::failed("x"), StreamState::offline()})
        EXPECT_FALSE(deleteBlockedByStream(s, a, a)) << s.label();
    EXPECT_FALSE(deleteBlockedByStream(StreamState::live(Date()), a, preset(StreamDestinationKind::srt, "")));
    EXPECT_TRUE(deleteBlockedByStream(StreamState::live(Date()), std::nullopt, std::nullopt));

    StreamPreset b = preset(StreamDestinationKind::customRTMP, "rtmp://h/app");
    EXPECT_EQ(deleteMessage(a, {a, b}), "Its stream key stays, because another preset uses it. This can't be undone.");
    b.credentialID = "other";
    EXPECT_EQ(deleteMessage(a, {a, b}), "Its stream key is removed from the secret store too. This can't be undone.");
    EXPECT_EQ(deleteMessage(std::nullopt, {a, b}), "");
}

}  // namespace
}  // namespace velmorant
