/*
 * Pins how links, tool JSON, tool error text and watch page text are turned into playlists,
 * statuses and user messages, without running a tool or opening a connection. Most tests walk a
 * table of inputs and expected results, so a new rule usually means a new row. The link tests
 * share a resolver built without a tool, while JSON and error text go through static functions.
 * Failures are compared as whole error values where the detail matters and by kind alone where it
 * does not. The last tests cover the wording and equality of the errors themselves.
 */
#include <gtest/gtest.h>

#include "ResolveErrorKind.h"
#include "youtube/YouTubeImportFailure.h"
#include "youtube/YouTubeLiveResolver.h"

using namespace velmorant;
using Status = YouTubeLiveResolver::LiveStatus;
using Kind = YouTubeResolveError::Kind;

namespace {

// A null tool is enough because the tests here call only functions that work on the link text,
// never one that resolves a link.
YouTubeLiveResolver resolver() { return YouTubeLiveResolver(nullptr); }

// Malformed JSON throws here, so a typing mistake in a sample shows up as an exception and not as
// a wrong status.
nlohmann::json parse(const char* text) { return nlohmann::json::parse(text); }

Kind kindOf(const std::function<void()>& run) { return test::resolveErrorKind(run); }

}  // namespace

TEST(YouTubeLinks, RecognisesTheServiceAndCompletesBareLinks) {
    const auto r = resolver();
    // A link counts only with an http or https scheme, whatever its letter case, and one dot after
    // the host is tolerated. The host must match on a label boundary: music.youtube.com passes,
    // while notyoutube.com and a host that merely begins with youtube.com do not.
    const std::pair<const char*, bool> links[] = {
        {"https://www.youtube.com/watch?v=abc", true}, {"HTTPS://YouTube.com/watch?v=abc", true},
        {"https://youtu.be./abc", true},               {"http://music.youtube.com/x", true},
        {"https://www.youtube-nocookie.com/embed/x", true},
        {"youtube.com/watch?v=abc", false},            {"ftp://youtube.com/x", false},
        {"https://example.com/watch?v=abc", false},    {"https://notyoutube.com/", false},
        {"https://youtube.com.evil.example/", false},  {"not a link", false},
    };
    for (const auto& [link, expected] : links) EXPECT_EQ(r.isYouTube(link), expected) << link;

    // The scheme is added only when the text would then be a link of the service. The rest stays
    // exactly as typed, including capitals and the dot after the host, and text that does not
    // qualify comes back unchanged.
    const std::pair<const char*, const char*> typed[] = {
        {"youtu.be/abc?t=5", "https://youtu.be/abc?t=5"},
        {"WWW.YouTube.com./watch?v=a", "https://WWW.YouTube.com./watch?v=a"},
        {"youtube.com", "https://youtube.com"},
        {"ftp://youtube.com/x", "ftp://youtube.com/x"},
        {"example.com/watch?v=a", "example.com/watch?v=a"},
        {"", ""},
    };
    for (const auto& [text, expected] : typed) EXPECT_EQ(r.linkWithScheme(text), expected) << text;
}

