#pragma once
// The application's start-up and its answers to the desktop: builds, in a fixed order, the
// settings, the model and the engine services and wires them together; runs the steps that wait
// until launching has finished; opens show projects handed over on the command line; and marks
// a clean quit. One per process; everything it builds lives until the process ends.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/LaunchChecks.h"
#include "app/MainScheduler.h"
#include "app/PerfReport.h"
#include "app/QuitController.h"
#include "app/UpdaterBackend.h"
#include "base/MainExecutor.h"
#include "base/MainScheduler.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"
#include "settings/DefaultsStore.h"
#include "settings/RunMode.h"
#include "settings/ShowProject.h"

class QObject;

namespace velmorant {

class ArmedTakeController;
class ProgramWatchModel;
class SerialQueue;

class AppController {
public:
    struct Environment {
        RunMode mode = RunMode::current();
        /// The defaults suite; none: the one `AppSettings::appDefaults` chooses for `mode`.
        std::shared_ptr<DefaultsStore> defaults;
        /// Builds the engine services for the model; none: the model runs without engine services.
        std::function<std::shared_ptr<AppServices>(AppState&)> makeServices;
        /// Where device changes and log entries reach the model; none: the Qt event loop. Must
        /// outlive the controller.
        MainExecutor* mainExecutor = nullptr;
        /// Times the quit's watchdog; none: Qt's timers. Must outlive the controller.
        MainScheduler* scheduler = nullptr;
        /// Asks the operator to confirm a quit while live; true to quit. None: no question.
        std::function<bool(const AppState::QuitPrompt&)> confirmQuit;
        /// True while the performance report quits the application on its own; none: this
        /// controller's own report answers.
        std::function<bool()> isReportQuitting;
        /// Ends the child processes still running; none: every child process's group is killed.
        std::function<void()> killChildProcesses;
        /// Ends the application; none: the Qt event loop exits with status 0.
        std::function<void()> exitApplication;
        /// Where stream keys and passphrases are kept; none: the desktop's secret store under
        /// the fixed service "com.torvanel.Velmorant.streamkey". Handed to the engine services.
        std::shared_ptr<CredentialStore> credentialStore;
        /// Runs on the model before the engine services are built: a launch-time choice of input
        /// made here is what the engines' launch tasks see.
        std::function<void(AppState&)> prepareState;
        /// Builds the software updater; none: the feed updater of this platform.
        std::function<std::shared_ptr<UpdaterBackend>(AppState&)> makeUpdater;
        /// Asks the operator whether to quit at the install-location advice (true: "Quit");
        /// none: the launch continues.
        std::function<bool(const InstallLocation::Advice&)> askInstallAdvice;
        /// Where the application runs from; none: the executable's folder.
        std::optional<std::filesystem::path> applicationFolder;
        /// The application's windows and menu bar, for the deck-window guard; none: no guard.
        std::function<std::vector<QWidget*>()> windows;
        std::function<QMenuBar*()> menuBar;
        /// The system's temporary folder, swept for stale YouTube downloads at launch; none:
        /// the one the process is given (TMPDIR, else /tmp).
        std::optional<std::filesystem::path> temporaryFolder;
    };

    /// The crash flag: true from launch until a clean quit.
    static constexpr std::string_view crashFlagKey = ShowProject::crashFlagKey;
    static constexpr std::string_view keptShowTitle = "Your inputs are back";
    static constexpr std::string_view keptShowDetail =
        "Velmorant Vazaro didn't quit normally last time, so the show is set up as you left it.";
    /// Logged at every launch after a run that did not quit normally, show kept or not.
    static constexpr std::string_view uncleanExitLogLine = "Velmorant Vazaro didn't quit normally last time.";
    static constexpr std::string_view startedPlainTitle = "Started without restoring windows";
    static constexpr std::string_view startedPlainDetail =
        "Velmorant Vazaro stopped while starting last time, so the inspector and the windows that were open "
        "then stay closed this time. Your settings are unchanged.";

