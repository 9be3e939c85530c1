/*
 * Drives a performance report on hand-stepped time and checks when measuring begins, what is
 * logged, the JSON that is written and that the application is told to quit. The fixture supplies
 * the report's scheduler, clock, monitor and terminate callback, so a run of minutes needs no real
 * waiting. A test stores or passes the settings, calls `startIfRequested` and then advances the
 * scheduler, whose time the report also reads as its clock. An open window in the monitor shows
 * that measuring has begun; the file and the termination count show that it has ended. The last
 * test skips the schedule and calls the writer directly.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "AppTestSupport.h"
#include "app/MainScheduler.h"
#include "app/PerfReport.h"
#include "support/TestSupport.h"

using namespace velmorant;

namespace {

struct PerfReportTest : ::testing::Test {
    test::TemporaryFolder folder;
    std::shared_ptr<InMemoryDefaultsStore> defaults = std::make_shared<InMemoryDefaultsStore>();
    std::unique_ptr<AppState> state = test::makeState(defaults);
    ManualScheduler scheduler;
    PerfMonitor monitor;
    int terminations = 0;
    // Sampled inside the terminate callback, so it proves that the report already counted as
    // quitting when it asked, not just afterwards.
    bool quittingWhenTerminated = false;
    // Declared after `scheduler` and `monitor`: members are destroyed in reverse order, and the
    // report's environment holds raw pointers to both.
    std::unique_ptr<PerfReport> report;
    test::LogCapture log;

    std::filesystem::path file() const { return folder.path() / "report.json"; }

    // Replaces the fixture's report, so a reference returned earlier dangles after the next call.
    // Nothing starts until the caller runs `startIfRequested`.
    PerfReport& makeReport(std::vector<std::string> arguments = {}, RunMode mode = RunMode::from("app", false, {})) {
        PerfReport::Environment environment;
        environment.mode = std::move(mode);
        environment.arguments = std::move(arguments);
        // Kept inside the temporary folder, so that a path beginning with "~" never reaches the
        // real home folder.
        environment.home = folder.path() / "home";
        environment.scheduler = &scheduler;
        environment.monitor = &monitor;
        // The clock reads the scheduler that also runs the timers, so elapsed time and fired
        // timers can't drift apart.
        environment.clock = [this] { return scheduler.now(); };
        // Reads the `report` member when it is called, not when it is built. That works because
        // the report has been assigned by the time a scheduler step can end the measuring.
        environment.terminate = [this] {
            ++terminations;
            quittingWhenTerminated = report->isQuitting();
        };
        report = std::make_unique<PerfReport>(std::move(environment));
        return *report;
    }

    // Keeps just the messages with one of the two report prefixes, in the order logged, so tests
    // can count lines exactly whatever else the application logs.
    std::vector<std::string> reportLines() const {
        std::vector<std::string> lines;
        for (const std::string& message : log.messages())
            if (message.starts_with("Performance report") || message.starts_with("Cannot write the performance"))
                lines.push_back(message);
        return lines;
    }

    // Moves time on in steps of the poll, as the event loop would.
    void runFor(double seconds) {
        // The tolerance absorbs the rounding of adding 0.01 again and again. For 0.11 s the loop
        // makes 11 steps; without it, a sum that lands just below the target would add one more.
        for (double done = 0; done < seconds - 1e-9; done += 0.01) scheduler.advance(0.01);
    }
};

}  // namespace

TEST_F(PerfReportTest, NoPathOrAnEmptyOneStartsNothingAndLogsNothing) {
    // The first pass leaves the key unset and the second stores an empty string; both have to mean
    // that no report is wanted.
    for (const std::optional<std::string>& stored : {std::optional<std::string>(), std::optional<std::string>("")}) {
        if (stored) defaults->set(PerfReport::pathKey, *stored);
        makeReport().startIfRequested(*state);
        EXPECT_FALSE(report->isStarted());
        // Longer than the longest wait of 120 s plus the default 30 s of measuring, so a report
        // started by mistake would have ended and shown itself by now.
        runFor(200);
        EXPECT_EQ(terminations, 0);
        EXPECT_TRUE(reportLines().empty());
    }
    // An empty launch argument wins over a stored path.
    defaults->set(PerfReport::pathKey, file().string());
    makeReport({"velmorant", "-VelmorantPerfReport", ""}).startIfRequested(*state);
    EXPECT_FALSE(report->isStarted());
}

// Missing, zero, negative and non-numeric lengths all give 30 s. Numeric text is accepted like a
// number, and the launch argument wins over the stored 5.
TEST_F(PerfReportTest, MeasuringTimeFallsBackTo30AndMessagesSayWholeSeconds) {
    struct Case {
        std::optional<nlohmann::json> stored;
        std::vector<std::string> arguments;
        // The length really measured keeps its fraction, while the messages cut it off: 12.9 s is
        // measured in full and announced as 12, not 13.
        double measured;
        std::string said;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {}, 30, "30"},
        {0, {}, 30, "30"},
        {-5, {}, 30, "30"},
        {"soon", {}, 30, "30"},
        {12.9, {}, 12.9, "12"},
        {"12.9", {}, 12.9, "12"},
        {5, {"velmorant", "-VelmorantPerfSeconds", "12.9"}, 12.9, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said + " " + (c.stored ? c.stored->dump() : "missing"));
        test::LogCapture caseLog;
        PerfMonitor fresh;
        defaults->set(PerfReport::pathKey, file().string());
        // The defaults are shared by all the cases, so the missing case has to remove the key to
        // stay independent of the table's order.
        if (c.stored)
            defaults->set(PerfReport::secondsKey, *c.stored);
        else
            defaults->remove(PerfReport::secondsKey);
        // The file of the previous case would otherwise still be there and fail the check that
        // nothing is written early.
        std::filesystem::remove(file());
        ManualScheduler clock;
        PerfReport::Environment environment;
        environment.scheduler = &clock;
        environment.monitor = &fresh;
        environment.arguments = c.arguments;
        environment.clock = [&] { return clock.now(); };
        int quits = 0;
        environment.terminate = [&] { ++quits; };
        // Declared after the clock, the monitor and the counter it refers to, so it is destroyed
        // before them at the end of each pass.
        PerfReport local(std::move(environment));
        local.startIfRequested(*state);

        // Idle with automatic start off: measuring begins 2 s after the start.
        clock.advance(2.0);
        EXPECT_TRUE(fresh.windowSnapshot());
        // The two steps bracket the end of measuring. For 12.9 s the file must be absent 14.85 s
        // after the start and present at 14.95 s.
        clock.advance(c.measured - 0.05);
        EXPECT_FALSE(std::filesystem::exists(file()));
        clock.advance(0.1);
        EXPECT_TRUE(std::filesystem::exists(file()));
        EXPECT_EQ(quits, 1);
        EXPECT_TRUE(local.isQuitting());
        EXPECT_TRUE(caseLog.contains("Performance report requested: " + c.said + " s of steady state \u2192 " +
                                     file().string()));
        EXPECT_TRUE(caseLog.contains("Performance report: steady state, measuring " + c.said + " s"));
    }
}

TEST_F(PerfReportTest, StartsOncePerProcessAndNeverInATestHostOrSnapshotRun) {
    defaults->set(PerfReport::pathKey, file().string());
    // Each mode has one reason to refuse: the first its `true` flag, the second its `--snapshot`
    // argument.
    for (const RunMode& mode : {RunMode::from("app", true, {}), RunMode::from("app", false, {"velmorant", "--snapshot"})}) {
        makeReport({}, mode).startIfRequested(*state);
        EXPECT_FALSE(report->isStarted());
    }
    runFor(200);
    EXPECT_EQ(terminations, 0);
    EXPECT_TRUE(reportLines().empty());

    makeReport().startIfRequested(*state);
    // A second request on a running report must do nothing. If it started another run, the counts
    // below would double.
    report->startIfRequested(*state);
    // Covers the 2 s idle wait and the default 30 s of measuring, 32 s in all.
    runFor(35);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(reportLines().size(), 3u);  // requested, measuring, written: once each
}

TEST_F(PerfReportTest, WritesSortedKeysUnderATildeFolderAndQuitsWithoutAsking) {
    // The "~" stands for the environment's home folder. Neither it nor x/y exists yet, so writing
    // has to create the whole chain.
    makeReport({"velmorant", "-VelmorantPerfReport", "~/x/y/report.json", "-VelmorantPerfSeconds", "1"})
        .startIfRequested(*state);
    runFor(3.1);
    ASSERT_EQ(terminations, 1);
    EXPECT_TRUE(quittingWhenTerminated);

    const std::filesystem::path written = folder.path() / "home" / "x" / "y" / "report.json";
    const std::string text = test::readText(written);
    const std::vector<std::string> order = {"\"busyFraction\"", "\"cpuPercent\"",          "\"droppedFrames\"",
                                            "\"footprintMB\"",  "\"launchToFirstWindowMs\"", "\"maxStallMs\"",
                                            "\"stalls100\"",    "\"stalls50\""};
    // Each search starts where the last key was found, so a key that came earlier in the text is
    // not found and the order is proved.
    size_t at = 0;
    for (const std::string& key : order) {
        const size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in order in " << text;
        at = found;
    }
    // An unknown launch time stays in the file as null instead of losing its key, and reads back
    // as an empty optional.
    EXPECT_NE(text.find("\"launchToFirstWindowMs\": null"), std::string::npos) << text;
    EXPECT_NE(text.find('\n'), text.rfind('\n'));  // pretty-printed
    const PerfSnapshot read = PerfSnapshot::fromJson(nlohmann::json::parse(text));
    EXPECT_FALSE(read.launchToFirstWindowMs);
    EXPECT_GT(read.footprintMB, 0);
    const std::vector<std::string> lines = reportLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("Performance report written: busy ")) << lines.back();
    EXPECT_TRUE(lines.back().ends_with(" MB, 0 pictures dropped")) << lines.back();
    EXPECT_EQ(nlohmann::json::parse(text)["droppedFrames"], 0);
}

TEST_F(PerfReportTest, AFolderThatCannotBeMadeIsLoggedAndTheApplicationStillQuits) {
    // A regular file takes the place of the parent folder, so the folder can't be created and the
    // write must fail.
    test::writeText(folder.path() / "blocker", "a file where the folder should be");
    const std::filesystem::path target = folder.path() / "blocker" / "report.json";
    makeReport({"velmorant", "-VelmorantPerfReport", target.string(), "-VelmorantPerfSeconds", "1"})
        .startIfRequested(*state);
    runFor(3.1);
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(quittingWhenTerminated);
    const std::vector<std::string> lines = reportLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().starts_with("Cannot write the performance report: ")) << lines.back();
    EXPECT_EQ(log.entries().back().level, LogLevel::error);
}

TEST_F(PerfReportTest, SteadyStateWaitsForAProgramPictureOrWhatWillProduceOneAtMost120s) {
    defaults->set(PerfReport::pathKey, file().string());
    // Far longer than the roughly 127 s this test simulates, so no window closes and no terminate
    // callback is needed below.
    defaults->set(PerfReport::secondsKey, 1000);

    // Capturing: measuring begins within a poll of the first Program picture.
    EngineStatus capturing = state->engine();
    capturing.captureState = CaptureState::starting();
    state->engine.set(capturing);
    makeReport().startIfRequested(*state);
    // Well past the 2 s that an idle application waits, which shows that a starting capture holds
    // measuring back.
    runFor(5);
    EXPECT_FALSE(monitor.windowSnapshot());
    state->programFrameStore.publish(DisplayFrame{});
    runFor(0.11);
    EXPECT_TRUE(monitor.windowSnapshot());

    // Automatic start on and an input named: it waits for capture to come.
    PerfMonitor waiting;
    // Takes the picture away again, as one left in the store would end the next wait at once.
    state->programFrameStore.publish(std::nullopt);
    EngineStatus named = state->engine();
    named.captureState = CaptureState::idle();
    named.deviceID = CaptureDeviceID{CaptureManufacturer::mock, "pattern"};
    state->engine.set(named);
    state->settings().autoStartCapture.set(true);
    {
        PerfReport::Environment environment;
        environment.scheduler = &scheduler;
        environment.monitor = &waiting;
        // The shared scheduler has already run for about 5 s, so the 120 s limit is counted from
        // here and not from zero.
        const double begun = scheduler.now();
        environment.clock = [this] { return scheduler.now(); };
        PerfReport autoStart(std::move(environment));
        autoStart.startIfRequested(*state);
        runFor(119.8);
        EXPECT_FALSE(waiting.windowSnapshot());
        runFor(0.3);  // never later than 120 s after the wait began
        EXPECT_TRUE(waiting.windowSnapshot());
        EXPECT_LE(scheduler.now() - begun, 120.2);

        // Automatic start off and nothing capturing: about 2 s.
        PerfMonitor idle;
        // The input stays named, so the automatic start setting alone makes the difference between
        // the long wait and the short one.
        state->settings().autoStartCapture.set(false);
        // The environment was moved from above; assigning a new one gives it known contents before
        // it is filled again.
        environment = {};
        environment.scheduler = &scheduler;
        environment.monitor = &idle;
        environment.clock = [this] { return scheduler.now(); };
        PerfReport idleReport(std::move(environment));
        idleReport.startIfRequested(*state);
        runFor(1.95);
        EXPECT_FALSE(idle.windowSnapshot());
        runFor(0.1);
        EXPECT_TRUE(idle.windowSnapshot());
    }
}

TEST_F(PerfReportTest, TheReportNamesWhatEachRecordingDropped) {
    DiagnosticsSnapshot diagnostics;
    diagnostics.recordingDrops = {{"Main recording", 148}, {"Input 1 Camera", 1414}, {"Program", 74}};
    // The total is set by hand to match the parts: 148 + 1414 + 74 = 1636.
    diagnostics.droppedFrames = 148 + 1414 + 74;
    diagnostics.gapFrames = 1200;
    diagnostics.pausedFrames = 310;
    PerfReport::write(PerfSnapshot{}, diagnostics, file());
    const nlohmann::json json = nlohmann::json::parse(test::readText(file()));
    EXPECT_EQ(json["droppedFrames"], 1636);
    EXPECT_EQ(json["gapFrames"], 1200);
    EXPECT_EQ(json["pausedFrames"], 310);
    // A list of pairs that each begin with a string becomes a JSON object, so the order doesn't
    // matter here. The log line below does keep the order of `recordingDrops`.
    EXPECT_EQ(json["droppedByRecording"],
              (nlohmann::json{{"Main recording", 148}, {"Input 1 Camera", 1414}, {"Program", 74}}));
    const std::vector<std::string> lines = reportLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back().ends_with(" MB, 1636 pictures dropped (Main recording 148, Input 1 Camera 1414, Program 74); "
                                       "1200 never sent, 310 while paused"))
        << lines.back();
}
