// The stream links against a scripted RTMP server and without peers: the order of metadata,
// sequence headers and media, message timestamps, state mapping, the SRT link's bit-rate
// ceiling and the invalid link.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "ScriptedRTMPServer.h"
#include "streaming/InvalidLink.h"
#include "streaming/RTMPLink.h"
#include "streaming/SRTLink.h"

namespace velmorant {
namespace {

using B = std::vector<uint8_t>;
using LinkKind = StreamLinkState::Kind;
using test::info, test::onStatus;

EncodedVideoPacket linkPicture(double ms, bool key, std::optional<B> avcC = {}) {
    EncodedVideoPacket p;
    p.data = {0, 0, 0, 2, uint8_t(key ? 0x65 : 0x41), 0x88};
    p.ptsMs = p.dtsMs = ms;
    p.isKeyframe = key;
    p.avcC = std::move(avcC);
    return p;
}

StreamPreset preset() {
    StreamPreset p;
    p.name = "Main";
    p.serverURL = "rtmp://ingest/live";
    p.width = 1920;
    p.height = 1080;
    p.frameRate = FrameRate(1001, 30000);
    p.videoBitrate = 6'000'000;
    p.audioBitrate = 160'000;
    return p;
}

class RTMPLinkTest : public test::ScriptedRTMPServerTest {
protected:
    std::unique_ptr<RTMPLink> openLink(B audioSpecificConfig) {
        auto link = std::make_unique<RTMPLink>(connection, StreamLinkSetup{preset(), "secret-key", std::move(audioSpecificConfig)});
        linkStates = link->connectStateChange([this](const StreamLinkState& s) {
            std::lock_guard lock(mutex);
            reported.push_back(s);
        });
        link->open();
        return link;
    }

    /// The link drives the connection; the test plays the server up to publishing.
    void publish(RTMPLink& link) {
        ASSERT_TRUE(test::waitFor([&] { return transport->connects().size() == 1; }));
        EXPECT_EQ(transport->connects()[0].host, "ingest");
        EXPECT_FALSE(link.isReady());
        transport->report(StreamTransportState::ready());
        ASSERT_TRUE(test::waitFor([&] { return transport->writeCount() == 1; }));
        completeHandshake();
        connectAccepted();
        createStreamAnswered();
        transport->deliver(onStatus(info({{"level", "status"}, {"code", "NetStream.Publish.Start"}})));
        ASSERT_TRUE(reaches(Kind::publishing));
        ASSERT_TRUE(test::waitFor([&] {
            std::lock_guard lock(mutex);
            return !reported.empty() && reported.back().kind == LinkKind::ready;
        }));
        EXPECT_TRUE(link.isReady());
    }

    /// Metadata, audio and video messages, once `count` have been written.
    std::vector<Message> media(size_t count) {
        std::vector<Message> out;
        test::waitFor([&] {
            out.clear();
            for (Message& m : clientMessages())
                if (m.type == 8 || m.type == 9 || m.type == 18) out.push_back(std::move(m));
            return out.size() >= count;
        });
        return out;
    }

    static std::string describe(const Message& m) {
        std::string out = std::to_string(m.type) + "@" + std::to_string(m.timestamp) + ":";
        for (size_t i = 0; i < std::min<size_t>(m.payload.size(), 3); ++i) out += fmt::format("{:02X}", m.payload[i]);
        return out;
    }
    static std::vector<std::string> describe(const std::vector<Message>& all) {
        std::vector<std::string> out;
        for (const auto& m : all) out.push_back(describe(m));
        return out;
    }

    std::vector<StreamLinkState> reported;
    Connection linkStates;
};

TEST_F(RTMPLinkTest, HeadersGoOutOnceAndAheadOfTheMediaThatNeedsThem) {
    auto link = openLink({0x11, 0x90});
    const B first{1, 0x64, 0, 0x1F, 0xFF, 0xE1, 0, 1, 0x67, 1, 0, 1, 0x68};
    B second = first;
    second.back() = 0x69;

    // Nothing is sent before publishing, not even headers.
    EXPECT_FALSE(link->prepareVideo(linkPicture(0, false)));
    link->didBecomeReady();
    publish(*link);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(reported.front(), StreamLinkState::make(LinkKind::connecting));
        EXPECT_TRUE(std::none_of(reported.begin(), reported.end() - 1, [](auto& s) { return s.kind != LinkKind::connecting; }));
    }
    link->didBecomeReady();
    // Pictures without a configuration while none is known are held back.
    EXPECT_FALSE(link->prepareVideo(linkPicture(10, false)));
    EXPECT_FALSE(link->prepareVideo(linkPicture(20, false)));

