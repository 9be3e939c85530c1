#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ingest/hls/HLSMediaPlaylist.h"
#include "ingest/hls/HLSText.h"
#include "ingest/hls/HLSVariants.h"

namespace velmorant {
namespace {

const std::string base = "http://127.0.0.1:8080/live/stream.m3u8";

HLSMediaPlaylist parsed(const std::string& text) {
    auto playlist = HLSMediaPlaylist::parse(text, base);
    EXPECT_TRUE(playlist.has_value()) << text;
    return playlist.value_or(HLSMediaPlaylist{});
}

std::vector<int64_t> sequences(const HLSMediaPlaylist& p) {
    std::vector<int64_t> out;
    for (const auto& s : p.segments) out.push_back(s.sequence);
    return out;
}

TEST(HLSMediaPlaylist, ReadsSegmentsWithAbsoluteURLs) {
    const auto p = parsed(
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:7\n"
        "#EXTINF:1.001,\nseg7.ts\n#EXT-X-DISCONTINUITY\n#EXTINF:2.002,\n/abs/seg8.ts\n"
        "#EXTINF:1,\nhttps://cdn.example/seg9.ts\n#EXT-X-ENDLIST\n");
    EXPECT_EQ(p.targetDuration, 2);
    EXPECT_EQ(p.mediaSequence, 7);
    EXPECT_TRUE(p.ended);
    EXPECT_FALSE(p.usesFragmentedMP4);
    EXPECT_FALSE(p.encrypted);
    ASSERT_EQ(p.segments.size(), 3u);
    EXPECT_EQ(p.segments[0], (HLSMediaPlaylist::Segment{7, "http://127.0.0.1:8080/live/seg7.ts", 1.001, false, {}}));
    EXPECT_EQ(p.segments[1], (HLSMediaPlaylist::Segment{8, "http://127.0.0.1:8080/abs/seg8.ts", 2.002, true, {}}));
    EXPECT_EQ(p.segments[2].url, "https://cdn.example/seg9.ts");
    EXPECT_FALSE(p.segments[2].discontinuity);
}

TEST(HLSMediaPlaylist, HeaderAndLineBreaks) {
    const std::string body = "#EXT-X-TARGETDURATION:4{}#EXTINF:4,{}a.ts{}#EXTINF:4,{}b.ts";
    const auto with = [&](const std::string& header, const std::string& separator) {
        std::string text = header + separator;
        for (char c : body) {
            if (c == '{') text += separator;
            else if (c != '}') text += c;
        }
        return text;
    };
    const auto reference = parsed(with("#EXTM3U", "\n"));
    ASSERT_EQ(reference.segments.size(), 2u);
    for (const std::string separator :
         {"\r\n", "\r", "\n\n\n", "\r\n\r\n", "\v", "\f", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9", "\n \t\n"}) {
        SCOPED_TRACE(testing::PrintToString(separator));
        EXPECT_EQ(HLSMediaPlaylist::parse(with("#EXTM3U", separator), base), reference);
    }
    EXPECT_EQ(HLSMediaPlaylist::parse(with("   #EXTM3U", "\n"), base), reference);
    EXPECT_EQ(HLSMediaPlaylist::parse(with("\xE3\x80\x80#EXTM3U\xC2\xA0", "\n"), base), reference);
    EXPECT_FALSE(HLSMediaPlaylist::parse(with("   \n#EXTM3U", "\n"), base));
    EXPECT_FALSE(HLSMediaPlaylist::parse("", base));
    EXPECT_FALSE(HLSMediaPlaylist::parse("#EXT-X-TARGETDURATION:4\n#EXTINF:4,\na.ts\n", base));
    // A lone NEL byte is no UTF-8 and no line break.
    EXPECT_EQ(HLSMediaPlaylist::parse(with("#EXTM3U", "\x85"), base)->segments.size(), 0u);
}

TEST(HLSMediaPlaylist, NumbersTakeTheirBoundsAndDefaults) {
    struct Case {
        std::string line;
        double targetDuration;
        int64_t mediaSequence;
    };
    const Case cases[] = {
        {"#EXT-X-TARGETDURATION:0.2", 0.5, 0},
        {"#EXT-X-TARGETDURATION:120", 60, 0},
        {"#EXT-X-TARGETDURATION:x", 6, 0},
        {"#EXT-X-TARGETDURATION:inf", 6, 0},
        {"#EXT-X-TARGETDURATION:nan", 6, 0},
        {"#EXT-X-TARGETDURATION:1e400", 6, 0},
        {"#EXT-X-TARGETDURATION:-5", 0.5, 0},
        {"#EXT-X-TARGETDURATION:10", 10, 0},
        {"#EXT-X-MEDIA-SEQUENCE:", 6, 0},
        {"#EXT-X-MEDIA-SEQUENCE:x", 6, 0},
        {"#EXT-X-MEDIA-SEQUENCE:12x", 6, 0},
        {"#EXT-X-MEDIA-SEQUENCE:1.5", 6, 0},
        {"#EXT-X-MEDIA-SEQUENCE:+4", 6, 4},
        {"#EXT-X-MEDIA-SEQUENCE:99999999999999999999999", 6, 0},
        {"#EXT-X-MEDIA-SEQUENCE:9223372036854775805", 6, INT64_MAX - 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto p = parsed("#EXTM3U\n" + c.line + "\n#EXTINF:1,\na.ts\n#EXTINF:1,\nb.ts\n");
        EXPECT_EQ(p.targetDuration, c.targetDuration);
        EXPECT_EQ(p.mediaSequence, c.mediaSequence);
        EXPECT_EQ(p.segments.size(), 2u);
    }
    EXPECT_EQ(sequences(parsed("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:9223372036854775806\n#EXTINF:1,\na.ts\n#EXTINF:1,\nb.ts\n")),
              (std::vector<int64_t>{INT64_MAX - 1, INT64_MAX}));
}

TEST(HLSMediaPlaylist, AbsurdValuesMakeThePlaylistMalformed) {
    struct Case {
        std::string lines;
        std::string why;
    };
    const Case cases[] = {
        {"#EXT-X-MEDIA-SEQUENCE:-4\n#EXTINF:1,\na.ts\n", "a media sequence of -4"},
        {"#EXT-X-MEDIA-SEQUENCE:9223372036854775807\n#EXTINF:1,\na.ts\n#EXTINF:1,\nb.ts\n",
         "a media sequence of 9223372036854775807 that leaves no room for its segments"},
        {"#EXTINF:1,\na.ts\n#EXTINF:-2,\nb.ts\n", "a segment duration of -2 seconds"},
        {"#EXTINF:-0.5,\na.ts\n", "a segment duration of -0.5 seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const auto p = HLSMediaPlaylist::parse("#EXTM3U\n" + c.lines, base);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->malformed, c.why);
        EXPECT_TRUE(p->segments.empty());
    }
    EXPECT_FALSE(parsed("#EXTM3U\n#EXTINF:4,\na.ts\n").malformed);
}

TEST(HLSMediaPlaylist, SegmentDurations) {
    struct Case {
        std::string tag;
        double duration;
    };
    const Case cases[] = {
        {"#EXTINF:-0,", 0},        {"#EXTINF:7200,", 3600},          {"#EXTINF:6.006,a, title, with, commas", 6.006},
        {"#EXTINF:abc,", 0},       {"#EXTINF:", 0},                  {"#EXTINF:5", 5},
        {"#EXTINF:inf,", 0},       {"#EXTINF:1e999,", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const auto p = parsed("#EXTM3U\n" + c.tag + "\nseg.ts\n");
        ASSERT_EQ(p.segments.size(), 1u);
        EXPECT_EQ(p.segments[0].duration, c.duration);
    }
    const auto withoutInfo = parsed("#EXTM3U\norphan.ts\n#EXTINF:1,\n#EXTINF:3,\nseg.ts\n");
    ASSERT_EQ(withoutInfo.segments.size(), 1u);
    EXPECT_EQ(withoutInfo.segments[0].duration, 3);
    EXPECT_EQ(withoutInfo.segments[0].url, "http://127.0.0.1:8080/live/seg.ts");
}

TEST(HLSMediaPlaylist, SequenceNumbersStartAtTheSequenceInForceAtTheFirstSegment) {
    const auto first = parsed("#EXTM3U\n#EXT-X-MEDIA-SEQUENCE:100\n#EXTINF:1,\na.ts\n#EXTINF:1,\nb.ts\n#EXTINF:1,\nc.ts\n");
    EXPECT_EQ(sequences(first), (std::vector<int64_t>{100, 101, 102}));
    const auto late = parsed("#EXTM3U\n#EXTINF:1,\na.ts\n#EXT-X-MEDIA-SEQUENCE:100\n#EXTINF:1,\nb.ts\n#EXTINF:1,\nc.ts\n");
    EXPECT_EQ(sequences(late), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(late.mediaSequence, 100);
}

TEST(HLSMediaPlaylist, ProgramDateTimeDatesFollowingSegments) {
    using namespace std::chrono;
    const auto dates = [](const std::string& tag) {
        const auto p = parsed("#EXTM3U\n" + tag + "\n#EXTINF:6,\na.ts\n#EXTINF:6,\nb.ts\n#EXTINF:6,\nc.ts\n");
        std::vector<std::optional<system_clock::time_point>> out;
        for (const auto& s : p.segments) out.push_back(s.date);
        return out;
    };
    const system_clock::time_point t = sys_days(2024y / March / 5) + 13h + 4min + 5s + 250ms;
    const std::vector<std::optional<system_clock::time_point>> expected{t, t + 6s, t + 12s};
    EXPECT_EQ(dates("#EXT-X-PROGRAM-DATE-TIME:2024-03-05T13:04:05.250Z"), expected);
    EXPECT_EQ(dates("#EXT-X-PROGRAM-DATE-TIME:2024-03-05T15:04:05.25+02:00"), expected);
    EXPECT_EQ(dates("#EXT-X-PROGRAM-DATE-TIME:2024-03-05T12:04:05.250-0100"), expected);
    const std::vector<std::optional<system_clock::time_point>> whole{t - 250ms, t - 250ms + 6s, t - 250ms + 12s};
    EXPECT_EQ(dates("#EXT-X-PROGRAM-DATE-TIME:2024-03-05T13:04:05Z"), whole);
    const std::vector<std::optional<system_clock::time_point>> undated(3);
    for (const std::string bad :
         {"yesterday", "2024-03-05", "2024-02-30T00:00:00Z", "2023-02-29T00:00:00Z", "2024-03-05T24:00:00Z",
          "2024-03-05T13:04:05", "2024-03-05T13:04:05.Z", "2024-03-05T13:04:05Zjunk", "99999-01-01T00:00:00Z",
          "9999-01-01T00:00:00Z"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(dates("#EXT-X-PROGRAM-DATE-TIME:" + bad), undated);
    }
    // An unreadable date drops an earlier pending one; a later tag restarts the count.
    const auto p = parsed(
        "#EXTM3U\n#EXT-X-PROGRAM-DATE-TIME:2024-03-05T13:04:05.250Z\n#EXT-X-PROGRAM-DATE-TIME:bad\n#EXTINF:6,\na.ts\n"
        "#EXT-X-PROGRAM-DATE-TIME:2024-03-05T13:04:05.250Z\n#EXTINF:6,\nb.ts\n#EXTINF:6,\nc.ts\n");
    EXPECT_EQ(p.segments[0].date, std::nullopt);
    EXPECT_EQ(p.segments[1].date, t);
    EXPECT_EQ(p.segments[2].date, t + 6s);
}

TEST(HLSMediaPlaylist, FlagsAndMultivariantText) {
    EXPECT_TRUE(parsed("#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n#EXT-X-KEY:METHOD=NONE\n").encrypted);
    EXPECT_FALSE(parsed("#EXTM3U\n#EXT-X-KEY:URI=\"k\"\n").encrypted);
    EXPECT_FALSE(parsed("#EXTM3U\n#EXT-X-KEY:METHOD=NONE\n").encrypted);
    EXPECT_TRUE(parsed("#EXTM3U\n#EXT-X-MAP:URI=\"init.mp4\"\n").usesFragmentedMP4);
    // Longer tags that merely begin with the names do not count.
    const auto p = parsed("#EXTM3U\n#EXT-X-ENDLISTX\n#EXT-X-DISCONTINUITY-SEQUENCE:3\n#EXTINF:1,\na.ts\n");
    EXPECT_FALSE(p.ended);
    EXPECT_FALSE(p.segments.at(0).discontinuity);
    EXPECT_FALSE(HLSMediaPlaylist::parse("#EXTM3U\n#EXTINF:1,\na.ts\n#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n", base));
}

TEST(HLSMediaPlaylist, URIsThatAreNoHTTPURLsAreSkippedKeepingTheirTags) {
    const auto p = parsed(
        "#EXTM3U\n#EXT-X-DISCONTINUITY\n#EXTINF:2,\nfile:///etc/passwd\n#EXTINF:3,\nnot a url\n"
        "#EXTINF:4,\nhttp://[bad\n#EXTINF:5,\nok.ts\n");
    ASSERT_EQ(p.segments.size(), 1u);
    EXPECT_EQ(p.segments[0].duration, 5);
    EXPECT_TRUE(p.segments[0].discontinuity);
    EXPECT_EQ(p.segments[0].sequence, 0);
}

TEST(HLSURLResolution, ReferenceResolutionExamples) {
    // The normal and abnormal examples of RFC 3986 (section 5.4) against its base URI; the
    // output is libcurl's normal form (an empty path of an authority reads "/").
    const std::string rfcBase = "http://a/b/c/d;p?q";
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"g:h", std::nullopt},  // a scheme other than http or https
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g/"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"https://other.example:8443/x/y.ts", "https://other.example:8443/x/y.ts"},
        {"ftp://a/x", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"a b.ts", std::nullopt},
    };
    for (const auto& [reference, expected] : cases) EXPECT_EQ(hls::resolve(rfcBase, reference), expected) << reference;
    // The resolver's shortcut for bare names agrees with full resolution.
    for (const std::string& playlistURL : {rfcBase, std::string("https://h:8443/a/b/index.m3u8?token=1#t"),
                                           std::string("http://h"), std::string("http://h/dir/")})
        for (const std::string name : {"g", "seg_001.ts", "a-b~c.ts", "x=1&y=2", ".g", "g..", "a+b,c"}) {
            const hls::URLResolver resolver(playlistURL);
            EXPECT_EQ(resolver(name), hls::resolve(playlistURL, name)) << playlistURL << " " << name;
        }
    for (const auto& [reference, expected] : cases) EXPECT_EQ(hls::URLResolver(rfcBase)(reference), expected) << reference;
    EXPECT_EQ(hls::URLResolver("not a url")("g"), std::nullopt);
    EXPECT_EQ(hls::resolve("not a url", "g"), std::nullopt);
    EXPECT_EQ(hls::resolve(std::string("http://a/b\0c", 12), "g"), std::nullopt);
}

TEST(HLSPlaylistText, RandomTextKeepsEveryValueInItsRange) {
    // Playlists stitched from tags, numbers and bytes that may be anything; the sanitizer build
    // runs this too.
    const std::vector<std::string> pieces{
        "#EXTM3U", "#EXTINF:", "#EXT-X-TARGETDURATION:", "#EXT-X-MEDIA-SEQUENCE:", "#EXT-X-PROGRAM-DATE-TIME:",
        "#EXT-X-DISCONTINUITY", "#EXT-X-ENDLIST", "#EXT-X-KEY:METHOD=", "#EXT-X-MAP:", "#EXT-X-STREAM-INF:",
        "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",URI=", "RESOLUTION=", "FRAME-RATE=", "BANDWIDTH=", "AUDIO=\"a\",",
        "9223372036854775807", "-9223372036854775808", "99999999999999999999", "1e308", "-1e308", "nan", "0x10",
        "2024-02-29T23:59:59.999999999999+14:00", "9999-12-31T23:59:59Z", "seg.ts", "../../x.ts", "//h/x",
        "http://[::1]:80/a", "https://h/a?b#c", "file:///etc/passwd", "\"", ",", "=", " ", "\t", "\r", "\n", "\r\n",
        "\xC2\x85", "\xE2\x80\xA8", "\xE3\x80\x80", "\xFF", "\xC2", "\xE2\x80", std::string(1, '\0'), ".", "x", "1920x1080",
    };
    std::mt19937 random(20240305);
    for (int round = 0; round < 3000; ++round) {
        std::string text = round % 2 ? "#EXTM3U\n" : "";
        const int count = int(random() % 60);
        for (int i = 0; i < count; ++i) {
            if (random() % 8 == 0) {
                text += char(random() % 256);
            } else {
                text += pieces[random() % pieces.size()];
            }
        }
        if (round % 500 == 0) text += "#EXTINF:1,\n" + std::string(200'000, 'a') + "\n";
        const std::string base = "http://127.0.0.1:8080/a/b.m3u8";
        if (const auto p = HLSMediaPlaylist::parse(text, base)) {
            EXPECT_GE(p->targetDuration, 0.5);
            EXPECT_LE(p->targetDuration, 60);
            for (size_t i = 0; i < p->segments.size(); ++i) {
                const auto& seg = p->segments[i];
                EXPECT_GE(seg.duration, 0);
                EXPECT_LE(seg.duration, 3600);
                EXPECT_TRUE(seg.url.rfind("http://", 0) == 0 || seg.url.rfind("https://", 0) == 0) << seg.url;
                if (i > 0) EXPECT_GE(seg.sequence, p->segments[i - 1].sequence);
            }
        }
        for (const auto& v : HLSVariants::parse(text, base)) {
            EXPECT_GE(v.frameRate, 0);
            EXPECT_LE(v.frameRate, 1000);
            EXPECT_TRUE(v.url.rfind("http", 0) == 0) << v.url;
            EXPECT_FALSE(v.label().empty());
        }
        HLSVariants::measuringSegment(text, base);
    }
}

}  // namespace
}  // namespace velmorant
