/*
 * Runs the resolver end to end against a fake tool and a loopback web server, so nothing leaves
 * the machine. Scenario files set through FakeYouTube decide what the tool prints, whether it
 * fails and whether it hangs, and its run log shows which links it was given. With the tool
 * removed, the same calls fall back to the watch page served by the loopback server. The last test
 * covers cancelling, where the order of cancel, wait and reading the result matters.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "FakeYouTube.h"
#include "ResolveErrorKind.h"
#include "support/LoopbackHTTPServer.h"
#include "support/TestSupport.h"
#include "youtube/YouTubeLiveResolver.h"

using namespace velmorant;
using Kind = YouTubeResolveError::Kind;

namespace {

test::LoopbackHTTPServer::Response page(int status, std::string body) {
    test::LoopbackHTTPServer::Response response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

class YouTubeResolve : public ::testing::Test {
protected:
    test::FakeYouTube fake;
    test::LoopbackHTTPServer server;

    // Pointing the watch origin at the loopback server redirects both the page request and the
    // link handed to the tool. Each call builds a new resolver around the same fake tool.
    YouTubeLiveResolver resolver() {
        YouTubeServiceConfiguration service;
        service.watchOrigin = server.base();
        return YouTubeLiveResolver(fake.tool, service);
    }
    void removeTool() {
        // The file goes first and the cache is cleared after it, so a lookup kept from before the
        // removal cannot be used again.
        std::filesystem::remove(fake.tree.config.candidates[2]);
        fake.tool->clearCache();
    }
    /// The "-J" runs of the tool, one line each.
    std::vector<std::string> detailRuns() const {
        // The log is read afresh and grows over the whole test, so callers compare running totals.
        // The spaces around -J match it as an argument of its own and not as part of another.
        std::vector<std::string> out;
        std::istringstream lines(test::readText(fake.tree.runLog()));
        for (std::string line; std::getline(lines, line);)
            if (line.find(" -J ") != std::string::npos) out.push_back(line);
        return out;
    }
    Kind kindOf(const std::function<void()>& run) { return test::resolveErrorKind(run); }
};

}  // namespace

TEST_F(YouTubeResolve, OtherLinksComeBackUnchangedAtOnce) {
    const auto r = resolver();
    EXPECT_EQ(r.resolveAsync("https://cdn.example/live/index.m3u8"), "https://cdn.example/live/index.m3u8");
    std::optional<std::string> got;
    auto handle = r.resolve("file:///srv/x.m3u8", [&](YouTubeLiveResolver::Result result) { got = result.url; });
    // There is no wait before this check: for a link of another kind the completion has already
    // run when resolve returns. Waiting on the handle afterwards must still come back.
    EXPECT_EQ(got, "file:///srv/x.m3u8");
    handle->wait();
    EXPECT_TRUE(detailRuns().empty());
}

TEST_F(YouTubeResolve, TheToolNamesTheLivePlaylist) {
    fake.set("info.json", R"({"live_status":"is_live","formats":[{"protocol":"m3u8_native",
        "manifest_url":"https://manifest.example/hls_variant/x/index.m3u8"}]})");
    test::LogCapture log;
    const auto r = resolver();
    EXPECT_EQ(r.resolveAsync("https://www.youtube.com/@name/videos"), "https://manifest.example/hls_variant/x/index.m3u8");
    ASSERT_EQ(detailRuns().size(), 1u);
    // The /videos link was rewritten to the channel's live page on the configured origin. The "--"
    // ahead of it ends the options, so the link cannot be taken for one.
    EXPECT_NE(detailRuns()[0].find("-- " + server.base() + "/@name/live"), std::string::npos) << detailRuns()[0];
    EXPECT_TRUE(log.contains("YouTube: resolving www.youtube.com with yt-dlp"));
    EXPECT_TRUE(log.contains("YouTube: live stream manifest from manifest.example"));

    EXPECT_EQ(kindOf([&] { r.resolveAsync("https://www.youtube.com/playlist?list=PL1"); }), Kind::notOneVideo);
    // The count is still one, which shows that the playlist link was refused without starting the
    // tool.
    EXPECT_EQ(detailRuns().size(), 1u);

    fake.set("info.fail", "ERROR: [youtube] x: Private video. Sign in if you've been granted access");
    EXPECT_EQ(kindOf([&] { r.resolveAsync("https://youtu.be/x"); }), Kind::privateVideo);
    fake.set("info.fail", "ERROR: [youtube] x: what is this");
    EXPECT_EQ(kindOf([&] { r.resolveAsync("https://youtu.be/x"); }), Kind::extractionFailed);
    // The text is logged without its "ERROR: " prefix.
    EXPECT_TRUE(log.contains("YouTube: [youtube] x: what is this"));
}

TEST_F(YouTubeResolve, WithoutTheToolTheWatchPageIsRead) {
    removeTool();
    const auto r = resolver();
    const std::string live = "https://www.youtube.com/live/abc123";
    // The /live/abc123 link is fetched as /watch?v=abc123, hence the route. A 503 is a network
    // failure, while a page that loads without the marker leads to needsTool.
    server.route("/watch?v=abc123", page(503, "busy"));
    EXPECT_EQ(kindOf([&] { r.resolveAsync(live); }), Kind::network);

    server.route("/watch?v=abc123", page(200, "<html>no stream here</html>"));
    EXPECT_EQ(kindOf([&] { r.resolveAsync(live); }), Kind::needsTool);

    server.route("/watch?v=abc123", page(200, R"(var x = {"hlsManifestUrl":"https:\/\/m.example\/index.m3u8?a=1\u0026b=2"};)"));
    test::LogCapture log;
    EXPECT_EQ(r.resolveAsync(live), "https://m.example/index.m3u8?a=1&b=2");
    EXPECT_TRUE(log.contains("YouTube: yt-dlp not installed; trying the watch page"));
    EXPECT_TRUE(log.contains("YouTube: live stream manifest from m.example (watch page)"));
    const auto head = server.lastRequestHead("/watch?v=abc123");
    // The line breaks on both sides pin the whole header, so a longer value that merely contains
    // the configured agent would not match.
    EXPECT_NE(head.find("\r\nUser-Agent: " + YouTubeServiceConfiguration().userAgent + "\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("User-Agent: Velmorant"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nAccept-Language: en-US,en;q=0.9"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nCookie: CONSENT=YES+1"), std::string::npos) << head;

    // A marker that never closes, and a page that is not UTF-8.
    server.route("/watch?v=abc123", page(200, std::string(R"("hlsManifestUrl":"https:\/\/m.example)") + std::string(100000, 'x')));
    EXPECT_EQ(kindOf([&] { r.resolveAsync(live); }), Kind::needsTool);
    // The bytes ff and fe never occur in UTF-8. The marker after them is complete, so the encoding
    // alone is what makes this page unusable.
    server.route("/watch?v=abc123", page(200, "\xff\xfe" R"("hlsManifestUrl":"https://m.example/")"));
    EXPECT_EQ(kindOf([&] { r.resolveAsync(live); }), Kind::needsTool);

    // An id that would add to the query is sent encoded.
    server.route("/watch?v=a%26b%3D1", page(200, R"("hlsManifestUrl":"https://enc.example/i.m3u8")"));
    // Sent decoded, the id a&b=1 would become v=a plus a separate parameter b, and the route would
    // not match.
    EXPECT_EQ(r.resolveAsync("https://www.youtube.com/watch?v=a%26b%3D1"), "https://enc.example/i.m3u8");
}

TEST_F(YouTubeResolve, HandlesCancelBeforeAndDuringTheRun) {
    {
        YouTubeLiveResolver::Handle handle;
        // A cancel that comes before the task is attached is remembered and passed on by attach,
        // and a further cancel afterwards is allowed.
        handle.cancel();
        std::stop_source task;
        handle.attach(task);
        EXPECT_TRUE(task.stop_requested());
        handle.cancel();
    }
    fake.set("info.hang", "");
    fake.set("info.json", R"({"is_live":true,"manifest_url":"https://m.example/x.m3u8"})");
    std::atomic<int> calls = 0;
    // The resolver is a temporary destroyed at the end of this statement, so the run has to go on
    // without it.
    auto handle = resolver().resolve("https://www.youtube.com/watch?v=x",
                                     [&](YouTubeLiveResolver::Result) { ++calls; });
    // Waiting for the tool to report its start makes the cancel hit a run in progress, not one
    // that has yet to begin.
    ASSERT_TRUE(test::waitFor([&] { return fake.has("info.started"); }));
    handle->cancel();
    handle->wait();
    // Read only after wait has returned, when no completion can still be on its way: a cancelled
    // run never calls it.
    EXPECT_EQ(calls, 0);

    // Without a cancel, the completion gets the playlist.
    std::filesystem::remove(fake.scenario / "info.hang");
    std::optional<YouTubeLiveResolver::Result> result;
    std::mutex lock;
    // The result and its mutex are declared before the run because the completion refers to both
    // and may be called on another thread. The wait below keeps them alive until it is done.
    auto second = resolver().resolve("https://www.youtube.com/watch?v=x", [&](YouTubeLiveResolver::Result r) {
        std::lock_guard guard(lock);
        result = r;
    });
    second->wait();
    std::lock_guard guard(lock);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->url, "https://m.example/x.m3u8");
}