    const auto send = [&](const EncodedVideoPacket& p) {
        if (link->prepareVideo(p)) link->sendVideo(p);
    };
    send(linkPicture(1000, true, first));   // sequence header, then the picture
    send(linkPicture(1033.4, false));       // no configuration on other pictures
    send(linkPicture(1066.7, true, first)); // the same configuration: no new header
    send(linkPicture(1100.1, true, second));// a new one: announced once
    send(linkPicture(1133.4, false));
    link->sendAudio({B{0x21, 0x10}, -20});
    send(linkPicture(1234.9, false));

    const auto got = media(11);
    const std::vector<std::string> expected{
        "18@0:02000D",  // "@setDataFrame"
        "8@0:AF0011",   // AAC sequence header
        "9@0:170000",   // AVC sequence header of the first configuration
        "9@1000:170100", "9@1033:270100", "9@1066:170100",
        "9@0:170000",   // the second configuration
        "9@1100:170100", "9@1133:270100", "8@0:AF0121", "9@1234:270100",
    };
    EXPECT_EQ(describe(got), expected);
    ASSERT_GE(got.size(), 7u);
    EXPECT_EQ(got[0].payload, AMF0::encode(RTMPLink::metadata(preset())));
    EXPECT_EQ(got[1].payload, (B{0xAF, 0x00, 0x11, 0x90}));
    EXPECT_EQ(B(got[2].payload.begin() + 5, got[2].payload.end()), first);
    EXPECT_EQ(B(got[6].payload.begin() + 5, got[6].payload.end()), second);
    EXPECT_EQ(got[3].payload, (B{0x17, 0x01, 0, 0, 0, 0, 0, 0, 2, 0x65, 0x88}));
}

TEST_F(RTMPLinkTest, WithoutAnAudioConfigurationNoAACHeaderIsEverSentButFramesAre) {
    auto link = openLink({});
    publish(*link);
    link->didBecomeReady();
    link->sendAudio({B{0x21}, 5});
    link->sendAudio({B{0x22}, 26.6});
    const auto got = media(3);
    EXPECT_EQ(describe(got), (std::vector<std::string>{"18@0:02000D", "8@5:AF0121", "8@26:AF0122"}));
}

TEST(RTMPLink, MetadataCarriesThePresetInOrder) {
    const auto values = RTMPLink::metadata(preset());
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], AMF0Value::string("@setDataFrame"));
    EXPECT_EQ(values[1], AMF0Value::string("onMetaData"));
    const AMF0Value expected = AMF0Value::ecmaArray({
        {"width", AMF0Value::number(1920)},
        {"height", AMF0Value::number(1080)},
        {"videodatarate", AMF0Value::number(6000)},
        {"framerate", AMF0Value::number(30000.0 / 1001.0)},
        {"videocodecid", AMF0Value::number(7)},
        {"audiodatarate", AMF0Value::number(160)},
        {"audiosamplerate", AMF0Value::number(48000)},
        {"audiosamplesize", AMF0Value::number(16)},
        {"stereo", AMF0Value::boolean(true)},
        {"audiocodecid", AMF0Value::number(10)},
        {"encoder", AMF0Value::string("Velmorant Vazaro")},
    });
    EXPECT_EQ(values[2], expected);
    // Kilobits are whole (the remainder dropped); the rate is the exact fraction.
    StreamPreset odd = preset();
    odd.videoBitrate = 2'999'999;
    odd.audioBitrate = 999;
    odd.frameRate = FrameRate(1001, 60000);
    const auto values2 = RTMPLink::metadata(odd);
    const auto& entries = values2[2].pairs();
    EXPECT_EQ(entries[2].value, AMF0Value::number(2999));
    EXPECT_EQ(entries[3].value, AMF0Value::number(60000.0 / 1001.0));
    EXPECT_EQ(entries[5].value, AMF0Value::number(0));
}

