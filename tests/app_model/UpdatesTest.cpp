/*
 * Checks how an update is found, offered to the operator or held back while a show is running. The
 * controller is first driven through its callbacks, mostly with a fake updater behind it. The feed
 * tests then join it to a FeedUpdaterBackend that reads from a local HTTP server, with time moved
 * by a manual scheduler and answers handled when a manual executor is drained. A version that is
 * held back is kept in both the controller and AppState, which forget it at different moments. The
 * remaining tests cover the parsing and ordering of releases and the text of the Updates page.
 */
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "FakeUpdater.h"
#include "support/TestSupport.h"
#include "app/FeedUpdaterBackend.h"
#include "app/MainScheduler.h"
#include "app/UpdateSettingsContent.h"
#include "app/UpdateWiring.h"
#include "support/LoopbackHTTPServer.h"

namespace velmorant {
namespace {

using test::FakeUpdater;

using Controlled = test::UpdatingModel;

// Only an address with a host can be named in the log. A bare file name and a file address with
// three slashes have none, so the word "feed" takes its place.
TEST(UpdateController, StartsHourlyAndLogsTheFeedsHostOrTheWordFeed) {
    struct Row {
        std::string feed, expected;
    } rows[] = {
        {"https://updates.example.com/feed.json", "Updates: checking updates.example.com hourly"},
        {"feed.json", "Updates: checking feed hourly"},
        {"file:///srv/feed.json", "Updates: checking feed hourly"},
        {"", "Updates: checking feed hourly"},
    };
    for (const Row& row : rows) {
        auto updater = std::make_shared<FakeUpdater>();
        updater->feed = row.feed;
        // The capture must exist before the controller, because the constructor starts the updater
        // and logs the line checked here.
        test::LogCapture log;
        UpdateController controller(updater);
        EXPECT_TRUE(log.contains(row.expected)) << row.feed;
        EXPECT_TRUE(updater->automatic);
        // Counted in seconds: 3600 is the hour named in the log line.
        EXPECT_EQ(updater->interval, 3600);
        EXPECT_EQ(controller.startError(), std::nullopt);
    }
}

TEST(UpdateController, AFailedStartKeepsItsReasonAndLogsOneError) {
    auto updater = std::make_shared<FakeUpdater>();
    // Set before the controller is built, since construction is what starts the updater. After a
    // failed start the automatic checks are not switched on, and the reason stays readable from
    // startError().
    updater->startError = "No update feed is set.";
    test::LogCapture log;
    UpdateController controller(updater);
    EXPECT_EQ(controller.startError(), "No update feed is set.");
    EXPECT_FALSE(updater->automatic);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::error);
    EXPECT_EQ(entries[0].message, "Updates unavailable: No update feed is set.");
}

// The same words from FakeUpdater are logged as an error in the test before, so the level does not
// come from the text. It tells a build without a feed apart from an updater that failed.
TEST(UpdateController, ABuildWithoutAFeedSaysSoAsANoticeNotAnError) {
    // The launch of a build that names no feed: the updater cannot start, and that is no fault.
    auto backend = std::make_shared<FeedUpdaterBackend>(FeedUpdaterBackend::Environment{});
    test::LogCapture log;
    UpdateController controller(backend);
    EXPECT_EQ(controller.startError(), "No update feed is set.");
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::notice);
    EXPECT_EQ(entries[0].message, "Updates unavailable: No update feed is set.");
}

// An empty answer means that the check may go ahead, and an error means that it is refused and
// why. While capturing, only the background check is refused, and no alert disturbs the operator
// about it.
TEST(UpdateController, ScheduledChecksWaitForTheShowButTheOperatorsDoNot) {
    Controlled c;
    EXPECT_EQ(c.controller->mayPerformUpdateCheck(UpdateCheckKind::background), std::nullopt);
    c.state->engine.mutate([](EngineStatus& s) { s.captureState = CaptureState::capturing(); });
    const auto refused = c.controller->mayPerformUpdateCheck(UpdateCheckKind::background);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->domain, "Velmorant.Updates");
    EXPECT_EQ(refused->code, 1);
    EXPECT_EQ(refused->description, "Deferred: recording or stream is running");
    EXPECT_EQ(c.controller->mayPerformUpdateCheck(UpdateCheckKind::userInitiated), std::nullopt);
    // The second barrier: an update that a scheduled check has already found is not shown during
    // the show either.
    EXPECT_FALSE(c.controller->shouldHandleShowingScheduledUpdate());
    EXPECT_TRUE(c.state->alertsModel.alerts().empty());
}