TEST(YouTubeLinks, WatchPageLinksFollowTheLinkForms) {
    const auto r = resolver();
    // Short links take the id from the first path segment, live and embed links from the second,
    // and watch links from the first v parameter. With v=ID2&v=ID3 the id is ID2, and in
    // "v&v=LATER" the empty first v still counts, so no id is found. A service link without an id
    // is returned as it is, a channel link becomes its live page, and another host gives nullopt.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"https://youtu.be/abc123?t=42", "https://www.youtube.com/watch?v=abc123"},
        {"https://www.youtu.be/abc123/more", "https://www.youtube.com/watch?v=abc123"},
        {"https://www.youtube.com/live/LIVEID?feature=share", "https://www.youtube.com/watch?v=LIVEID"},
        {"https://www.youtube.com/embed/EMB", "https://www.youtube.com/watch?v=EMB"},
        {"https://www.youtube.com/live/", "https://www.youtube.com/live/"},
        {"https://www.youtube.com/watch?v=", "https://www.youtube.com/watch?v="},
        {"https://www.youtube.com/watch?list=x&v=ID2&v=ID3", "https://www.youtube.com/watch?v=ID2"},
        {"https://www.youtube.com/watch?v&v=LATER", "https://www.youtube.com/watch?v&v=LATER"},
        {"https://www.youtube.com/@name", "https://www.youtube.com/@name/live"},
        {"https://example.com/watch?v=abc", std::nullopt},
        // A decoded id cannot change the link handed on: it is encoded as a query value.
        {"https://www.youtube.com/watch?v=a%26list%3Dx%23y%2Fz", "https://www.youtube.com/watch?v=a%26list%3Dx%23y%2Fz"},
        {"https://youtu.be/a%3Fb", "https://www.youtube.com/watch?v=a%3Fb"},
    };
    // In the encoded row the id decodes to a&list=x#y/z. Written back raw, it would add a list
    // parameter and cut the rest off as a fragment, so the expected link carries %26, %3D, %23 and
    // %2F again.
    for (const auto& [link, expected] : cases) EXPECT_EQ(r.watchURL(link), expected) << link;
}

TEST(YouTubeLinks, ChannelLinksAndCollections) {
    const auto r = resolver();
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"https://www.youtube.com/@name", "https://www.youtube.com/@name/live"},
        {"https://www.youtube.com/@name/videos", "https://www.youtube.com/@name/live"},
        {"https://www.youtube.com/@name/live", "https://www.youtube.com/@name/live"},
        {"https://www.youtube.com/channel/UC123", "https://www.youtube.com/channel/UC123/live"},
        {"https://m.youtube.com/user/someone/x", "https://www.youtube.com/user/someone/live"},
        {"https://www.youtube.com/@", std::nullopt},
        {"https://www.youtube.com/c", std::nullopt},
        {"https://www.youtube.com/c/", std::nullopt},
        {"https://www.youtube.com/@name?v=abc", std::nullopt},
        {"https://www.youtube.com/", std::nullopt},
        {"https://example.com/@name", std::nullopt},
    };
    for (const auto& [link, expected] : cases) EXPECT_EQ(r.channelLiveURL(link), expected) << link;
    // A list parameter does not make a collection when v names one video. Being a collection does
    // not settle the outcome either: YouTubeResolveTest resolves a /videos tab through the
    // channel's live page but expects notOneVideo for a playlist.
    EXPECT_TRUE(r.isCollectionLink("https://www.youtube.com/playlist?list=PL1"));
    EXPECT_TRUE(r.isCollectionLink("https://www.youtube.com/@name/videos"));
    EXPECT_FALSE(r.isCollectionLink("https://www.youtube.com/watch?v=abc&list=PL1"));
    EXPECT_FALSE(r.isCollectionLink("https://example.com/playlist"));
}