TEST(RTMPLink, MessageTimestampsDropFractionsAndNegativeTimes) {
    const std::pair<double, uint32_t> cases[] = {{-20, 0},        {0, 0},          {1234.9, 1234}, {33.366, 33},
                                                 {4'294'967'295.5, 4'294'967'295u}, {4'294'967'296.0 + 7, 7},
                                                 {std::nan(""), 0}};
    for (const auto& [ms, expected] : cases) EXPECT_EQ(RTMPLink::messageTimestamp(ms), expected) << ms;
}

TEST(StreamLinks, ConnectionStatesMapToLinkStates) {
    using R = RTMPConnectionState;
    EXPECT_EQ(RTMPLink::linkState(R::make(R::Kind::idle)), std::nullopt);
    for (auto k : {R::Kind::connecting, R::Kind::handshaking, R::Kind::connected})
        EXPECT_EQ(RTMPLink::linkState(R::make(k)), StreamLinkState::make(LinkKind::connecting));
    EXPECT_EQ(RTMPLink::linkState(R::make(R::Kind::publishing)), StreamLinkState::make(LinkKind::ready));
    EXPECT_EQ(RTMPLink::linkState(R::make(R::Kind::closed)), StreamLinkState::make(LinkKind::closed));
    EXPECT_EQ(RTMPLink::linkState(R::failed("Server rejected the stream: x")),
              StreamLinkState::failed("Server rejected the stream: x"));

    using S = SRTConnectionState;
    EXPECT_EQ(SRTLink::linkState(S::make(S::Kind::idle)), std::nullopt);
    EXPECT_EQ(SRTLink::linkState(S::make(S::Kind::connecting)), StreamLinkState::make(LinkKind::connecting));
    EXPECT_EQ(SRTLink::linkState(S::make(S::Kind::connected)), StreamLinkState::make(LinkKind::ready));
    EXPECT_EQ(SRTLink::linkState(S::make(S::Kind::closed)), StreamLinkState::make(LinkKind::closed));
    EXPECT_EQ(SRTLink::linkState(S::waiting()), StreamLinkState::waiting());
    EXPECT_EQ(SRTLink::linkState(S::waiting("gone")), StreamLinkState::waiting("gone"));
    EXPECT_NE(StreamLinkState::waiting(), StreamLinkState::waiting(""));
    EXPECT_EQ(SRTLink::linkState(S::failed("refused")), StreamLinkState::failed("refused"));
    EXPECT_EQ(StreamLinkState::failed("refused").description(), "failed(refused)");
}

TEST(SRTLink, CeilingIsFiveTimesTheStreamButAtLeast20Mbit) {
    struct Case {
        int64_t video, audio;
        double expected;
    };
    for (const Case& c : {Case{1'000'000, 128'000, 20'000'000}, Case{8'000'000, 192'000, 40'960'000},
                          Case{4'000'000, 0, 20'000'000}, Case{3'900'000, 200'000, 20'500'000}}) {
        StreamPreset p = preset();
        p.videoBitrate = c.video;
        p.audioBitrate = c.audio;
        EXPECT_EQ(SRTLink::maxBitrate(p), c.expected) << c.video;
    }
}

TEST(SRTLink, BuildsItsMuxerFromTheSetupAndRefusesAPresetWithoutEndpoint) {
    StreamPreset p = preset();
    p.destination = StreamDestinationKind::srt;
    p.serverURL = "srt://127.0.0.1:9000";
    p.eventName = "";
    auto link = SRTLink::create({p, "", {0x12, 0x08}});
    ASSERT_TRUE(link);
    EXPECT_EQ(link->muxer().serviceName(), "Main");
    EXPECT_EQ(link->muxer().sampleRateIndex(), 4);
    EXPECT_TRUE(link->prepareVideo(linkPicture(0, false)));
    EXPECT_FALSE(link->isReady());
    EXPECT_EQ(link->pendingBytes(), 0);
    ASSERT_TRUE(link->srtStatistics());
    p.eventName = "Final";
    EXPECT_EQ(SRTLink::create({p, "", {}})->muxer().serviceName(), "Final");

    for (const char* url : {"srt://127.0.0.1:9000?passphrase=x", "rtmp://127.0.0.1/live", ""}) {
        p.serverURL = url;
        EXPECT_FALSE(SRTLink::create({p, "", {}})) << url;
    }
    auto invalid = SRTLink::make({p, "", {}});
    ASSERT_TRUE(dynamic_cast<InvalidLink*>(invalid.get()));
    EXPECT_EQ(static_cast<InvalidLink&>(*invalid).message(), SRTLink::invalidURLText);
}

TEST(InvalidLink, ReportsItsFailureShortlyAfterOpeningAndRefusesEverything) {
    auto link = InvalidLink::create(SRTLink::invalidURLText);
    std::mutex mutex;
    std::vector<StreamLinkState> seen;
    auto listener = link->connectStateChange([&](const StreamLinkState& s) {
        std::lock_guard lock(mutex);
        seen.push_back(s);
    });
    link->open();
    ASSERT_TRUE(test::waitFor([&] {
        std::lock_guard lock(mutex);
        return !seen.empty();
    }));
    link->sendVideo(linkPicture(0, true));
    link->sendAudio({B{1}, 0});
    link->didBecomeReady();
    link->close();
    link.reset();  // waits for anything still on its way
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], StreamLinkState::failed(
                           "Invalid SRT URL. Use srt://host:port (the stream ID and passphrase go in their own fields)."));
    auto other = InvalidLink::create("x");
    EXPECT_FALSE(other->isReady());
    EXPECT_FALSE(other->prepareVideo(linkPicture(0, true, B(8, 1))));
    EXPECT_EQ(other->pendingBytes(), 0);
    EXPECT_EQ(other->bytesSent(), 0u);
    EXPECT_FALSE(other->srtStatistics());
}

}  // namespace
}  // namespace velmorant
