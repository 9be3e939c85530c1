/*
 * Starts the application around one shared model and later ends it. The constructor reads how the
 * previous run ended, then builds the model, the engine services, quit handling, the watchers and
 * the performance report, each step relying on the ones before it. `applicationDidFinishLaunching`
 * continues from there and needs the report to exist. The crash flag ties both ends together:
 * `prepareLaunch` learns what the last run left behind, and `applicationWillTerminate` clears the
 * flag when a quit goes ahead. Where the environment names no executor or scheduler, Qt's shared
 * ones are used.
 */
#include "app/AppController.h"

#include <chrono>
#include <csignal>

#include <QGuiApplication>
#include <QMetaObject>

#include "app/DebugTrace.h"
#include "app/InputFamilies.h"
#include "app/MainScheduler.h"
#include "app/PerfMonitorHook.h"
#include "app/QtMainExecutor.h"
#include "app/UpdateController.h"
#include "app/UpdateWiring.h"
#include "app/WindowRegistry.h"
#include "app/AppStateKeyboard.h"
#include "app/ArmedTakeWatch.h"
#include "base/MainScheduler.h"
#include "control/ArmedTakeController.h"
#include "control/DeckSpeech.h"
#include "diagnostics/AppLog.h"
#include "diagnostics/ProcessProbes.h"
#include "settings/AppSettings.h"
#include "settings/KeychainCredentialStore.h"
#include "settings/ShowProject.h"
#include "base/SerialQueue.h"
#include "youtube/ChildProcess.h"
#include "youtube/YouTubeImporter.h"