// Every row changes one thing on a new state, so each condition has to hold updates by itself. A
// failed stream counts as well: the show is not taken to be over because its stream broke.
TEST(UpdateController, EachPartOfTheShowHoldsUpdates) {
    struct Row {
        const char* what;
        std::function<void(AppState&)> make;
    } rows[] = {
        {"recording", [](AppState& s) { s.engine.mutate([](EngineStatus& e) { e.captureState = CaptureState::capturing(); }); }},
        {"stream failed", [](AppState& s) { s.stream.mutate([](StreamStatus& e) { e.state = StreamState::failed("x"); }); }},
        {"media playing", [](AppState& s) { s.media.mutate([](MediaStatus& m) { m.player.isPlaying = true; }); }},
        {"output window", [](AppState& s) { s.program.mutate([](ProgramStatus& p) { p.outputWindowShowing = true; }); }},
    };
    for (const Row& row : rows) {
        auto state = test::makeState();
        // Shows that the new state holds nothing back, so the result after `make` is due to the
        // row.
        EXPECT_FALSE(showHoldsUpdates(*state)) << row.what;
        row.make(*state);
        EXPECT_TRUE(showHoldsUpdates(*state)) << row.what;
    }
}

// The controller's version lasts for one update cycle, while the model's stays until another is
// held. Traced as (controller, model): holding 2.1 gives (2.1, 2.1), showing it gives (none, 2.1),
// holding 2.2 gives (2.2, 2.2), and the end of the session gives (none, 2.2).
TEST(UpdateController, AnUpdateFoundMidShowIsHeldAnnouncedAndRemembered) {
    Controlled c;
    c.startStreaming();
    test::LogCapture log;
    // The first argument says whether the updater shows the update itself. With false the
    // controller has to deal with it, and during a stream that means holding it and raising one
    // alert.
    c.controller->willHandleShowingUpdate(false, {"2.1", "2026-12-01", {"Faster."}});
    EXPECT_EQ(c.controller->deferredVersion(), "2.1");
    EXPECT_EQ(c.state->deferredUpdateVersion(), "2.1");
    EXPECT_TRUE(log.contains("Updates: 2.1 available; holding until the show is over"));
    const auto& alerts = c.state->alertsModel.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].severity, OperatorAlert::Severity::info);
    EXPECT_EQ(alerts[0].title, "Velmorant Vazaro 2.1 is available");
    EXPECT_EQ(alerts[0].detail, "It will be offered after the show. Help \u203a Check for Updates\u2026 shows it now.");

    // Shown later by the updater itself: the cycle's version goes, the model's stays.
    c.controller->willHandleShowingUpdate(true, {"2.1", "2026-12-01", {}});
    EXPECT_EQ(c.controller->deferredVersion(), std::nullopt);
    EXPECT_EQ(c.state->deferredUpdateVersion(), "2.1");
    c.controller->willHandleShowingUpdate(false, {"2.2", "", {}});
    c.controller->willFinishUpdateSession();
    EXPECT_EQ(c.controller->deferredVersion(), std::nullopt);
    EXPECT_EQ(c.state->deferredUpdateVersion(), "2.2");
}

TEST(UpdateController, OnlyRealFailuresOfACheckAreLogged) {
    Controlled c;
    test::LogCapture log;
    // Finding no update also arrives as an error, though it is a normal end to a check, so it must
    // leave the log empty.
    c.controller->didAbortWithError(UpdateError::noUpdate());
    EXPECT_TRUE(log.entries().empty());
    c.controller->didAbortWithError({"Velmorant.Updater", 2, "The update feed could not be read: refused"});
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::warning);
    EXPECT_EQ(entries[0].message, "Updates: The update feed could not be read: refused");
}

