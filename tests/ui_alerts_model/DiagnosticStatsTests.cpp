// The diagnostics figures: values, roles and spoken labels at the edges of their ranges, and the
// focus inbox that brings one figure into view.
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "control/DeckRequests.h"
#include "control/DiagnosticsFocusInbox.h"
#include "ui/alerts/model/DiagnosticStats.h"

namespace velmorant {
namespace {

using Role = Theme::Role;

// ADD_FAILURE records the failure without ending the test, so an unknown id yields an empty figure
// and the caller's remaining checks still run.
DiagnosticStat find(const std::vector<DiagnosticStat>& stats, const std::string& id) {
    for (const auto& stat : stats)
        if (stat.id == id) return stat;
    ADD_FAILURE() << "no figure " << id;
    return {};
}

TEST(DiagnosticStatsTest, NineteenFiguresWithStableIds) {
    // Default snapshots stand for the state at rest; a figure without a role is one that is not
    // flagged.
    const auto stats = DiagnosticStat::stats({}, {}, {});
    EXPECT_EQ(stats.size(), 19u);
    EXPECT_EQ(DiagnosticStat::ids().size(), 19u);
    for (const auto& stat : stats) EXPECT_FALSE(stat.role) << stat.id << " is flagged at rest";
}

TEST(DiagnosticStatsTest, FiguresAndTheirRolesAtTheEdges) {
    // Each case sets only the fields it is about and then checks a single figure, looked up by id.
    struct Case {
        const char* name;
        // Both snapshots are passed because the figures draw on both: the busy fraction and launch
        // time come from PerfSnapshot, the other values set here from DiagnosticsSnapshot.
        std::function<void(DiagnosticsSnapshot&, PerfSnapshot&)> set;
        const char* id;
        const char* value;
        std::optional<Role> role;
        std::optional<std::string> problem;
    };
    // The frame rate cases sit around the tolerance: 59.4 against 59.94 is off by 0.54 and
    // flagged, 59.5 is off by 0.44 and not, and 30.5 against 29.97 is flagged from above. With no
    // expected rate, 12 is not judged. Main thread load is flagged from 0.8 on. A buffer holding
    // 9.5 of 10 seconds is flagged at 95%, 9.6 is not, an empty one is left unflagged, and 12 of
    // 10 is capped at 100%.
    const Case cases[] = {
        {"fps below", [](auto& d, auto&) { d.captureFPS = 59.4, d.expectedFPS = 59.94; }, "fps", "59.4", Role::caution,
         "below expected"},
        {"fps above", [](auto& d, auto&) { d.captureFPS = 30.5, d.expectedFPS = 29.97; }, "fps", "30.5", Role::caution,
         "above expected"},
        {"fps close", [](auto& d, auto&) { d.captureFPS = 59.5, d.expectedFPS = 59.94; }, "fps", "59.5", std::nullopt,
         std::nullopt},
        {"nothing expected", [](auto& d, auto&) { d.captureFPS = 12; }, "fps", "12.0", std::nullopt, std::nullopt},
        {"one dropped", [](auto& d, auto&) { d.droppedFrames = 1; }, "dropped", "1", Role::destructive, "frames dropped"},
        {"dropped at the counter's end",
         [](auto& d, auto&) { d.droppedFrames = std::numeric_limits<int64_t>::max(); }, "dropped",
         "9223372036854775807", Role::destructive, "frames dropped"},
        {"busy below", [](auto&, auto& p) { p.busyFraction = 0.79; }, "mainThread", "79%", std::nullopt, std::nullopt},
        {"busy", [](auto&, auto& p) { p.busyFraction = 0.8; }, "mainThread", "80%", Role::caution,
         "this computer is struggling to keep up"},
        {"no buffer", [](auto&, auto&) {}, "bufferHealth", "0%", std::nullopt, std::nullopt},
        {"nothing held", [](auto& d, auto&) { d.bufferConfiguredSeconds = 10; }, "bufferHealth", "0%", std::nullopt,
         std::nullopt},
        {"95 % flagged", [](auto& d, auto&) { d.bufferHeldSeconds = 9.5, d.bufferConfiguredSeconds = 10; },
         "bufferHealth", "95%", Role::caution, "below 95 %"},
        {"96 %", [](auto& d, auto&) { d.bufferHeldSeconds = 9.6, d.bufferConfiguredSeconds = 10; }, "bufferHealth",
         "96%", std::nullopt, std::nullopt},
        {"over full", [](auto& d, auto&) { d.bufferHeldSeconds = 12, d.bufferConfiguredSeconds = 10; }, "bufferHealth",
         "100%", std::nullopt, std::nullopt},
        {"no GPU figures here", [](auto&, auto&) {}, "gpu", "\u2014", std::nullopt, std::nullopt},
        {"GPU", [](auto& d, auto&) { d.gpuUsage = 41.6; }, "gpu", "42%", std::nullopt, std::nullopt},
        {"launch unknown", [](auto&, auto&) {}, "launch", "\u2014", std::nullopt, std::nullopt},
        {"launch", [](auto&, auto& p) { p.launchToFirstWindowMs = 1840; }, "launch", "1.8 s", std::nullopt, std::nullopt},
        {"stalls", [](auto& d, auto&) { d.programClock.stalls = 1; }, "programClock", "0 ms", Role::caution,
         "Program time jumped"},
        {"no sound gaps", [](auto&, auto&) {}, "programSoundGaps", "0", std::nullopt, std::nullopt},
        {"a sound gap", [](auto& d, auto&) { d.programClock.audioGaps = 1; }, "programSoundGaps", "1", Role::caution,
         "Program sound dropped out"},
    };
    for (const Case& c : cases) {
        // New snapshots for each case, so a value set by one cannot flag a figure in another.
        DiagnosticsSnapshot d;
        PerfSnapshot p;
        c.set(d, p);
        const auto stat = find(DiagnosticStat::stats(d, p, {}), c.id);
        EXPECT_EQ(stat.value, c.value) << c.name;
        EXPECT_EQ(stat.role, c.role) << c.name;
        EXPECT_EQ(stat.problem, c.problem) << c.name;
    }
}

TEST(DiagnosticStatsTest, SpokenLabelNamesTheProblem) {
    DiagnosticsSnapshot d;
    d.droppedFrames = 3;
    const auto stats = DiagnosticStat::stats(d, {}, {});
    // The label joins title, value and detail, and adds the problem only for a flagged figure; the
    // CPU at rest ends after its detail.
    EXPECT_EQ(find(stats, "dropped").accessibleLabel(), "Dropped frames: 3, Device gaps 0, problem: frames dropped");
    EXPECT_EQ(find(stats, "cpu").accessibleLabel(), "CPU: 0%, Process");
    // With more than the main recording, each recording's part is named.
    d.recordingDrops = {{"Main recording", 1}, {"Input 1 Camera", 2}, {"Program", 0}};
    // The parts appear in list order, including a recording with 0 drops, so the reader can see
    // which one lost the 3 frames.
    EXPECT_EQ(find(DiagnosticStat::stats(d, {}, {}), "dropped").detail,
              "Device gaps 0 \u00B7 Main recording 1 \u00B7 Input 1 Camera 2 \u00B7 Program 0");
    // A lone main recording would only repeat the total, so its part is left out of the detail.
    d.recordingDrops = {{"Main recording", 3}};
    EXPECT_EQ(find(DiagnosticStat::stats(d, {}, {}), "dropped").detail, "Device gaps 0");
    // Gaps and a pause are told beside the drops; they are no drops.
    d.droppedFrames = 0;
    d.gapFrames = 1200;
    d.pausedFrames = 310;
    const DiagnosticStat apart = find(DiagnosticStat::stats(d, {}, {}), "dropped");
    // 1200 gap frames and 310 paused frames appear in the detail only: the value stays 0 and the
    // figure unflagged.
    EXPECT_EQ(apart.value, "0");
    EXPECT_EQ(apart.detail, "Device gaps 1200 \u00B7 paused 310");
    EXPECT_FALSE(apart.role);
    // A role without a problem text must still be spoken as a problem, so the label falls back to
    // a general phrase.
    DiagnosticStat unnamed{"x", "X", "1", "d", Role::caution, std::nullopt};
    EXPECT_EQ(unnamed.accessibleLabel(), "X: 1, d, problem: check this");

}

TEST(DiagnosticsFocusInboxTest, KeepsTheLatestRequestForFiveSecondsAndOnce) {
    using namespace std::chrono_literals;
    // The inbox is given its times as arguments, so the tests step through the limit without
    // waiting.
    const auto t0 = DiagnosticsFocusInbox::Clock::time_point{} + 100s;
    DiagnosticsFocusInbox inbox;
    inbox.post("dropped", t0);
    // The limit is inclusive: a request exactly 5 s old is still handed out, one of 6 s is not.
    EXPECT_EQ(inbox.take(t0 + 5s), "dropped");
    EXPECT_EQ(inbox.take(t0 + 5s), std::nullopt) << "a request is taken once";
    inbox.post("dropped", t0);
    EXPECT_EQ(inbox.take(t0 + 6s), std::nullopt) << "stale";
    // At t0 the request would be fresh again, so an empty answer proves that the refused take
    // removed it.
    EXPECT_EQ(inbox.take(t0), std::nullopt) << "a stale request is used up too";
    inbox.post("fps", t0);
    inbox.post("cpu", t0 + 1s);
    // The inbox holds one request, so the later post replaces fps instead of queueing behind it.
    EXPECT_EQ(inbox.take(t0 + 2s), "cpu");
}

TEST(DiagnosticsFocusInboxTest, PostsFromSeveralThreadsLeaveOneWholeRequest) {
    // Run under ThreadSanitizer in its build; here it shows no request is torn or lost.
    const std::vector<std::string> ids{"fps", "dropped", "cpu", "memory"};
    std::vector<std::thread> threads;
    // Four threads make 200 posts each, 800 in all, into the one shared inbox. Each thread
    // captures its own copy of the id.
    for (const auto& id : ids)
        threads.emplace_back([id] {
            for (int i = 0; i < 200; ++i) DiagnosticsFocusRequest::post(id);
        });
    // All posts must be finished before the take; a thread still running could refill the inbox
    // and break the last check.
    for (auto& thread : threads) thread.join();
    const auto taken = DiagnosticsFocusInbox::shared().take(DiagnosticsFocusInbox::Clock::now());
    ASSERT_TRUE(taken);
    // Which thread posts last depends on scheduling, so any of the four ids is accepted, but it
    // has to be one of them in full.
    EXPECT_NE(std::find(ids.begin(), ids.end(), *taken), ids.end());
    // The first take emptied the inbox, so no second request was kept; this also leaves the shared
    // inbox empty for tests that run later in the process.
    EXPECT_FALSE(DiagnosticsFocusInbox::shared().take(DiagnosticsFocusInbox::Clock::now()));
}

}  // namespace
}  // namespace velmorant