namespace velmorant {

namespace {
// Does not own the controller. The constructor sets it and the destructor clears it, so
// `sharedState` answers null outside that span.
AppController* sharedController = nullptr;
}

AppController::AppController() : AppController(Environment{}) {}

AppController::AppController(Environment environment) : environment_(std::move(environment)) {
    // Refers to the member, not to the parameter, which has been moved from by now.
    const RunMode& mode = environment_.mode;
    // Filled in first because `prepareLaunch`, the updater and `applicationWillTerminate`
    // dereference the defaults without a check.
    if (!environment_.defaults) environment_.defaults = AppSettings::appDefaults(mode);
    // The cast gives null when there is no application object or only a plain QCoreApplication, so
    // runs without a GUI skip this.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::setQuitOnLastWindowClosed(false);

    DebugTrace::log("app init");
    DebugTrace::traceSignposts();
    // A write to a closed pipe or socket fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    // The settings exist before the model because `prepareLaunch` has to work on them first; the
    // model then takes them over and `settings` is null from there on.
    auto settings = std::make_unique<AppSettings>(environment_.defaults, mode);
    // Test and snapshot runs leave the crash flag alone.
    const bool keptShow = !mode.testRun && !mode.snapshotRun && prepareLaunch(*settings);

    state_ = std::make_shared<AppState>(std::move(settings), environment_.mainExecutor ? *environment_.mainExecutor
                                                                                    : QtMainExecutor::shared());
    if (keptShow) {
        keptShowAfterCrash_ = true;
        state_->alertsModel.append(OperatorAlert::make(OperatorAlert::Severity::info, std::string(keptShowTitle),
                                                       std::string(keptShowDetail)));
    }
    // Only `prepareLaunch` sets this flag, so test and snapshot runs do not show the warning.
    if (previousRunEndedDuringLaunch_)
        state_->alertsModel.post(OperatorAlert::Severity::warning, std::string(startedPlainTitle),
                                 std::string(startedPlainDetail));
    DebugTrace::log("state ready");
    if (!environment_.credentialStore) environment_.credentialStore = std::make_shared<KeychainCredentialStore>();
    // SRT inputs read their passphrases here; a store that cannot be read keeps them closed.
    state_->srtProvider->setSecretLookup([store = environment_.credentialStore](const SRTInputSetting& input) {
        // The lambda holds its own share of the store, so the lookup stays usable for as long as
        // the provider keeps it.
        return store->secret(SRTInputProvider::account(input)).secretOrEmptyWhenNotFound();
    });

    if (environment_.prepareState) environment_.prepareState(*state_);
    // The engine services come after the model: while it is built, and until here, there are none.
    if (environment_.makeServices) state_->services.forceSet(environment_.makeServices(*state_));
    DebugTrace::log("coordinator ready");
    // Published only now: code run by `prepareState` or `makeServices` cannot reach this model
    // through `sharedState` and has to use the reference it is given.
    sharedController = this;

    QuitController::Environment quit;
    quit.state = [this]() -> AppState* { return state_.get(); };
    quit.snapshotRun = mode.snapshotRun;
    quit.mainExecutor = environment_.mainExecutor ? environment_.mainExecutor : &QtMainExecutor::shared();
    quit.scheduler = environment_.scheduler ? environment_.scheduler : &QtMainScheduler::shared();
    quit.confirm = environment_.confirmQuit;
    // The next launch starts on a clean slate: an unsaved show is offered a project first.
    quit.confirmSavingShow = [this] { return state_->confirmReplacingShow("quitting"); };
    // The report is built after the quit controller, so the fallback looks at the member when it
    // is called and answers false while there is none.
    quit.isReportQuitting = environment_.isReportQuitting
                                ? environment_.isReportQuitting
                                : std::function<bool()>([this] { return perfReport_ && perfReport_->isQuitting(); });
    quit.markCleanQuit = [this] { applicationWillTerminate(); };
    quit.killChildProcesses = environment_.killChildProcesses ? environment_.killChildProcesses
                                                              : std::function<void()>(ChildProcess::killAllRunning);
    quit.exit = environment_.exitApplication ? environment_.exitApplication : [] { QCoreApplication::exit(0); };
    quitController_ = std::make_unique<QuitController>(std::move(quit));
    // The deck's spoken lines batch on the main thread's timers; the voice stays silent until
    // the application chooses one.
    DeckSpeech::shared().setScheduler(environment_.scheduler ? environment_.scheduler : &QtMainScheduler::shared());
    // The cued delay and the recording buffer of a held delay follow the model from here on.
    programWatch_ =
        startProgramWatcher(*state_, environment_.scheduler ? *environment_.scheduler : QtMainScheduler::shared());
    // Uses the same speech object that was given its scheduler above.
    armedTake_ = startArmedTakeController(
        *state_, environment_.scheduler ? *environment_.scheduler : QtMainScheduler::shared(), DeckSpeech::shared());

    PerfReport::Environment report;
    report.mode = mode;
    report.arguments = RunMode::processArguments();
    report.home = ChildProcess::homeFolder();
    report.scheduler = environment_.scheduler ? environment_.scheduler : &QtMainScheduler::shared();
    report.monitor = &PerfMonitor::shared();
    report.clock = ProcessProbes::uptimeSeconds;
    // The report's quit goes the way of the Quit command, without its question.
    report.terminate = [this] { quitTheNormalWay(); };
    // Has to exist before `applicationDidFinishLaunching`, which dereferences it unchecked.
    perfReport_ = std::make_unique<PerfReport>(std::move(report));

    // Test runs, snapshot runs and development copies get no updater, not even one supplied
    // through `makeUpdater`.
    if (!mode.testRun && !mode.snapshotRun && !mode.isDevelopmentCopy()) {
        auto backend = environment_.makeUpdater
                           ? environment_.makeUpdater(*state_)
                           : makeFeedUpdater(*environment_.defaults,
                                             environment_.scheduler ? *environment_.scheduler : QtMainScheduler::shared(),
                                             environment_.mainExecutor ? *environment_.mainExecutor
                                                                       : QtMainExecutor::shared());
        state_->updateController.set(makeUpdateController(state_, std::move(backend)));
    }
}

AppController::~AppController() {
    // A controller built later may have taken the pointer over; it is then left alone.
    if (sharedController == this) sharedController = nullptr;
    // The speech object is shared and outlives this controller, but the scheduler is only promised
    // to live as long as the controller does, so the link is cut here.
    DeckSpeech::shared().setScheduler(nullptr);
    DeckProgramWatcher::stop();
}

AppState* AppController::sharedState() { return sharedController ? &sharedController->state() : nullptr; }

bool AppController::prepareLaunch(AppSettings& settings) {
    // Runs before the two questions below, whose answers are copied into members for the alerts,
    // the log line and the quit.
    const bool keptShow = ShowProject::prepareLaunch(settings, *environment_.defaults);
    previousRunEndedUncleanly_ = ShowProject::previousRunEndedUncleanly();
    previousRunEndedDuringLaunch_ = ShowProject::previousRunEndedDuringLaunch();
    if (previousRunEndedUncleanly_) AppLog::shared().warning(LogCategory::app, [] { return std::string(uncleanExitLogLine); });
    // A crash from here on is one during the launch until the run has lasted a while.
    MainScheduler& scheduler = environment_.scheduler ? *environment_.scheduler : QtMainScheduler::shared();
    // The task holds its own share of the defaults; the handle is kept so that a quit can drop the
    // task.
    launchSettle_ = scheduler.after(ShowProject::launchSettleSeconds,
                                    [defaults = environment_.defaults] { ShowProject::markLaunchSettled(*defaults); });
    return keptShow;
}

void AppController::applicationDidFinishLaunching(const std::function<void()>& activate) {
    DebugTrace::log("did finish launching; windows=" +
                    std::to_string(qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                       ? QGuiApplication::topLevelWindows().size()
                                       : 0));
    const RunMode& mode = environment_.mode;
    if (PerfMonitor::shared().start()) perfMonitorHook_ = PerfMonitorHook::connect(PerfMonitor::shared());
    // Comes before the returns for snapshot and test runs, so a report can be made in those too.
    perfReport_->startIfRequested(*state_);
    if (mode.snapshotRun) return;
    if (mode.testRun) return;
    if (activate) activate();
    const auto outcome = InstallLocation::adviseIfTemporary(
        environment_.applicationFolder.value_or(InstallLocation::applicationFolder()), !keptShowAfterCrash_,
        environment_.askInstallAdvice, [this] {
            // Set before quitting, because the quit may run `applicationWillTerminate`, which
            // reads it to decide about the crash flag.
            quitBeforeStarting_ = true;
            quitTheNormalWay();
        });
    // Asking the event loop to exit returns to the caller, so without this return the guard and
    // the sweep would still start.
    if (outcome == InstallLocation::Outcome::quit) return;
    if (environment_.windows) {
        MainWindowGuard::Environment guard;
        guard.windows = environment_.windows;
        guard.identifier = WindowRegistry::identifier;
        guard.menuBar = environment_.menuBar;
        guard.scheduler = environment_.scheduler ? environment_.scheduler : &QtMainScheduler::shared();
        windowGuard_ = std::make_unique<MainWindowGuard>(std::move(guard));
        windowGuard_->watchLaunch();
    }
    removeStaleDownloads();
}

void AppController::removeStaleDownloads() {
    // The downloads folder is read here, on the main thread; the sweep runs on its own queue
    // and its count is only logged.
    const std::filesystem::path downloads = state_->settings().mediaDownloadsURL();
    std::filesystem::path temporary = environment_.temporaryFolder.value_or(std::filesystem::path());
    // An empty path counts as no choice. The overload with an error code does not throw: with
    // TMPDIR naming a folder that does not exist, `error` is set and /tmp is used.
    if (temporary.empty()) {
        std::error_code error;
        temporary = std::filesystem::temp_directory_path(error);
        if (error) temporary = "/tmp";
    }
    if (!launchCleanup_)
        launchCleanup_ = std::make_unique<SerialQueue>("com.torvanel.Velmorant.launch-cleanup", SerialQueue::Priority::utility);
    // Both paths are held by value, so the sweep does not touch the controller or the model from
    // its own queue.
    launchCleanup_->async([temporary = std::move(temporary), downloads] {
        YouTubeImporter::removeStaleFiles(temporary, downloads, std::chrono::system_clock::now());
    });
}

void AppController::waitForLaunchCleanup() {
    // There is no queue when the launch never reached the sweep, as in a test run; the call then
    // returns at once.
    if (launchCleanup_) launchCleanup_->drain();
}

std::optional<std::filesystem::path> AppController::firstShowProject(const std::vector<std::filesystem::path>& files) {
    // The order given decides: of "a.mov", "b.velmorantproject" and "c.velmorantproject", the
    // second is returned. A file named just ".velmorantproject" has no extension by the library's
    // rules and does not match.
    for (const auto& file : files)
        if (file.extension() == ".velmorantproject") return file;
    return std::nullopt;
}

void AppController::open(const std::vector<std::filesystem::path>& files) {
    auto project = firstShowProject(files);
    if (!project) return;
    AppLog::shared().notice(LogCategory::app, [&] { return "Project: handed over " + project->string(); });
    // The queued call must not keep the model alive; if the model is gone when the event loop gets
    // to it, nothing is opened.
    std::weak_ptr<AppState> weakState = state_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weakState, path = *project] {
            if (auto state = weakState.lock()) state->requestOpenProject(path);
        },
        Qt::QueuedConnection);
}

void AppController::applicationWillTerminate() {
    if (environment_.mode.testRun || environment_.mode.snapshotRun) return;
    // A normal quit, however early, is no crash while starting.
    launchSettle_.reset();
    ShowProject::markLaunchSettled(*environment_.defaults);
    // After an unclean exit, choosing Quit at the install advice leaves the flag set, though the
    // launch is already marked as settled. After a clean run the same choice goes on to clear the
    // flag.
    if (quitBeforeStarting_ && previousRunEndedUncleanly_) return;
    environment_.defaults->set(crashFlagKey, false);
}

void AppController::quitTheNormalWay() {
    // Any other answer returns with the application still running.
    if (quitController_->requestQuit() != QuitController::Answer::terminateNow) return;
    if (environment_.exitApplication)
        environment_.exitApplication();
    else
        QCoreApplication::exit(0);
}

}  // namespace velmorant