// Parsing is all or nothing. Unknown keys such as "extra" are ignored, but one release without
// notes, or with a value of the wrong type, discards the sound ones beside it as well.
TEST(ReleaseNotes, AFileMissingARequiredKeyAnywhereGivesNoReleases) {
    const auto good = ReleaseNote::parseFile(
        R"({"releases":[{"version":"2.0","date":"2026-11-01","notes":["a","b"],"extra":1},{"version":"1.9","date":"x","notes":[]}]})");
    ASSERT_TRUE(good);
    ASSERT_EQ(good->size(), 2u);
    EXPECT_EQ((*good)[0], (ReleaseNote{"2.0", "2026-11-01", {"a", "b"}}));
    // The first row has a complete release followed by one without "notes". The next two have a
    // number where text is required, and the others have no usable "releases" list at all.
    const char* bad[] = {
        R"({"releases":[{"version":"2.0","date":"d","notes":["a"]},{"version":"1.9","date":"d"}]})",
        R"({"releases":[{"version":2,"date":"d","notes":[]}]})",
        R"({"releases":[{"version":"2","date":"d","notes":[3]}]})",
        R"({"other":[]})",
        R"([1,2])",
        "not json",
        "",
    };
    for (const char* text : bad) EXPECT_EQ(ReleaseNote::parseFile(text), std::nullopt) << text;
}

TEST(ReleaseNotes, TheNewestReleaseAboveTheInstalledOneIsTheUpdate) {
    // Left out of order on purpose for the comparison: the newest release is neither first nor
    // last. Parts are compared as numbers, so 1.10 is above 1.9, which a comparison as text would
    // reverse.
    const std::vector<ReleaseNote> releases{{"1.9", "", {}}, {"1.10", "", {}}, {"1.2.1", "", {}}};
    EXPECT_EQ(newestReleaseAbove(releases, "1.2")->version, "1.10");
    EXPECT_EQ(newestReleaseAbove(releases, "1.10"), std::nullopt);
    // Missing parts count as zero, so 1.10.0 equals 1.10 and the same release is not offered
    // again.
    EXPECT_EQ(newestReleaseAbove(releases, "1.10.0"), std::nullopt);
    EXPECT_EQ(newestReleaseAbove(releases, "2.0"), std::nullopt);
    EXPECT_LT(compareVersions("0.1.0", "0.1.1"), 0);
    EXPECT_EQ(compareVersions("1.2", "1.2.0"), 0);
}

// ---- The feed updater against a feed served on this computer.

struct FeedFixture {
    // The server, executor and scheduler stand before the backend that is given their address or
    // pointers. Members are destroyed in reverse order, so the fixture lets go of the backend
    // first.
    test::LoopbackHTTPServer server;
    ManualExecutor executor;
    ManualScheduler scheduler;
    std::shared_ptr<AppState> state = test::makeState();
    std::vector<ReleaseNote> shown;
    std::shared_ptr<FeedUpdaterBackend> backend;
    std::shared_ptr<UpdateController> controller;

    // Building the controller sends no request yet: the launch check waits in the manual
    // scheduler. A test therefore has time to add its route to the server before it calls
    // launchCheck().
    explicit FeedFixture(const std::string& path) {
        FeedUpdaterBackend::Environment environment;
        environment.feedURL = server.url(path);
        // Lies between the two releases of feedText, so 1.2 is an update and 0.9 is not.
        environment.installedVersion = "1.0";
        environment.scheduler = &scheduler;
        environment.mainExecutor = &executor;
        // Captures the fixture's own address, so a fixture has to stay where it was built.
        environment.present = [this](const ReleaseNote& update) { shown.push_back(update); };
        backend = std::make_shared<FeedUpdaterBackend>(std::move(environment));
        controller = makeUpdateController(state, backend);
    }
    /// Runs the launch check and waits until its answer is handled.
    void launchCheck() {
        // Advancing by zero runs the work that is already due, here the check at launch.
        scheduler.advance(0);
        // The request runs while the test waits, but its answer is handled on the executor, so
        // each round of waiting has to drain it. The assertion needs a function that returns void,
        // and a failure leaves only this helper.
        ASSERT_TRUE(test::waitFor([&] {
            executor.drain();
            return !backend->isChecking();
        }));
    }
};