    /// The start-up sequence. Under a QGuiApplication, closing the last window does not quit.
    AppController();
    explicit AppController(Environment environment);
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    AppState& state() { return *state_; }
    /// The credential store made at start-up, for the engine services.
    const std::shared_ptr<CredentialStore>& credentialStore() const { return environment_.credentialStore; }
    const std::shared_ptr<AppState>& sharedModel() const { return state_; }
    /// True when this launch kept the show of a run that did not quit normally.
    bool keptShowAfterCrash() const { return keptShowAfterCrash_; }
    /// The model of the process's controller; none before start-up and after it is gone.
    static AppState* sharedState();

    /// The steps that wait until launching has finished: the performance monitor starts and a
    /// performance report asked for at launch begins. `activate` brings the application's deck
    /// window to the front; it is not called in a test run. Nothing more in a snapshot run.
    /// Outside test runs, a temporary install location is then advised about (only logged after
    /// an unclean exit whose show was kept), the deck-window guard starts, and the leftovers of
    /// YouTube downloads are removed off the main thread.
    void applicationDidFinishLaunching(const std::function<void()>& activate);
    /// Waits until the launch's removal of stale downloads is done.
    void waitForLaunchCleanup();
    /// Files the desktop (or the command line) asks to open: the first show project among them
    /// is opened, after this call returns; nothing else is.
    void open(const std::vector<std::filesystem::path>& files);
    /// The first path whose extension is exactly ".velmorantproject" (case counts).
    static std::optional<std::filesystem::path> firstShowProject(const std::vector<std::filesystem::path>& files);
    /// A quit goes ahead: the crash flag is cleared (not in test or snapshot runs), except when
    /// the operator quit before starting in a launch that followed an unclean exit: then the
    /// next launch keeps the show as this one did.
    void applicationWillTerminate();
    /// A request to quit (the Quit command without an event, a signal with one).
    QuitController::Answer applicationShouldTerminate(const std::optional<QuitEvent>& event = std::nullopt) {
        return quitController_->requestQuit(event);
    }
    QuitController& quitController() { return *quitController_; }
    PerfReport& perfReport() { return *perfReport_; }
    /// The crash flag was set when this launch began.
    bool previousRunEndedUncleanly() const { return previousRunEndedUncleanly_; }
    /// The previous run ended abnormally while it was starting: this one opens a deck window
    /// with its inspector closed instead of the windows and inspector the settings restore,
    /// which could end it the same way. The settings keep them for a later launch.
    bool startsWithoutRestoring() const { return previousRunEndedDuringLaunch_; }
    /// The operator chose to quit before the application started (the install-location advice).
    void setQuitBeforeStarting(bool value) { quitBeforeStarting_ = value; }

private:
    /// Asks the quit controller as the Quit command does, without its question, and exits when it may.
    void quitTheNormalWay();
    bool prepareLaunch(AppSettings& settings);
    void removeStaleDownloads();

    Environment environment_;
    std::shared_ptr<AppState> state_;
    bool keptShowAfterCrash_ = false;
    bool previousRunEndedUncleanly_ = false;
    bool previousRunEndedDuringLaunch_ = false;
    bool quitBeforeStarting_ = false;
    /// Marks the launch as settled once the run has lasted a while.
    std::unique_ptr<ScheduledWork> launchSettle_;
    std::unique_ptr<QuitController> quitController_;
    std::unique_ptr<PerfReport> perfReport_;
    // Feeds the process's performance monitor from the event loop, once started.
    std::unique_ptr<QObject> perfMonitorHook_;
    std::unique_ptr<MainWindowGuard> windowGuard_;
    /// Removes stale YouTube downloads once at launch, off the main thread.
    std::unique_ptr<SerialQueue> launchCleanup_;
    /// The model as the program watcher reads it; the watcher acts while this is kept.
    std::shared_ptr<ProgramWatchModel> programWatch_;
    /// Speaks an armed take and cancels it after its wait, with or without a deck window.
    std::shared_ptr<ArmedTakeController> armedTake_;
};

}  // namespace velmorant
