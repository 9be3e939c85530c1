#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ingest/hls/HLSVariants.h"

namespace velmorant {
namespace {

const std::string masterURL = "http://127.0.0.1:8080/show/master.m3u8";

TEST(HLSVariants, Attributes) {
    using Map = std::map<std::string, std::string>;
    const std::vector<std::pair<std::string, Map>> cases{
        {R"(BANDWIDTH=800000,CODECS="avc1.4d401f,mp4a.40.2",RESOLUTION=640x360)",
         Map{{"BANDWIDTH", "800000"}, {"CODECS", "avc1.4d401f,mp4a.40.2"}, {"RESOLUTION", "640x360"}}},
        {"A=1,A=2", Map{{"A", "2"}}},
        {"A= 1, B=2", Map{{"A", " 1"}, {"B", "2"}}},
        {"FLAG,B=\"x\"y\"z\",", Map{{"FLAG", ""}, {"B", "xyz"}}},
        {" ,=v,\"Q\"=1", Map{{"\"Q\"", "1"}}},
        {"URI=\"a\\\"b\"", Map{{"URI", "a\\b"}}},
        {"", Map{}},
        {"A=\"unterminated,B=2", Map{{"A", "unterminated,B=2"}}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(HLSVariants::attributes(text), expected) << text;
}

TEST(HLSVariants, ReadsVariantsAndTheirAudio) {
    const auto variants = HLSVariants::parse(
        "#EXTM3U\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"en\",URI=\"audio/en.m3u8\"\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"de\",DEFAULT=YES,URI=\"audio/de.m3u8\"\n"
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"muxed\",NAME=\"main\",DEFAULT=YES\n"
        "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"subs\",URI=\"subs.m3u8\"\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=6000000,RESOLUTION=1920X1080,FRAME-RATE=29.970,CODECS=\"avc1.640028,mp4a.40.2\",AUDIO=\"aud\"\n"
        "v1080/index.m3u8\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=3000000,RESOLUTION=1280x720,FRAME-RATE=59.94,AUDIO=\"muxed\"\n"
        "# a comment between\n\n"
        "/v720/index.m3u8\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=1,RESOLUTION=1x1\n"
        "#EXT-X-STREAM-INF:BANDWIDTH=500000,AUDIO=\"subs\"\n"
        "https://cdn.example/low.m3u8\n"
        "stray.m3u8\n",
        masterURL);
    ASSERT_EQ(variants.size(), 3u);
    EXPECT_EQ(variants[0], (HLSVariant{"http://127.0.0.1:8080/show/v1080/index.m3u8", 6000000, 1920, 1080, 29.97,
                                       "avc1.640028,mp4a.40.2", true, "http://127.0.0.1:8080/show/audio/de.m3u8"}));
    EXPECT_EQ(variants[1], (HLSVariant{"http://127.0.0.1:8080/v720/index.m3u8", 3000000, 1280, 720, 59.94,
                                       std::nullopt, false, std::nullopt}));
    EXPECT_EQ(variants[2], (HLSVariant{"https://cdn.example/low.m3u8", 500000, 0, 0, 0, std::nullopt, false,
                                       std::nullopt}));
    EXPECT_TRUE(HLSVariants::parse("#EXTM3U\n#EXTINF:1,\na.ts\n", masterURL).empty());
    EXPECT_TRUE(HLSVariants::parse("#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n", masterURL).empty());
    EXPECT_TRUE(HLSVariants::parse("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nfile:///v.m3u8\nv.m3u8\n", masterURL).empty());
}

TEST(HLSVariants, MalformedAttributesTakeDefaults) {
    struct Case {
        std::string attributes;
        int64_t width, height, bandwidth;
        double frameRate;
    };
    const Case cases[] = {
        {"RESOLUTION=1280X720", 1280, 720, 0, 0},
        {"RESOLUTION=1280", 0, 0, 0, 0},
        {"RESOLUTION=1x2x3", 0, 0, 0, 0},
        {"RESOLUTION=axbx1x2", 1, 2, 0, 0},
        {"RESOLUTION=xx640xx360x", 640, 360, 0, 0},
        {"BANDWIDTH=12.5", 0, 0, 0, 0},
        {"FRAME-RATE=0", 0, 0, 0, 0},
        {"FRAME-RATE=fast", 0, 0, 0, 0},
        {"FRAME-RATE=inf", 0, 0, 0, 0},
        {"FRAME-RATE=nan", 0, 0, 0, 0},
        {"FRAME-RATE=2000", 0, 0, 0, 1000},
        {"FRAME-RATE=29.97", 0, 0, 0, 29.97},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        const auto v = HLSVariants::parse("#EXTM3U\n#EXT-X-STREAM-INF:" + c.attributes + "\nv.m3u8\n", masterURL);
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].width, c.width);
        EXPECT_EQ(v[0].height, c.height);
        EXPECT_EQ(v[0].bandwidth, c.bandwidth);
        EXPECT_EQ(v[0].frameRate, c.frameRate);
    }
}

TEST(HLSVariants, AbsurdNumbersMakeThePlaylistMalformed) {
    struct Case {
        std::string attributes;
        std::string why;
    };
    const Case cases[] = {
        {"BANDWIDTH=-1", "a BANDWIDTH of -1"},
        {"BANDWIDTH=100000000000000000000000", "a BANDWIDTH of 100000000000000000000000"},
        {"RESOLUTION=99999999x99999999", "a RESOLUTION of 99999999x99999999"},
        {"RESOLUTION=99999999999999999999x5", "a RESOLUTION of 99999999999999999999x5"},
        {"RESOLUTION=16385x720", "a RESOLUTION of 16385x720"},
        {"FRAME-RATE=-25", "a FRAME-RATE of -25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        std::optional<std::string> malformed;
        const std::string text = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\ngood.m3u8\n#EXT-X-STREAM-INF:" +
                                 c.attributes + "\nv.m3u8\n";
        EXPECT_TRUE(HLSVariants::parse(text, masterURL, &malformed).empty());
        EXPECT_EQ(malformed, c.why);
    }
    std::optional<std::string> malformed;
    EXPECT_EQ(HLSVariants::parse("#EXTM3U\n#EXT-X-STREAM-INF:RESOLUTION=16384x8640\nv.m3u8\n", masterURL, &malformed).size(), 1u);
    EXPECT_FALSE(malformed);
}

HLSVariant make(int64_t height, double rate, int64_t bandwidth, std::optional<std::string> codecs = std::nullopt) {
    HLSVariant v;
    v.url = "http://h/" + std::to_string(height) + "_" + std::to_string(bandwidth) + ".m3u8";
    v.height = height;
    v.width = height * 16 / 9;
    v.frameRate = rate;
    v.bandwidth = bandwidth;
    v.codecs = std::move(codecs);
    return v;
}

TEST(HLSVariants, LadderKeepsTheBestOfEachHeightAndRate) {
    const auto none = [](const std::string&) { return true; };
    const auto a = make(1080, 30, 6'000'000), b = make(1080, 30, 4'000'000), c = make(720, 60, 3'000'000),
               d = make(720, 30, 2'000'000);
    EXPECT_EQ(HLSVariants::ladder({d, b, c, a}, none), (std::vector<HLSVariant>{a, c, d}));
    const auto ntsc = make(1080, 29.97, 5'000'000), whole = make(1080, 30, 4'500'000);
    EXPECT_EQ(HLSVariants::ladder({whole, ntsc}, none), (std::vector<HLSVariant>{ntsc}));
    // 59.94 and 60 share a key too; within one rate the higher rate sorts first only across keys.
    const auto p5994 = make(720, 59.94, 1'000'000), p60 = make(720, 60, 2'000'000), p50 = make(720, 50, 9'000'000);
    EXPECT_EQ(HLSVariants::ladder({p5994, p50, p60}, none), (std::vector<HLSVariant>{p60, p50}));

    std::vector<std::string> asked;
    const auto hevc = make(2160, 30, 20'000'000, "hvc1.1.6.L150.90"), avc = make(1080, 30, 6'000'000, "avc1.640028"),
               bare = make(480, 30, 800'000);
    const auto ladder = HLSVariants::ladder({hevc, avc, bare}, [&](const std::string& codecs) {
        asked.push_back(codecs);
        return codecs.rfind("avc1", 0) == 0;
    });
    EXPECT_EQ(ladder, (std::vector<HLSVariant>{avc, bare}));
    EXPECT_EQ(asked, (std::vector<std::string>{"hvc1.1.6.L150.90", "avc1.640028"}));
}

TEST(HLSVariants, MeasuringSegment) {
    const auto segments = [](int count) {
        std::string text = "#EXTM3U\n";
        for (int i = 1; i <= count; ++i) text += "#EXTINF:1,\ns" + std::to_string(i) + ".ts\n";
        return text;
    };
    EXPECT_EQ(HLSVariants::measuringSegment(segments(5), masterURL), "http://127.0.0.1:8080/show/s3.ts");
    EXPECT_EQ(HLSVariants::measuringSegment(segments(3), masterURL), "http://127.0.0.1:8080/show/s1.ts");
    EXPECT_EQ(HLSVariants::measuringSegment(segments(2), masterURL), "http://127.0.0.1:8080/show/s1.ts");
    EXPECT_EQ(HLSVariants::measuringSegment(segments(0), masterURL), std::nullopt);
    EXPECT_EQ(HLSVariants::measuringSegment("s1.ts\r\ns2.ts", masterURL), "http://127.0.0.1:8080/show/s1.ts");
    EXPECT_EQ(HLSVariants::measuringSegment("#EXTM3U\nfile:///a\nb\nc\n", masterURL), std::nullopt);
}

TEST(HLSVariants, Labels) {
    struct Case {
        int64_t height;
        double rate;
        int64_t bandwidth;
        std::string label;
    };
    const Case cases[] = {
        {0, 30, 2'499'999, "2499 kbit/s"}, {0, 0, 2'500'000, "2500 kbit/s"}, {1080, 59.94, 6'000'000, "1080p60"},
        {1080, 29.97, 6'000'000, "1080p30"}, {720, 0, 3'000'000, "720p"},     {576, 12.5, 1, "576p13"},
    };
    for (const auto& c : cases) EXPECT_EQ(make(c.height, c.rate, c.bandwidth).label(), c.label);
}

}  // namespace
}  // namespace velmorant
