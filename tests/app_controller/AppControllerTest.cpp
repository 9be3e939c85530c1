/*
 * Runs an AppController through launch, quit and opening files, and checks what it leaves in the
 * defaults store, the alerts and the log. A test fills an Environment with a run mode, a store and
 * a services factory, and often with a ManualScheduler and callbacks that answer the questions a
 * user would be asked. Building the controller already does part of the launch, so stores are
 * seeded and log captures placed before or after it on purpose. Work put off by the controller
 * happens only when a test advances its clock, drains the main executor or processes Qt events.
 * Several tests walk a table of rows, with a new controller for each row.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include <QCoreApplication>
#include <QGuiApplication>

#include "AppTestSupport.h"
#include "app/AppController.h"
#include "app/AppServices.h"
#include "app/ReleaseNote.h"
#include "app/UpdateController.h"
#include "base/MainScheduler.h"
#include "settings/AppSettings.h"
#include "settings/ShowProject.h"
#include "support/QtApplicationEnvironment.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

// The controller keeps the application running past its last window, a setting of Qt's GUI
// side; no test here makes a widget.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new test::QtApplicationEnvironment<QGuiApplication>);

using nlohmann::json;
// True in the store while a normal run is going on, and false once it has quit. A launch that
// finds it true therefore follows a run that did not end normally.
constexpr const char* crashFlag = "showProject.appRunning";

/// Engine services without engines, whose shutdown completes at once.
std::function<std::shared_ptr<AppServices>(AppState&)> standInServices() {
    // Each call makes new services, so the controllers in one test share no log or state.
    return [](AppState&) -> std::shared_ptr<AppServices> {
        auto services = std::make_shared<FakeServices>();
        services->completesShutdownAtOnce = true;
        return services;
    };
}

/// A store whose previous run did not quit normally, with input 1 chosen.
std::shared_ptr<test::RecordingDefaultsStore> afterUncleanExit(bool withInput = true) {
    auto store = std::make_shared<test::RecordingDefaultsStore>();
    // Set as the earlier run would have left it, before any controller reads the store.
    store->set(crashFlag, true);
    if (withInput) store->set("selectedDeviceID", toJson(CaptureDeviceID{CaptureManufacturer::mock, "pattern-1"}));
    // The seeding writes are dropped, so that writes holds only what the controller itself stores.
    store->writes.clear();
    return store;
}

// Seeds the store as after an unclean exit, the case in which a normal run would show an alert and
// change the flag, and expects a test run to do neither.
TEST(AppController, TestRunLeavesTheCrashFlagAloneAndMakesNoUpdater) {
    auto store = afterUncleanExit();
    // Set by the callback given to the launch; it must still be false at the end, since a test run
    // does not call it.
    bool activated = false;
    AppController controller({test::testRun(), store, standInServices()});
    controller.applicationDidFinishLaunching([&] { activated = true; });
    controller.applicationWillTerminate();

    EXPECT_EQ(*store->object(crashFlag), json(true));
    // The value alone would not show a write of true over true, so the recorded writes are
    // searched for the key as well.
    for (const auto& write : store->writes) EXPECT_EQ(write.find(crashFlag), std::string::npos) << write;
    EXPECT_TRUE(controller.state().alertsModel.alerts().empty());
    EXPECT_FALSE(controller.keptShowAfterCrash());
    EXPECT_EQ(controller.state().updateController(), nullptr);
    EXPECT_FALSE(activated);
    EXPECT_NE(controller.state().services(), nullptr);
    // The shared state is that of the controller alive now, which code without a reference to it
    // can use.
    EXPECT_EQ(AppController::sharedState(), &controller.state());
}

TEST(AppController, UncleanExitWithAnInputBringsTheShowBackWithOneAlertBeforeTheEngines) {
    auto store = afterUncleanExit();
    // A number the check can't expect, so the test fails if the factory is never called. The false
    // below serves the same end.
    size_t alertsWhenServicesWereMade = 99;
    bool servicesAbsentUntilThen = false;
    // The factory runs inside the constructor and looks at the state at that moment: the alert is
    // already there and services() is still null. Services can thus read a finished state while
    // they are built, but can't reach themselves through it.
    AppController controller({test::normalRun(), store, [&](AppState& state) -> std::shared_ptr<AppServices> {
                                  alertsWhenServicesWereMade = state.alertsModel.alerts().size();
                                  servicesAbsentUntilThen = state.services() == nullptr;
                                  return std::make_shared<FakeServices>();
                              }});
    EXPECT_EQ(alertsWhenServicesWereMade, 1u);
    EXPECT_TRUE(servicesAbsentUntilThen);
    // Stops the test when the list is empty, before the first alert is read below.
    ASSERT_EQ(controller.state().alertsModel.alerts().size(), 1u);
    const auto& alert = controller.state().alertsModel.alerts()[0];
    EXPECT_EQ(alert.severity, OperatorAlert::Severity::info);
    EXPECT_EQ(alert.title, "Your inputs are back");
    EXPECT_EQ(alert.detail, "Velmorant Vazaro didn't quit normally last time, so the show is set up as you left it.");
    EXPECT_TRUE(controller.keptShowAfterCrash());
    // The flag stays true for the whole run, so a crash from here on is noticed by the next launch
    // as well.
    EXPECT_EQ(*store->object(crashFlag), json(true));
    ASSERT_NE(controller.state().updateController(), nullptr);

    bool activated = false;
    controller.applicationDidFinishLaunching([&] { activated = true; });
    EXPECT_TRUE(activated);
    controller.applicationWillTerminate();
    // Only the normal end of the run clears it.
    EXPECT_EQ(*store->object(crashFlag), json(false));
}

// Both halves of the condition are needed for the alert: first the flag is false, then it is true
// but no input was chosen, so there is no show to bring back.
TEST(AppController, CleanQuitOrAShowWithoutInputsAddsNoAlert) {
    auto clean = std::make_shared<test::RecordingDefaultsStore>();
    clean->set(crashFlag, false);
    AppController afterCleanQuit({test::normalRun(), clean, standInServices()});
    EXPECT_TRUE(afterCleanQuit.state().alertsModel.alerts().empty());
    EXPECT_FALSE(afterCleanQuit.keptShowAfterCrash());
    // Set by the constructor alone, without the launch call, so even an early crash counts as an
    // unclean exit.
    EXPECT_EQ(*clean->object(crashFlag), json(true));

    AppController noInput({test::normalRun(), afterUncleanExit(false), standInServices()});
    EXPECT_TRUE(noInput.state().alertsModel.alerts().empty());
}

// Crosses two facts about the last run: whether an input was chosen, which brings the show back,
// and whether the run had settled, which decides if windows are restored. When both alerts apply,
// the one about the inputs comes first.
TEST(AppController, EveryLaunchAfterAnUncleanExitLogsItAndOneAfterACrashWhileStartingRestoresNothing) {
    struct Row {
        // settled is what the previous run left in the store. False means it ended before
        // launchSettleSeconds had passed, so restoring the windows again might end the same way.
        bool withInput, settled;
        std::vector<std::string> alerts;
    };
    const std::vector<Row> rows{
        {true, true, {"Your inputs are back"}},
        {false, true, {}},
        {true, false, {"Your inputs are back", "Started without restoring windows"}},
        {false, false, {"Started without restoring windows"}},
    };
    for (const Row& row : rows) {
        auto store = afterUncleanExit(row.withInput);
        store->set("showProject.launchSettled", row.settled);
        store->set("deck.inspectorOpen", true);
        store->writes.clear();
        // Declared before the controller, so it is destroyed after it and outlives the timers the
        // controller has set on it.
        ManualScheduler clock;
        // Has to be in place before the controller is built, because the message counted below is
        // written during construction.
        test::LogCapture log;
        AppController::Environment environment{test::normalRun(), store, standInServices(), &test::mainExecutor()};
        environment.scheduler = &clock;
        AppController controller(environment);

        std::vector<std::string> titles;
        for (const auto& alert : controller.state().alertsModel.alerts()) titles.push_back(alert.title);
        EXPECT_EQ(titles, row.alerts);
        // Only the settled mark matters here, with or without an input.
        EXPECT_EQ(controller.startsWithoutRestoring(), !row.settled);
        const auto messages = log.messages();
        // Exactly one line in every row, also for no input with a settled run, where no alert
        // tells of the unclean exit.
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                [](const std::string& m) {
                                    return m.find("Velmorant Vazaro didn't quit normally last time.") != std::string::npos;
                                }),
                  1);
        // Nothing the next launch would restore is touched: the stored inspector stays open.
        EXPECT_EQ(*store->object("deck.inspectorOpen"), json(true));
        // Catches a write that stores the same value again, which the check above would let
        // through.
        for (const auto& write : store->writes) EXPECT_EQ(write.find("deck."), std::string::npos) << write;

        // Until the run has lasted a while, a crash is one while starting.
        EXPECT_EQ(*store->object("showProject.launchSettled"), json(false));
        // Moves the clock by the full settling time, so the timer is due without any real waiting.
        clock.advance(ShowProject::launchSettleSeconds);
        EXPECT_EQ(*store->object("showProject.launchSettled"), json(true));
    }
}

// The clock never moves here, so the true at the end can only come from the quit. Without it, a
// user who quits soon after launch would lose the window restore at the next one.
TEST(AppController, AQuitWhileStartingIsNoCrashWhileStarting) {
    auto store = std::make_shared<test::RecordingDefaultsStore>();
    ManualScheduler clock;
    AppController::Environment environment{test::normalRun(), store, standInServices(), &test::mainExecutor()};
    environment.scheduler = &clock;
    // This callback and the next do nothing, so the quit being tested ends neither the test
    // process nor any child process.
    environment.exitApplication = [] {};
    environment.killChildProcesses = [] {};
    AppController controller(environment);
    EXPECT_EQ(*store->object("showProject.launchSettled"), json(false));
    controller.applicationWillTerminate();
    EXPECT_EQ(*store->object("showProject.launchSettled"), json(true));
    EXPECT_EQ(*store->object(crashFlag), json(false));
}

// Follows one input through the order of construction: prepareState chooses it, then the services
// factory reads it.
TEST(AppController, TheLaunchChoiceOfInputIsMadeBeforeTheEnginesAreBuilt) {
    // The engines decide their automatic start from the input chosen when they are built.
    std::optional<CaptureDeviceID> seenByEngines;
    // The store is empty, so an input seen by the factory can only come from prepareState.
    AppController::Environment environment{test::normalRun(), std::make_shared<test::RecordingDefaultsStore>(),
                                           [&](AppState& state) -> std::shared_ptr<AppServices> {
                                               seenByEngines = state.settings().selectedDeviceID();
                                               return std::make_shared<FakeServices>();
                                           }};
    environment.prepareState = [](AppState& state) {
        // Shows that the hook runs before the services exist; a choice made later would miss the
        // engines' decision.
        EXPECT_EQ(state.services(), nullptr);
        state.settings().selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::mock, "pattern-1"});
    };
    AppController controller(std::move(environment));
    // Guards the access below: the optional stays empty if the factory never ran or no input was
    // chosen.
    ASSERT_TRUE(seenByEngines);
    EXPECT_EQ(seenByEngines->persistentID, "pattern-1");
}

// Goes through a development copy, a snapshot run and a normal run. Only the last gets an updater,
// which then has to hold an update back while the show is on.
TEST(AppController, UpdaterIsMadeOnlyForACopyInNormalUse) {
    AppController development({RunMode{"com.torvanel.Velmorant.dev", false, false},
                               std::make_shared<InMemoryDefaultsStore>(), standInServices()});
    EXPECT_EQ(development.state().updateController(), nullptr);
    bool activated = false;
    AppController snapshot({test::snapshotRun(), std::make_shared<InMemoryDefaultsStore>(), standInServices()});
    snapshot.applicationDidFinishLaunching([&] { activated = true; });
    EXPECT_EQ(snapshot.state().updateController(), nullptr);
    // Like a test run, a snapshot run does not call the activation callback.
    EXPECT_FALSE(activated);

    AppController normal({test::normalRun(), std::make_shared<InMemoryDefaultsStore>(), standInServices()});
    auto updater = normal.state().updateController();
    ASSERT_NE(updater, nullptr);
    EXPECT_FALSE(updater->isBusy());
    // Capturing alone makes the updater busy; the same object answered false a line earlier, so it
    // reads the state at each call.
    normal.state().engine.mutate([](EngineStatus& status) { status.captureState = CaptureState::capturing(); });
    EXPECT_TRUE(updater->isBusy());
    // The update arrives while the updater is busy, so it is not put before the operator: its
    // version is kept for later and one info line in the alerts says where to find it.
    updater->willHandleShowingUpdate(false, ReleaseNote{"2.1", "", {}});
    EXPECT_EQ(normal.state().deferredUpdateVersion(), "2.1");
    ASSERT_EQ(normal.state().alertsModel.alerts().size(), 1u);
    EXPECT_EQ(normal.state().alertsModel.alerts()[0].title, "Velmorant Vazaro 2.1 is available");
    EXPECT_EQ(normal.state().alertsModel.alerts()[0].detail,
              "It will be offered after the show. Help \u203a Check for Updates\u2026 shows it now.");
}

TEST(AppController, OnlyTheFirstShowProjectIsOpened) {
    // Two of these fit. The movie is passed over, b wins over c because it comes first, and d does
    // not count because the extension is compared with its exact letter case.
    const std::vector<std::filesystem::path> files{"/m/movie.mov", "/p/b.velmorantproject", "/p/c.velmorantproject",
                                                   "/p/d.VelmorantProject"};
    EXPECT_EQ(AppController::firstShowProject(files), std::filesystem::path("/p/b.velmorantproject"));
    // Without a file that fits there is no fallback, such as taking the first file of the list.
    EXPECT_EQ(AppController::firstShowProject({"/m/movie.mov", "/p/d.VelmorantProject"}), std::nullopt);

    AppController controller({test::testRun(), std::make_shared<InMemoryDefaultsStore>(), standInServices()});
    // Placed after the controller is built, so the count of one below covers only what open logs.
    test::LogCapture log;
    controller.open(files);
    // The hand-over is logged at once; the project itself opens only after the call returns.
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.messages()[0].find("Project: handed over /p/b.velmorantproject"), std::string::npos)
        << log.messages()[0];
    EXPECT_TRUE(controller.state().alertsModel.alerts().empty());
    // Runs the opening that open had queued on Qt's event loop.
    QCoreApplication::processEvents();
    // The first show file goes to the Open action (here it does not exist).
    ASSERT_FALSE(controller.state().alertsModel.alerts().empty());
    // The title takes the file's name without its folder and extension: /p/b.velmorantproject
    // gives b.
    EXPECT_EQ(controller.state().alertsModel.alerts().back().title, "Can't open b");
}

// Shows when an accepted quit must leave the crash flag alone: the last run ended uncleanly and
// this one is quit before it started, so the next launch still has to bring the show back.
TEST(AppController, AnAcceptedQuitClearsTheCrashFlagUnlessItQuitBeforeStartingAfterAnUncleanExit) {
    struct Row {
        bool endedUncleanly, quitBeforeStarting, confirmed;
        bool flagAfter;
    };
    // In the fourth row both conditions hold and the flag stays true. In the last one the quit is
    // refused, so the run goes on and keeps the true it wrote at launch. The first three each lack
    // a condition and end with false.
    const std::vector<Row> table{{true, false, true, false}, {false, true, true, false}, {false, false, true, false},
                                 {true, true, true, true},   {false, false, false, true}};
    for (const auto& row : table) {
        auto store = std::make_shared<test::RecordingDefaultsStore>();
        store->set(crashFlag, row.endedUncleanly);
        ManualScheduler clock;
        int exits = 0, kills = 0;
        AppController::Environment environment{test::normalRun(), store, standInServices(), &test::mainExecutor()};
        environment.scheduler = &clock;
        environment.confirmQuit = [&](const AppState::QuitPrompt&) { return row.confirmed; };
        environment.killChildProcesses = [&] { ++kills; };
        environment.exitApplication = [&] { ++exits; };
        AppController controller(environment);
        EXPECT_EQ(controller.previousRunEndedUncleanly(), row.endedUncleanly);
        // Told to the controller before the quit is asked for, because the flag is already checked
        // right after applicationShouldTerminate, before any time passes.
        controller.setQuitBeforeStarting(row.quitBeforeStarting);
        // Recording makes the quit ask first.
        controller.state().engine.mutate([](EngineStatus& s) { s.captureState = CaptureState::capturing(); });
        EXPECT_EQ(controller.applicationShouldTerminate(),
                  row.confirmed ? QuitController::Answer::terminateLater : QuitController::Answer::cancel);
        EXPECT_EQ(*store->object(crashFlag), json(row.flagAfter)) << row.endedUncleanly << row.quitBeforeStarting;
        // Goes as far as the watchdog, which would end a quit whose shutdown hangs. The services
        // here complete at once, so both ways to the exit are open.
        clock.advance(QuitController::watchdogSeconds);
        test::mainExecutor().drain();
        // Exactly one exit, so the finished shutdown and the watchdog don't both end the
        // application. A refused quit must not have started the watchdog at all.
        EXPECT_EQ(exits, row.confirmed ? 1 : 0);
        EXPECT_EQ(kills, row.confirmed ? 1 : 0);
    }
}

// Checks the order of the two questions and that a refusal at either stops the quit. The recording
// question comes first and only while capturing; refusing it means the save question is never
// asked.
TEST(AppController, QuitOffersToSaveAnUnsavedShowAfterTheRecordingQuestion) {
    using Choice = ProjectModel::SaveChoice;
    const std::string saveQuestion = "Save this show as a project before quitting?";
    struct Row {
        // stopAndQuit answers the recording question, choice the save question, and
        // panelChoosesFile tells whether the save panel returns a file or is cancelled.
        bool recording, stopAndQuit;
        Choice choice;
        bool panelChoosesFile;
        QuitController::Answer answer;
        std::vector<std::string> questions;
    };
    const std::vector<Row> table{
        {false, true, Choice::dontSave, false, QuitController::Answer::terminateLater, {saveQuestion}},
        {false, true, Choice::cancel, false, QuitController::Answer::cancel, {saveQuestion}},
        {true, true, Choice::save, true, QuitController::Answer::terminateLater,
         {"Stop recording and quit?", saveQuestion}},
        // The save panel cancelled: nothing was saved, so the quit is cancelled too.
        {true, true, Choice::save, false, QuitController::Answer::cancel, {"Stop recording and quit?", saveQuestion}},
        {true, false, Choice::dontSave, false, QuitController::Answer::cancel, {"Stop recording and quit?"}},
    };
    // One folder serves all rows, so the file name below carries the row number; otherwise a file
    // saved by one row would make a later row's check wrong.
    test::TemporaryFolder folder;
    for (size_t i = 0; i < table.size(); ++i) {
        const Row& row = table[i];
        ManualScheduler clock;
        int exits = 0;
        std::vector<std::string> questions;
        AppController::Environment environment{test::normalRun(), std::make_shared<test::RecordingDefaultsStore>(),
                                               standInServices(), &test::mainExecutor()};
        environment.scheduler = &clock;
        environment.confirmQuit = [&](const AppState::QuitPrompt& prompt) {
            // Both callbacks add to the same list, so comparing it checks which questions came,
            // how often and in what order.
            questions.push_back(prompt.title);
            return row.stopAndQuit;
        };
        environment.killChildProcesses = [] {};
        environment.exitApplication = [&] { ++exits; };
        AppController controller(environment);
        AppState& state = controller.state();
        const std::filesystem::path file = folder.path() / ("Show " + std::to_string(i) + ".velmorantproject");
        state.projectModel.askToSave = [&](const std::string& message, const std::string&) {
            questions.push_back(message);
            return row.choice;
        };
        state.projectModel.chooseFileToSave = [&](const std::string&, const auto&, const std::string&) {
            // An empty optional is how a cancelled panel answers.
            return row.panelChoosesFile ? std::optional(file) : std::nullopt;
        };
        // Choosing an input that no project file holds makes the show unsaved, which is what
        // brings up the save question.
        state.settings().selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::ndi, "Studio"});
        ASSERT_TRUE(state.showIsUnsaved());
        if (row.recording) state.engine.mutate([](EngineStatus& s) { s.captureState = CaptureState::capturing(); });

        EXPECT_EQ(controller.applicationShouldTerminate(), row.answer) << i;
        EXPECT_EQ(questions, row.questions) << i;
        EXPECT_EQ(std::filesystem::exists(file), row.panelChoosesFile) << i;
        // Only a written file makes the show count as saved. Don't Save lets the quit go on but
        // leaves the show unsaved.
        EXPECT_EQ(state.showIsUnsaved(), !row.panelChoosesFile) << i;
        clock.advance(QuitController::watchdogSeconds);
        test::mainExecutor().drain();
        // Checked after the watchdog's time, so a cancelled quit that left a timer running would
        // show up as an exit.
        EXPECT_EQ(exits, row.answer == QuitController::Answer::cancel ? 0 : 1) << i;
    }
}

// The advice is about running from a place where updates can't be installed. It asks only there,
// and not when a show was just brought back after an unclean exit, where a question would stand in
// the operator's way.
TEST(AppController, TheInstallAdviceAsksUnlessTheShowWasKeptAndItsQuitGoesTheNormalWay) {
    struct Row {
        bool uncleanWithInput, temporary, answerQuit;
        bool asked, exited;
    } rows[] = {
        {false, false, true, false, false},
        {false, true, false, true, false},
        {false, true, true, true, true},
        {true, true, true, false, false},
    };
    // An ordinary folder the process can write to, used as the application folder in the rows that
    // expect no advice.
    test::TemporaryFolder writable;
    for (const Row& row : rows) {
        auto store = row.uncleanWithInput ? afterUncleanExit() : std::make_shared<test::RecordingDefaultsStore>();
        ManualScheduler clock;
        int exits = 0, asked = 0;
        AppController::Environment environment{test::normalRun(), store, standInServices(), &test::mainExecutor()};
        environment.scheduler = &clock;
        environment.killChildProcesses = [] {};
        environment.exitApplication = [&] { ++exits; };
        // AppTranslocation is where macOS runs a quarantined download from a read-only copy. The
        // path does not have to exist for the test; its form is enough to be recognised.
        environment.applicationFolder =
            row.temporary ? std::filesystem::path("/tmp/AppTranslocation/1F/d/Velmorant") : writable.path();
        environment.askInstallAdvice = [&](const InstallLocation::Advice&) {
            ++asked;
            return row.answerQuit;
        };
        AppController controller(environment);
        // Starts after construction, so the line looked for below has to come from the launch
        // call.
        test::LogCapture log;
        controller.applicationDidFinishLaunching([] {});
        clock.advance(QuitController::watchdogSeconds);
        test::mainExecutor().drain();
        const auto where = std::to_string(row.uncleanWithInput) + std::to_string(row.temporary);
        EXPECT_EQ(asked, row.asked ? 1 : 0) << where;
        EXPECT_EQ(exits, row.exited ? 1 : 0) << where;
        // Logged in every row with a temporary place, also in the last one, where the question is
        // held back. The log thus tells why updates fail even if nobody was asked.
        EXPECT_EQ(log.contains("Running from a read-only place (the disk image or a set-aside download): updates "
                               "can't install from here"),
                  row.temporary)
            << where;
        // The quit chosen in the advice clears the flag like any other, so the next launch does
        // not take it for a crash.
        if (row.exited) EXPECT_EQ(*store->object(crashFlag), json(false));
    }
}

// Runs the same launch once as a normal run and once as a test run over equal folders, so the run
// mode is the only difference that can explain what was removed.
TEST(AppController, LaunchRemovesStaleYouTubeDownloadsOnlyOutsideTests) {
    // Leftovers older than twelve hours go; fresh ones, and other files, stay.
    const auto make = [](const std::filesystem::path& path, bool folder, bool old) {
        if (folder) {
            // Nested content makes sure the cleanup removes whole trees; removing just an empty
            // folder would fail here.
            std::filesystem::create_directories(path / "part");
            test::writeText(path / "part" / "a.part", "x");
        } else {
            test::writeText(path, "x");
        }
        // Done last, because creating entries in a folder renews its modification time. Thirteen
        // hours is just past the limit of twelve, and only the item itself is aged, not the files
        // inside it.
        if (old)
            std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(13));
    };
    for (const RunMode& mode : {test::normalRun(), test::testRun()}) {
        test::TemporaryFolder scratch;
        const auto temporary = scratch.path() / "tmp", downloads = scratch.path() / "downloads";
        std::filesystem::create_directories(temporary);
        std::filesystem::create_directories(downloads);
        // The first two and the old import file are both old and named like the application's own
        // leftovers. Each of the others lacks one of the two: it is fresh, or its name belongs to
        // someone else, as with My Video.mp4.
        make(temporary / "velmorant-youtube-old", true, true);
        make(temporary / "velmorant-ytdlp-old", true, true);
        make(temporary / "velmorant-youtube-fresh", true, false);
        make(temporary / "someone-elses-old", false, true);
        make(downloads / ".velmorant-import-old.mp4", false, true);
        make(downloads / ".velmorant-import-fresh.mp4", false, false);
        make(downloads / "My Video.mp4", false, true);

        AppController::Environment environment{mode, std::make_shared<InMemoryDefaultsStore>(), nullptr,
                                               &test::mainExecutor()};
        ManualScheduler clock;
        environment.scheduler = &clock;
        // This and the next line keep the launch inside the scratch folder, so the machine's real
        // temporary folder is not swept.
        environment.applicationFolder = scratch.path();
        environment.temporaryFolder = temporary;
        AppController controller(environment);
        // Set before the launch call, because the cleanup takes the downloads folder from the
        // settings.
        controller.state().settings().mediaDownloadsURL.set(downloads);
        test::LogCapture log;
        controller.applicationDidFinishLaunching([] {});
        // The files may be checked only once the cleanup is over; otherwise the result would
        // depend on timing.
        controller.waitForLaunchCleanup();

        const bool swept = !mode.testRun;
        const std::string where = swept ? "normal run" : "test run";
        // Reads as: the item exists exactly when nothing was swept. Both sides are bool, so not
        // equal means one is the opposite of the other.
        EXPECT_NE(std::filesystem::exists(temporary / "velmorant-youtube-old"), swept) << where;
        EXPECT_NE(std::filesystem::exists(temporary / "velmorant-ytdlp-old"), swept) << where;
        EXPECT_NE(std::filesystem::exists(downloads / ".velmorant-import-old.mp4"), swept) << where;
        EXPECT_TRUE(std::filesystem::exists(temporary / "velmorant-youtube-fresh")) << where;
        EXPECT_TRUE(std::filesystem::exists(temporary / "someone-elses-old")) << where;
        EXPECT_TRUE(std::filesystem::exists(downloads / ".velmorant-import-fresh.mp4")) << where;
        EXPECT_TRUE(std::filesystem::exists(downloads / "My Video.mp4")) << where;
        // Three items are two folders and one file; a folder counts once, however much it holds.
        EXPECT_EQ(log.contains("Add from YouTube: removed 3 leftover temporary item(s)"), swept) << where;
    }
}

// Opens a good file, refuses to open one at the save question, and tries a damaged one, and checks
// the questions, the log and the state after each.
TEST(AppController, AShowProjectHandedOverOpensAfterTheSaveQuestionAndSaysSo) {
    test::TemporaryFolder folder;
    const auto valid = folder.path() / "Friday Show.velmorantproject";
    const auto damaged = folder.path() / "Broken Show.velmorantproject";
    {
        ShowProject show;
        // Differs from the pattern-1 chosen in each row, so the input at the end tells whether the
        // project was really loaded.
        show.inputOne = CaptureDeviceID{CaptureManufacturer::mock, "pattern-2"};
        show.inputOneName = "Camera";
        show.write(valid);
    }
    // JSON cut off after the key, so reading it fails although the file exists and has the right
    // extension.
    test::writeText(damaged, "{\"formatVersion\": ");

    struct Row {
        std::filesystem::path file;
        ProjectModel::SaveChoice answer;
        bool opens;
        // Beginnings of log lines, not whole ones: the damaged row stops at the opening bracket
        // and leaves the wording of the reason free.
        std::vector<std::string> logged;
    };
    const std::vector<Row> rows{
        {valid, ProjectModel::SaveChoice::dontSave, true,
         {"Project: handed over " + valid.string(),
          "Project: asking \"Save this show as a project before opening another?\"", "Project: answered Don't Save",
          "Project: opened Friday Show.velmorantproject (1 inputs)"}},
        {valid, ProjectModel::SaveChoice::cancel, false,
         {"Project: asking \"Save this show as a project before opening another?\"", "Project: answered Cancel"}},
        {damaged, ProjectModel::SaveChoice::dontSave, false,
         {"Project: answered Don't Save", "Project: can't open Broken Show.velmorantproject ("}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file.filename().string() + (row.opens ? " opens" : " stays closed"));
        AppController::Environment environment{test::testRun(), std::make_shared<InMemoryDefaultsStore>(), nullptr,
                                               &test::mainExecutor()};
        AppController controller(environment);
        AppState& state = controller.state();
        // An unsaved show: input 1 is chosen.
        state.settings().selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::mock, "pattern-1"});
        std::vector<std::string> questions;
        state.projectModel.askToSave = [&](const std::string& message, const std::string&) {
            questions.push_back(message);
            return row.answer;
        };
        test::LogCapture log;
        // The text file comes first and is passed over, so the project is found by its kind and
        // not by its place in the list.
        controller.open({folder.path() / "notes.txt", row.file});
        // Asking inside the call would hold up whoever handed the file over, so no question may
        // have come yet.
        EXPECT_TRUE(questions.empty()) << "opened after the call returns";
        QCoreApplication::processEvents();
        test::mainExecutor().drain();

        // One question in every row, also for the damaged file: the user is asked even when the
        // file then turns out to be unreadable.
        EXPECT_EQ(questions, (std::vector<std::string>{"Save this show as a project before opening another?"}));
        EXPECT_EQ(state.projectModel.projectURL().has_value(), row.opens);
        for (const std::string& line : row.logged) {
            bool found = false;
            // Searching backwards from position 0 can match only at the start, so this tests
            // whether the message begins with the line.
            for (const auto& message : log.messages()) found |= message.rfind(line, 0) == 0;
            EXPECT_TRUE(found) << line;
        }
        bool alerted = false;
        for (const auto& alert : state.alertsModel.alerts()) alerted |= alert.title == "Can't open Broken Show";
        // Only the damaged file may raise the alert; refusing at the save question is the user's
        // own choice and adds none.
        EXPECT_EQ(alerted, row.file == damaged);
        if (row.opens) {
            // The project's input has replaced the one chosen before, which shows that its content
            // was applied and not just its path stored.
            EXPECT_EQ(state.settings().selectedDeviceID(), (CaptureDeviceID{CaptureManufacturer::mock, "pattern-2"}));
        }
    }
}

TEST(AppController, SurvivesAWriteToAClosedSocketAndOutlivesItsLastWindow) {
    // Has to be built before the socket is used. By default, writing to a closed peer raises
    // SIGPIPE, which ends the process and with it the whole test run.
    AppController controller({test::testRun(), std::make_shared<InMemoryDefaultsStore>(), standInServices()});
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    // Closing one end of the pair makes any write to the other fail, as when a network peer goes
    // away.
    close(sockets[1]);
    const char byte = 1;
    // The failure comes back as a plain return value with EPIPE, which the caller can handle like
    // any other error.
    EXPECT_EQ(write(sockets[0], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(sockets[0]);
    // Qt's default is true, so false shows that the controller changed it; closing the last window
    // then does not end the application.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}

}  // namespace
}  // namespace velmorant