TEST(YouTubeLinks, LiveStatusAndTheChosenPlaylist) {
    // A known live_status wins over the flags, so post_live stands although is_live is true.
    EXPECT_EQ(YouTubeLiveResolver::liveStatus(parse(R"({"live_status":"post_live","is_live":true})")), Status::post_live);
    EXPECT_EQ(YouTubeLiveResolver::liveStatus(parse(R"({"is_live":true})")), Status::is_live);
    // An unknown live_status such as "odd" is ignored and the flags decide.
    EXPECT_EQ(YouTubeLiveResolver::liveStatus(parse(R"({"live_status":"odd","is_upcoming":true})")), Status::is_upcoming);
    // Flags count only as a JSON true. The string "yes" and the number 1 are ignored, and JSON
    // that is not an object, as in the next check, also means not live.
    EXPECT_EQ(YouTubeLiveResolver::liveStatus(parse(R"({"is_live":"yes","is_upcoming":1})")), Status::not_live);
    EXPECT_EQ(YouTubeLiveResolver::liveStatus(parse("[1,2]")), Status::not_live);

    // The https entry is passed over although it has a manifest, and the later HLS entry is
    // expected over the earlier one, so taking the first HLS format in the list would break this.
    EXPECT_EQ(YouTubeLiveResolver::liveManifest(parse(R"({"is_live":true,"formats":[
        {"protocol":"https","manifest_url":"https://a.example/dash"},
        {"protocol":"m3u8_native","manifest_url":"https://a.example/plain/index.m3u8"},
        {"protocol":"m3u8","manifest_url":"https://a.example/api/hls_variant/x/index.m3u8"}]})")),
              "https://a.example/api/hls_variant/x/index.m3u8");
    // The entry's manifest_url does not parse as a usable link, so the one at the top level is
    // taken.
    EXPECT_EQ(YouTubeLiveResolver::liveManifest(parse(R"({"live_status":"is_live","manifest_url":"https://top.example/m.m3u8",
        "formats":[{"protocol":"m3u8","manifest_url":"not a url"}]})")),
              "https://top.example/m.m3u8");
    // A format without a protocol is not assumed to be HLS. The second entry has no manifest_url,
    // so its own url serves.
    EXPECT_EQ(YouTubeLiveResolver::liveManifest(parse(R"({"is_live":true,"formats":[{"manifest_url":"https://x.example/m"},
        {"protocol":"m3u8","url":"https://u.example/v.m3u8"}]})")),
              "https://u.example/v.m3u8");
    try {
        // A string in place of the formats array must end in the same error as a stream without
        // HLS, not in a JSON type exception.
        YouTubeLiveResolver::liveManifest(parse(R"({"is_live":true,"formats":"none"})"));
        // Without this line the test would pass silently if the call returned, since the checks
        // sit in the catch block.
        ADD_FAILURE();
    } catch (const YouTubeResolveError& e) {
        EXPECT_EQ(e, YouTubeResolveError::extractionFailed("no HLS format in the live stream"));
        EXPECT_EQ(e.failureReason(), "no HLS format in the live stream");
    }
    // The status is judged before the formats: this sample has none, yet the result is notLive and
    // not extractionFailed.
    EXPECT_EQ(kindOf([] { YouTubeLiveResolver::liveManifest(parse(R"({"live_status":"was_live"})")); }), Kind::notLive);
    try {
        // release_timestamp is read as seconds since the Unix epoch and travels in the error as
        // the start time.
        YouTubeLiveResolver::liveManifest(parse(R"({"live_status":"is_upcoming","release_timestamp":1700000000})"));
        ADD_FAILURE();
    } catch (const YouTubeResolveError& e) {
        EXPECT_EQ(e.kind(), Kind::upcoming);
        EXPECT_EQ(e.start(), Date(std::chrono::seconds(1700000000)));
    }
    // A start time that is a string, a boolean or out of range is dropped, but the stream is still
    // reported as upcoming. 1e308 is a valid double far beyond any integer count of seconds, and
    // converting it unchecked would be undefined behaviour.
    for (const char* odd : {R"({"is_upcoming":true,"release_timestamp":"1700000000"})",
                            R"({"is_upcoming":true,"release_timestamp":true})",
                            R"({"is_upcoming":true,"release_timestamp":1e308})"}) {
        try {
            YouTubeLiveResolver::liveManifest(parse(odd));
            ADD_FAILURE();
        } catch (const YouTubeResolveError& e) {
            EXPECT_EQ(e, YouTubeResolveError::upcoming(std::nullopt)) << odd;
        }
    }
}

