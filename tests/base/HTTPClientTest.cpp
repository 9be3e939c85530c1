#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stop_token>
#include <thread>
#include <vector>

#include "base/Cancellation.h"
#include "base/HTTPClient.h"
#include "support/LoopbackHTTPServer.h"
#include "support/TestSupport.h"

using namespace velmorant;
using test::LoopbackHTTPServer;

namespace {

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(HTTPClient, DownloadsABodyWithProgressAndFollowsRedirects) {
    LoopbackHTTPServer server;
    const std::string body(300'000, 'x');
    server.route("/file", {200, body, {}});
    server.route("/moved", {302, "", {{"Location", "/file"}}});
    test::TemporaryFolder folder;
    const auto file = folder.path() / "download";
    int64_t lastReceived = 0, lastExpected = 0;
    HTTPOptions options;
    options.progress = [&](int64_t received, int64_t expected) {
        EXPECT_GE(received, lastReceived);
        lastReceived = received;
        lastExpected = expected;
    };
    EXPECT_EQ(HTTPClient::download(server.url("/moved"), file, options).status, 200);
    EXPECT_EQ(contents(file), body);
    EXPECT_EQ(lastReceived, int64_t(body.size()));
    EXPECT_EQ(lastExpected, int64_t(body.size()));
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(HTTPClient, AnErrorStatusIsAnsweredWithItsBody) {
    LoopbackHTTPServer server;
    test::TemporaryFolder folder;
    const auto file = folder.path() / "download";
    EXPECT_EQ(HTTPClient::download(server.url("/missing"), file).status, 404);
    EXPECT_EQ(contents(file), "not found");
}

TEST(HTTPClient, FailedTransfersThrowAndLeaveNoFile) {
    LoopbackHTTPServer server;
    server.route("/loop", {302, "", {{"Location", "/loop"}}});
    server.route("/stall", {200, std::string(100'000, 's'), {}, 1000});
    test::TemporaryFolder folder;
    struct Case {
        std::string path;
        int curlCode;
    };
    for (const auto& c : {Case{"/loop", 47 /* too many redirects */}, Case{"/stall", 28 /* timed out */}}) {
        SCOPED_TRACE(c.path);
        const auto file = folder.path() / ("download" + c.path.substr(1));
        HTTPOptions options;
        options.stallSeconds = 0.5;
        try {
            HTTPClient::download(server.url(c.path), file, options);
            ADD_FAILURE() << "no error";
        } catch (const HTTPError& e) {
            EXPECT_EQ(e.curlCode(), c.curlCode) << e.what();
            EXPECT_FALSE(e.message().empty());
        }
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    EXPECT_LE(server.requests("/loop"), 7);
}

TEST(HTTPClient, AStopRequestEndsAStalledTransfer) {
    LoopbackHTTPServer server;
    server.route("/stall", {200, std::string(100'000, 's'), {}, 10});
    test::TemporaryFolder folder;
    std::stop_source stop;
    std::thread stopper([&] {
        test::waitFor([&] { return server.requests("/stall") > 0; });
        stop.request_stop();
    });
    HTTPOptions options;
    options.stop = stop.get_token();
    EXPECT_THROW(HTTPClient::download(server.url("/stall"), folder.path() / "d", options), CancellationError);
    stopper.join();
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "d"));
}

TEST(HTTPClient, AnExistingFileIsNeverOverwritten) {
    LoopbackHTTPServer server;
    server.route("/file", {200, "new", {}});
    test::TemporaryFolder folder;
    const auto file = folder.path() / "kept";
    std::ofstream(file) << "old";
    EXPECT_THROW(HTTPClient::download(server.url("/file"), file), HTTPError);
    EXPECT_EQ(contents(file), "old");
    EXPECT_EQ(server.requests("/file"), 0);
}

TEST(HTTPClient, UnsupportedSchemesAreRefused) {
    test::TemporaryFolder folder;
    EXPECT_THROW(HTTPClient::download("file:///etc/passwd", folder.path() / "f"), HTTPError);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "f"));
}

TEST(HTTPClient, HostOfAURL) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"https://www.example.com/watch?v=x", "www.example.com"},
        {"http://user:pw@Example.org:8080/a", "Example.org"},
        {"https://[::1]:443/", "::1"},
        {"https://", std::nullopt},
        {"https://:80/x", std::nullopt},
        {"not a url", std::nullopt},
        {"https://exa mple.com/", std::nullopt},
    };
    for (const auto& [url, host] : cases) EXPECT_EQ(HTTPClient::host(url), host) << url;
}

TEST(HTTPClient, StreamsChunksAndReportsTheStatusFirst) {
    LoopbackHTTPServer server;
    server.route("/body", {200, std::string(300'000, 'b'), {}});
    server.route("/moved", {302, "", {{"Location", "/body"}}});
    server.route("/gone", {404, "", {}});
    for (const std::string path : {"/moved", "/gone"}) {
        SCOPED_TRACE(path);
        std::vector<std::string> events;
        size_t bytes = 0;
        HTTPStreamHandlers handlers;
        handlers.response = [&](long status) {
            events.push_back("status " + std::to_string(status));
            return true;
        };
        handlers.chunk = [&](std::string_view chunk) {
            if (bytes == 0) events.push_back("body");
            bytes += chunk.size();
            return true;
        };
        const auto response = HTTPClient::stream(server.url(path), handlers);
        if (path == "/moved") {
            EXPECT_EQ(response.status, 200);
            EXPECT_EQ(events, (std::vector<std::string>{"status 200", "body"}));
            EXPECT_EQ(bytes, 300'000u);
        } else {
            EXPECT_EQ(response.status, 404);
            EXPECT_EQ(events, (std::vector<std::string>{"status 404"}));
        }
    }
    // A handler that answers false ends the transfer without an error.
    HTTPStreamHandlers refuse;
    refuse.response = [](long) { return false; };
    refuse.chunk = [](std::string_view) {
        ADD_FAILURE() << "a refused body arrived";
        return true;
    };
    EXPECT_EQ(HTTPClient::stream(server.url("/body"), refuse).status, 200);
}

TEST(HTTPClient, FetchIsBoundedInSize) {
    LoopbackHTTPServer server;
    server.route("/small", {200, "hello", {}});
    server.route("/large", {200, std::string(2'000'000, 'l'), {}});
    const auto small = HTTPClient::fetch(server.url("/small"), 5);
    EXPECT_EQ(small.status, 200);
    EXPECT_EQ(small.body, "hello");
    try {
        HTTPClient::fetch(server.url("/large"), 1'000'000);
        ADD_FAILURE() << "no error";
    } catch (const HTTPError& e) {
        EXPECT_EQ(e.message(), "The answer is larger than 1000000 bytes.");
    }
}

TEST(HTTPClient, AStopRequestEndsAStreamAtOnce) {
    LoopbackHTTPServer server;
    server.route("/stall", {200, std::string(100'000, 's'), {}, 10});
    std::stop_source stop;
    HTTPOptions options;
    options.stop = stop.get_token();
    options.stallSeconds = 600;
    std::thread stopper([&] {
        test::waitFor([&] { return server.requests("/stall") > 0; });
        stop.request_stop();
    });
    EXPECT_THROW(HTTPClient::stream(server.url("/stall"), {}, options), CancellationError);
    stopper.join();
}