// Two releases, of which only the first is above the installed 1.0. The log therefore counts two
// items while a single update is shown.
constexpr const char* feedText =
    R"({"releases":[{"version":"1.2","date":"2026-12-01","notes":["Workspaces."]},{"version":"0.9","date":"2026-01-01","notes":[]}]})";

TEST(FeedUpdater, ANewerReleaseIsShownWhenIdleAndHeldBackWhenBusy) {
    {
        FeedFixture f("/feed.json");
        f.server.route("/feed.json", {200, feedText});
        test::LogCapture log;
        f.launchCheck();
        ASSERT_EQ(f.shown.size(), 1u);
        EXPECT_EQ(f.shown[0], (ReleaseNote{"1.2", "2026-12-01", {"Workspaces."}}));
        EXPECT_EQ(f.controller->deferredVersion(), std::nullopt);
        EXPECT_TRUE(log.contains("Updates: appcast loaded (2 items)"));
        EXPECT_TRUE(f.backend->lastUpdateCheckDate());
    }
    {
        FeedFixture f("/feed.json");
        f.server.route("/feed.json", {200, feedText});
        f.launchCheck();
        // The launch check has shown 1.2 already. Clearing it makes the count at the end stand for
        // the operator's check alone.
        f.shown.clear();
        f.state->engine.mutate([](EngineStatus& s) { s.captureState = CaptureState::capturing(); });
        // A scheduled check while busy is refused before any request.
        const int before = f.server.requests("/feed.json");
        // One full interval passes, so the hourly check falls due while the engine is capturing.
        // The unchanged request count shows that it was refused before the server was asked.
        f.scheduler.advance(3600);
        f.executor.drain();
        EXPECT_EQ(f.server.requests("/feed.json"), before);
        // The operator's own check goes ahead; what it finds is shown.
        f.controller->checkForUpdates();
        ASSERT_TRUE(test::waitFor([&] {
            f.executor.drain();
            return !f.backend->isChecking();
        }));
        EXPECT_EQ(f.shown.size(), 1u);
    }
}

TEST(FeedUpdater, AnUpdateFoundWhileTheShowStartedIsHeldForLater) {
    FeedFixture f("/feed.json");
    f.server.route("/feed.json", {200, feedText});
    // The check starts while nothing is running and is therefore allowed. launchCheck() would also
    // wait for the answer and leave no moment for the show to begin in between.
    f.scheduler.advance(0);
    // The show starts while the feed is on its way.
    f.state->media.mutate([](MediaStatus& m) { m.player.isPlaying = true; });
    // The answer is handled only in this loop, after playback was marked as running. The show is
    // thus looked at again when the update is found, and 1.2 is kept instead of shown.
    ASSERT_TRUE(test::waitFor([&] {
        f.executor.drain();
        return !f.backend->isChecking();
    }));
    EXPECT_TRUE(f.shown.empty());
    EXPECT_EQ(f.controller->deferredVersion(), "1.2");
    EXPECT_EQ(f.state->deferredUpdateVersion(), "1.2");
}

// The rows fail at different stages: the server's status, the type of "releases", and text that is
// not JSON. All three end alike, with one warning and no alert.
TEST(FeedUpdater, AMissingOrMalformedFeedGivesOneWarningAndShowsNothing) {
    struct Row {
        int status;
        std::string body;
    } rows[] = {{404, "missing"}, {200, "{\"releases\": 3}"}, {200, "<html>"}};
    for (const Row& row : rows) {
        FeedFixture f("/feed.json");
        f.server.route("/feed.json", {row.status, row.body});
        test::LogCapture log;
        f.launchCheck();
        EXPECT_TRUE(f.shown.empty()) << row.body;
        // Counts only warnings of the updates themselves, so entries at other levels do not matter
        // here.
        int warnings = 0;
        for (const auto& entry : log.entries())
            if (entry.level == LogLevel::warning && entry.message.starts_with("Updates: ")) ++warnings;
        EXPECT_EQ(warnings, 1) << row.body;
        EXPECT_TRUE(f.state->alertsModel.alerts().empty());
    }
}