TEST(YouTubeLinks, TheToolsErrorOutputIsClassified) {
    const std::pair<const char*, YouTubeResolveError> cases[] = {
        {"WARNING: x\nERROR: [youtube] abc: Private Video. Sign in\n", YouTubeResolveError::privateVideo()},
        {"ERROR: [youtube] abc: Sign in to confirm you're not a bot", YouTubeResolveError::botCheck()},
        {"ERROR: This live event will begin in 3 hours.", YouTubeResolveError::upcoming(std::nullopt)},
        {"ERROR: Join this channel to get access", YouTubeResolveError::membersOnly()},
        {"ERROR: Video unavailable", YouTubeResolveError::unavailable()},
        {"ERROR: Sign in to confirm your age", YouTubeResolveError::ageRestricted()},
        {"ERROR: unable to download webpage: HTTP Error 503: Service Unavailable", YouTubeResolveError::network()},
        {"ERROR: <urlopen error [Errno -3] Temporary failure in name resolution>", YouTubeResolveError::network()},
        {"ERROR: unable to download video data: HTTP Error 404: Not Found at https://r1.example/v?x=1 now",
         YouTubeResolveError::extractionFailed("unable to download video data: HTTP Error 404: Not Found at <r1.example> now")},
        {"something odd\nlast words\n\n", YouTubeResolveError::extractionFailed("last words")},
        // A carriage return, and the other line ends, end a line as a line feed does.
        {"Private video\rlast words\r", YouTubeResolveError::extractionFailed("last words")},
        {"Video unavailable\vfirst\u2028last words", YouTubeResolveError::extractionFailed("last words")},
        {"", YouTubeResolveError::extractionFailed("")},
        {"\n\n", YouTubeResolveError::extractionFailed("")},
    };
    for (const auto& [output, expected] : cases) {
        const auto got = YouTubeLiveResolver::error(output);
        EXPECT_EQ(got, expected) << output << " → " << got.errorDescription();
    }
    // An empty detail is reported as no reason at all, so callers need not test for an empty
    // string.
    EXPECT_EQ(YouTubeLiveResolver::error("").failureReason(), std::nullopt);
    // The server error pattern needs three digits beginning with 5: "599" matches, "5" is too
    // short and "5x1" has a letter inside.
    EXPECT_TRUE(YouTubeLiveResolver::isNetworkFailure("http error 599"));
    EXPECT_FALSE(YouTubeLiveResolver::isNetworkFailure("http error 5"));
    EXPECT_FALSE(YouTubeLiveResolver::isNetworkFailure("http error 5x1"));
}

TEST(YouTubeLinks, UpcomingStartsNameTheTimeTodayAndTheDayOtherwise) {
    const Date now = Date(std::chrono::seconds(1700000000));  // 2023-11-14 22:13:20 UTC
    // Locale, zone and current time are all passed in, so the expected texts do not depend on the
    // machine running the test.
    const StartTextContext context{"en_GB", "UTC", now};
    // Thirty minutes after 22:13 is still the 14th, so the time alone is enough. Two hours after
    // is 00:13 on the 15th, so the day is added. The calendar day decides, not the length of the
    // wait.
    EXPECT_EQ(YouTubeResolveError::startText(now + std::chrono::minutes(30), context), "22:43");
    EXPECT_EQ(YouTubeResolveError::startText(now + std::chrono::hours(2), context), "15 Nov, 00:13");
    // The same instants in a zone where both fall on the same day.
    const StartTextContext zurich{"de_CH", "Europe/Zurich", now - std::chrono::hours(1)};
    // The start is 21:43 UTC, which is 22:43 in Zurich in November, so the time shown must come
    // from the zone in the context.
    EXPECT_EQ(YouTubeResolveError::startText(now - std::chrono::minutes(30), zurich), "22:43");
    EXPECT_EQ(YouTubeResolveError::upcoming(now + std::chrono::hours(2), context).errorDescription(),
              "This live stream hasn't started yet. It starts at 15 Nov, 00:13.");
    EXPECT_EQ(YouTubeResolveError::upcoming(std::nullopt).errorDescription(), "This live stream hasn't started yet.");
}

