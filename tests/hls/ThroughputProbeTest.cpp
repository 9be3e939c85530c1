#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "support/LoopbackHTTPServer.h"
#include "support/TestSupport.h"
#include "ingest/hls/ThroughputProbe.h"

namespace velmorant {
namespace {

using Measurement = ThroughputProbe::Measurement;
using test::LoopbackHTTPServer;

TEST(ThroughputProbeMeasurement, Rates) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, int64_t>> chunks;  // arrival seconds, bytes of the chunk
        std::optional<bool> endedWithError;               // none: cut off by the time limit
        double now;
        std::optional<double> rate;
    };
    const Case cases[] = {
        {"too few bytes", {{10, 10'000}}, false, 10.1, std::nullopt},
        {"complete", {{10, 1'000'000}, {10.5, 1'000'000}}, false, 10.5, 32'000'000},
        {"cut off: second half only", {{10, 1'000'000}, {11.5, 2'000'000}, {12.5, 1'000'000}, {13, 3'000'000}},
         std::nullopt, 14, 16'000'000},
        {"short time counts as 0.05 s", {{10, 20'000}}, false, 10.01, 3'200'000},
        {"error after enough bytes", {{10, 10'000}, {10.5, 10'000}, {11.5, 30'000}}, true, 12, 30'000 * 8 / 1.0},
        {"error after too few bytes", {{10, 16'383}}, true, 12, std::nullopt},
        {"nothing arrived", {}, std::nullopt, 12, std::nullopt},
        {"cut off before the middle", {{10, 20'000}}, std::nullopt, 10.02, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Measurement m;
        EXPECT_TRUE(m.didReceiveResponse(200));
        for (const auto& [time, bytes] : c.chunks) m.didReceive(bytes, time);
        if (c.endedWithError) m.didComplete(*c.endedWithError);
        const auto rate = m.rate(c.now);
        ASSERT_EQ(rate.has_value(), c.rate.has_value());
        if (rate) {
            EXPECT_NEAR(*rate, *c.rate, 1e-6 * *c.rate + 1e-9);
        }
    }
    for (const long status : {199L, 204L, 299L, 300L, 404L, 500L}) {
        Measurement m;
        EXPECT_EQ(m.didReceiveResponse(status), status >= 200 && status <= 299) << status;
        m.didReceive(1'000'000, 1);
        m.didComplete(false);
        EXPECT_EQ(m.rate(2).has_value(), status >= 200 && status <= 299) << status;
    }
    Measurement failedEarly;
    failedEarly.didComplete(true);
    EXPECT_TRUE(failedEarly.failed);
}

/// Counts the calls of a probe's completion and keeps the last result.
struct Results {
    std::mutex mutex;
    int calls = 0;
    std::optional<double> last;
    ThroughputProbe::Completion completion() {
        return [this](std::optional<double> rate) {
            std::lock_guard lock(mutex);
            ++calls;
            last = rate;
        };
    }
    int count() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

TEST(ThroughputProbe, ANotFoundAnswerGivesNoRateAtOnce) {
    LoopbackHTTPServer server;
    server.route("/missing", {404, std::string(100'000, 'x'), {}});
    TestHostClock clock;
    Results results;
    ThroughputProbe probe(server.url("/missing"), 6, results.completion(), clock);
    ASSERT_TRUE(test::waitFor([&] { return results.count() > 0; }));
    EXPECT_EQ(results.last, std::nullopt);
    clock.advance(HostTime::fromSeconds(7));  // the timer finds the probe finished
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(results.count(), 1);
}

TEST(ThroughputProbe, ACompleteDownloadReportsOnceBeforeTheLimit) {
    LoopbackHTTPServer server;
    server.route("/segment.ts", {200, std::string(400'000, 's'), {}});
    Results results;
    {
        ThroughputProbe probe(server.url("/segment.ts"), 30, results.completion());
        ASSERT_TRUE(test::waitFor([&] { return results.count() > 0; }));
        EXPECT_GT(results.last.value_or(0), 0);
    }
    EXPECT_EQ(results.count(), 1);
}

TEST(ThroughputProbe, TheTimeLimitEndsAStalledDownloadOnce) {
    LoopbackHTTPServer server;
    server.route("/stall.ts", {200, std::string(200'000, 's'), {}, 50'000});
    TestHostClock clock;
    Results results;
    {
        ThroughputProbe probe(server.url("/stall.ts"), 6, results.completion(), clock);
        ASSERT_TRUE(test::waitFor([&] { return server.requests("/stall.ts") > 0; }));
        clock.advance(HostTime::fromSeconds(6));
        ASSERT_TRUE(test::waitFor([&] { return results.count() > 0; }));
        clock.advance(HostTime::fromSeconds(60));
    }
    // Leaving the scope waited for the stalled download: it was stopped, not left to the server.
    EXPECT_EQ(results.count(), 1);
}

TEST(ThroughputProbe, AfterCancelTheCompletionIsNeverCalled) {
    // Two servers: each answers one connection at a time. The small answer also holds back its
    // end, so it cannot complete before the cancel below (a completion that came first is
    // legitimate, and made this test flaky on a slow machine).
    LoopbackHTTPServer server, other;
    server.route("/stall.ts", {200, std::string(200'000, 's'), {}, 50'000});
    other.route("/small.ts", {200, std::string(1'000, 's'), {}, 500});
    TestHostClock clock;
    Results results;
    {
        ThroughputProbe stalled(server.url("/stall.ts"), 6, results.completion(), clock);
        ThroughputProbe finishing(other.url("/small.ts"), 6, results.completion(), clock);
        finishing.cancel();
        ASSERT_TRUE(test::waitFor([&] { return server.requests("/stall.ts") > 0; }));
        stalled.cancel();
        stalled.cancel();
        clock.advance(HostTime::fromSeconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(results.count(), 0);
}

}  // namespace
}  // namespace velmorant