TEST(FeedUpdater, NoNewerVersionLogsNothingAndAnEmptyAddressCannotStart) {
    {
        FeedFixture f("/feed.json");
        // The same version as the installed one, which is not above it and so is no update.
        f.server.route("/feed.json", {200, R"({"releases":[{"version":"1.0","date":"d","notes":[]}]})"});
        test::LogCapture log;
        f.launchCheck();
        EXPECT_TRUE(f.shown.empty());
        // The levels are ordered, so this allows entries below notice, such as the line for a
        // loaded feed, and fails on anything a reader of the log should act on.
        for (const auto& entry : log.entries()) EXPECT_LT(entry.level, LogLevel::notice) << entry.message;
    }
    FeedUpdaterBackend::Environment environment;
    // A default environment has no feed address. start() returns the reason as text, the same one
    // that the controller keeps as its startError().
    FeedUpdaterBackend backend(environment);
    EXPECT_EQ(backend.start(), "No update feed is set.");
}

// ---- The Updates page.

TEST(UpdateSettings, InstalledVersionText) {
    struct Row {
        std::optional<std::string> version, build;
        std::string expected;
    } rows[] = {
        {"2.1", "214", "2.1 (214)"},
        {"2.1", "", "2.1"},
        {"2.1", std::nullopt, "2.1"},
        {std::nullopt, "214", "\u2014 (214)"},
        {std::nullopt, std::nullopt, "\u2014"},
    };
    for (const Row& row : rows) EXPECT_EQ(installedVersionText(row.version, row.build), row.expected);
}

// The same input is changed step by step, and the section follows a fixed order: no controller
// means turned off, a start error means unavailable, and only without either do the controls
// appear.
TEST(UpdateSettings, ThePageFollowsTheControllersState) {
    UpdateSettingsInput input;
    input.installed = "2.1 (214)";
    input.notes = {{"2.1", "2026-12-01", {"Workspaces.", "Faster export."}}};

    // No controller: updates are off in this run.
    auto off = deriveUpdateSettings(input);
    EXPECT_EQ(off.automaticSection, UpdateSettingsContent::AutomaticSection::turnedOff);
    EXPECT_EQ(off.automaticText, "Updates are turned off in this run.");
    EXPECT_EQ(off.footer, std::nullopt);
    EXPECT_EQ(off.feedHost, std::nullopt);
    EXPECT_EQ(off.waitingLine, std::nullopt);
    ASSERT_EQ(off.noteRows.size(), 1u);
    // The release notes are shown even when updates are turned off, each line with a bullet in
    // front.
    EXPECT_EQ(off.noteRows[0].lines, (std::vector<std::string>{"\u2022 Workspaces.", "\u2022 Faster export."}));

    input.hasController = true;
    input.startError = "No update feed is set.";
    auto failed = deriveUpdateSettings(input);
    EXPECT_EQ(failed.automaticSection, UpdateSettingsContent::AutomaticSection::unavailable);
    EXPECT_EQ(failed.automaticText, "Updates are unavailable: No update feed is set.");
    EXPECT_EQ(failed.footer, std::nullopt);

    // The start error has to go, because it would keep the page on "unavailable" whatever the feed
    // and the waiting version say.
    input.startError.reset();
    input.feedURL = "https://updates.example.com/feed.json";
    input.deferredVersion = "2.2";
    auto running = deriveUpdateSettings(input);
    EXPECT_EQ(running.automaticSection, UpdateSettingsContent::AutomaticSection::controls);
    EXPECT_EQ(running.feedHost, "updates.example.com");
    EXPECT_EQ(running.waitingLine, "Velmorant Vazaro 2.2 is waiting until recording and streaming stop.");
    EXPECT_TRUE(running.footer);

    // Without a host the page leaves the field empty. The log line at the start uses the word
    // "feed" for the same address.
    input.feedURL = "feed.json";
    EXPECT_EQ(deriveUpdateSettings(input).feedHost, std::nullopt);
}

}  // namespace
}  // namespace velmorant