TEST(YouTubeLinks, WatchPageMarkerIsReadWithItsEscapesUndone) {
    EXPECT_EQ(YouTubeLiveResolver::manifestURL(
                  R"(x "hlsManifestUrl":"https:\/\/m.example\/api\/index.m3u8?a=1\u0026b=2" y)"),
              "https://m.example/api/index.m3u8?a=1&b=2");
    // A value without a closing quote is rejected whole, not returned up to the end of the text.
    // The key in the next check differs only in the case of "URL", so the marker is matched
    // exactly.
    EXPECT_EQ(YouTubeLiveResolver::manifestURL(R"("hlsManifestUrl":"https:\/\/m.example\/never-closed)"), std::nullopt);
    EXPECT_EQ(YouTubeLiveResolver::manifestURL(R"("hlsManifestURL":"https://m.example/")"), std::nullopt);
    EXPECT_EQ(YouTubeLiveResolver::manifestURL(R"("hlsManifestUrl":"not a url")"), std::nullopt);
}

TEST(YouTubeFailures, TextsAndEquality) {
    // An import failure that wraps a resolve error shows the inner error's text without adding to
    // it.
    EXPECT_EQ(YouTubeImportFailure::resolve(YouTubeResolveError::notOneVideo()).errorDescription(),
              "This is a playlist or channel link. Use the link of one video or live stream.");
    EXPECT_EQ(YouTubeImportFailure::downloadFailed("it took too long").errorDescription(),
              "The download failed: it took too long");
    EXPECT_EQ(YouTubeImportFailure::notYouTube().errorDescription(), "Enter a YouTube link (youtube.com or youtu.be).");
    EXPECT_EQ(YouTubeResolveError::needsTool().errorDescription(),
              "YouTube links need the free yt-dlp tool. Install YouTube Support in Settings › Input, or run sudo apt "
              "install yt-dlp in a terminal.");
    // Only a fragment is checked, so the rest of this message can be reworded without touching the
    // test.
    EXPECT_NE(YouTubeImportFailure::refused().errorDescription().find("routing this computer"), std::string::npos);
    // Equality covers the kind and the detail, also through the wrapper: "a" and "b" differ inside
    // the same kind, and mergeFailed("x") differs from cannotWrite("x") although the detail is the
    // same.
    EXPECT_EQ(YouTubeImportFailure::resolve(YouTubeResolveError::extractionFailed("a")),
              YouTubeImportFailure::resolve(YouTubeResolveError::extractionFailed("a")));
    EXPECT_NE(YouTubeImportFailure::resolve(YouTubeResolveError::extractionFailed("a")),
              YouTubeImportFailure::resolve(YouTubeResolveError::extractionFailed("b")));
    EXPECT_NE(YouTubeImportFailure::resolve(YouTubeResolveError::network()), YouTubeImportFailure::liveStream());
    EXPECT_NE(YouTubeImportFailure::mergeFailed("x"), YouTubeImportFailure::cannotWrite("x"));
    EXPECT_EQ(YouTubeImportFailure::liveStream(), YouTubeImportFailure::liveStream());
}

TEST(YouTubeFailures, PhrasesMatchTheSameInEveryLocale) {
    // The text comes first and the phrase second. The last check swaps their usual sizes: a text
    // that is only the beginning of the phrase does not match. The phrase contains the letter i,
    // whose upper and lower case pair differently under Turkish rules.
    EXPECT_TRUE(containsIgnoringCase("ERROR: REQUESTED FORMAT IS NOT AVAILABLE", "requested format is not available"));
    EXPECT_TRUE(containsIgnoringCase("Requested Format Is Not Available", "requested format is not available"));
    EXPECT_FALSE(containsIgnoringCase("requested format", "requested format is not available"));
}
