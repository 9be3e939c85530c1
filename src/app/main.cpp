// Application entry: one instance per user and settings suite (a second launch brings the
// running one's deck window to the front and ends), start-up through AppController, then the
// event loop. The window's Quit command (Ctrl+Q), closing the last deck window and the
// termination signals quit, through the quit controller, which waits for the engines; closing
// any other window does not.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/AppController.h"
#include "app/AppServices.h"
#include "app/DBusStayAwake.h"
#include "app/DeckAnnouncements.h"
#include "app/DelayBuildWarningFilter.h"
#include "app/LaunchChecks.h"
#include "app/MainScheduler.h"
#include "app/MediaPanels.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "app/QtMainExecutor.h"
#include "app/StateDump.h"
#include "app/QtMediaPanels.h"
#include "app/WindowRegistry.h"
#include "audio/AudioDevices.h"
#include "audio/qt/QtAudioOutputDirectory.h"
#include "base/MainScheduler.h"
#include "base/ThreadPriority.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/MockCaptureProvider.h"
#include "devices/decklink/DeckLinkPlayout.h"
#include "engine/EngineCoordinator.h"
#include "media/MediaLibrary.h"
#include "program/titles/QtOverlayPictureReader.h"
#include "program/titles/QtTitleRenderer.h"
#include "replay/qtaudio/QtAudioOutput.h"
#include "settings/AppSettings.h"
#include "ui/alerts/DiagnosticsView.h"
#include "ui/alerts/KeyHelpSheet.h"
#include "ui/outputs/OutputWindowController.h"
#include "ui/shelf/ShelfPanes.h"
#include "ui/outputs/ProgramOutputWindow.h"
#include "ui/outputs/ConfidenceMonitors.h"
#include "ui/overlays/UseProgramStateBanner.h"
#include "ui/outputs/QScreenDirectory.h"
#include "ui/outputs/StageConfidenceEntries.h"
#include "ui/settingsviews/SettingsView.h"
#include "ui/settingsviews/KeyboardSettings.h"
#include "ui/settingsviews/MoreSettingsPages.h"
#include "settings/DefaultsSuites.h"
#include "settings/RunMode.h"
#include "app/AppStateKeyboard.h"
#include "control/DeckSpeech.h"
#include "control/qt/DeckKeyFilter.h"
#include "ui/mediaviews/MediaGridKeys.h"
#include "ui/mediaviews/model/MediaTake.h"
#include "control/qt/SpeechAnnouncementSink.h"
#include "ui/deck/DeckSurface.h"
#include "ui/frame/MainWindow.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/AudioMixerView.h"
#include "base/MainThread.h"
#include "diagnostics/AppLog.h"
#include "snapshot/SnapshotAppHost.h"
#include "snapshot/SnapshotCredentials.h"
#include "snapshot/flag/DebugSnapshot.h"
#include "mediaservice/MediaService.h"

namespace {

/// True when it chose the test pattern.
bool selectTestPatternWithoutInputs(velmorant::AppState& state) {
    using namespace velmorant;
    const AppSettings& settings = state.settings();
    if (settings.selectedDeviceID() || !settings.switcherInputs().empty()) return false;
    const auto& infos = state.deviceManager->deviceInfos();
    const bool otherDevice = std::any_of(infos.begin(), infos.end(), [](const CaptureDeviceInfo& info) {
        return info.id.manufacturer != CaptureManufacturer::mock;
    });
    if (otherDevice) return false;
    const auto devices = state.mockProvider->devices();
    if (devices.empty()) return false;
    state.selectDevice(devices.front()->info(), CaptureConnection::virtual_, settings.mockFormat(), false);
    return true;
}

/// Makes this process the one instance of the user and settings suite, or hands `files` over to
/// the running one: then the exit status of this launch, after saying why it ends when the
/// running one did not answer. `problem` says what keeps later launches from finding this one.
std::optional<int> claimInstance(const velmorant::RunMode& mode, const std::vector<std::filesystem::path>& files,
                                 std::unique_ptr<velmorant::SingleInstance>& instance, std::string& problem) {
    using namespace velmorant;
    std::vector<std::filesystem::path> handed;
    std::error_code error;
    for (const auto& file : files) handed.push_back(std::filesystem::absolute(file, error));
    const auto settingsFile = DefaultsSuites::file(AppSettings::appSuiteName(mode));
    SingleInstance::Claim claim =
        SingleInstance::claim(SingleInstance::runtimeFolder(), SingleInstance::name(::getuid(), settingsFile), handed);
    switch (claim.launch) {
    case SingleInstance::Launch::first:
        instance = std::move(claim.instance);
        problem = claim.problem;
        return std::nullopt;
    case SingleInstance::Launch::handedOver:
        std::fprintf(stderr, "Velmorant Vazaro is already running: its deck window is brought to the front.\n");
        return 0;
    case SingleInstance::Launch::unreachable:
        break;
    }
    std::fprintf(stderr, "%s. %s\n", SingleInstance::unreachableTitle, claim.problem.c_str());
    // Launched from the desktop there is no terminal to read that in.
    const QString platform = QGuiApplication::platformName();
    if (platform != "offscreen" && platform != "minimal") {
        QMessageBox box;
        box.setIcon(QMessageBox::Critical);
        box.setText(SingleInstance::unreachableTitle);
        box.setInformativeText(QString::fromStdString(claim.problem));
        box.exec();
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmorant;
    MainThread::markCurrent();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmorant Vazaro");

    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    // Before anything is built or written: a second launch hands its files over to the running
    // instance and ends. A snapshot run renders and quits at once, beside anything.
    std::unique_ptr<SingleInstance> instance;
    std::string instanceProblem;
    if (const RunMode launchMode = RunMode::current(); !launchMode.snapshotRun)
        if (auto ended = claimInstance(launchMode, files, instance, instanceProblem)) return *ended;
    // The operator suite's read-only view from outside; inert unless its variable is set.
    const std::unique_ptr<StateDump> stateDump = StateDump::fromEnvironment();
    // Capture, switching, the encoders and the stream above the machine's other work, where the
    // system lets threads be raised, and the interface between them and it.
    const int mediaNice = ThreadPriority::enable();
    ThreadPriority::applyToCurrentThread(ThreadPriority::Class::interface);
    AppLog::shared().notice(LogCategory::app, [mediaNice] {
        if (mediaNice >= 0)
            return std::string("Thread priorities: this system does not let the media threads run above normal "
                               "(CAP_SYS_NICE or a nice limit allows it); with other work on the machine the "
                               "recordings share the cores with it");
        return fmt::format("Thread priorities: the media threads run raised above other work, up to nice {}", mediaNice);
    });
    if (!instanceProblem.empty())
        AppLog::shared().warning(LogCategory::app, [&] {
            return "Single instance: " + instanceProblem + "; a second launch may not find this one";
        });

    AppController::Environment environment;
    // The quit question while live: critical, the confirming button first, then Cancel.
    environment.confirmQuit = [](const AppState::QuitPrompt& prompt) {
        QMessageBox box;
        box.setIcon(QMessageBox::Critical);
        box.setWindowModality(Qt::ApplicationModal);
        box.setText(QString::fromStdString(prompt.title));
        box.setInformativeText(QString::fromStdString(prompt.message));
        QPushButton* confirm = box.addButton(QString::fromStdString(prompt.confirmTitle), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        box.raise();
        box.activateWindow();
        box.exec();
        return box.clickedButton() == confirm;
    };
    // The engines, built right after the model, over the desktop's secret store (in memory for a
    // snapshot run, whose placeholder stream key must never replace the operator's).
    environment.credentialStore = DebugSnapshot::credentialStoreFor(RunMode::current());
    // The full-screen Program window on this computer's displays, made with the engines, which
    // drive it and own it; the displays outlive both.
    QScreenDirectory programScreens;
    const OutputWindowController* programWindow = nullptr;
    environment.makeServices = [credentials = environment.credentialStore, &programScreens,
                                &programWindow](AppState& state) {
        EngineCoordinator::Environment engines;
        engines.mainExecutor = &QtMainExecutor::shared();
        engines.scheduler = &QtMainScheduler::shared();
        engines.mode = RunMode::current();
        engines.hardwareOutputs = std::make_shared<DeckLinkOutputBackend>();
        auto window = std::make_shared<OutputWindowController>(state.programFrameStore, programScreens);
        programWindow = window.get();
        engines.outputWindow = std::move(window);
        engines.audioOutputs = std::make_shared<QtAudioOutputDirectory>();
        engines.makeAudioOutput = [] { return std::make_unique<QtAudioOutput>(); };
        engines.stayAwake = std::make_shared<DBusStayAwake>();
        engines.titles = std::make_shared<QtTitleRenderer>();
        engines.overlayPictures = std::make_shared<QtOverlayPictureReader>();
        // Stream presets beside the media library, in the application's data folder.
        auto coordinator = std::make_shared<EngineCoordinator>(state, credentials, MediaLibrary::defaultDirectory(),
                                                               std::nullopt, std::move(engines));
        // Where a copy of a clip goes: the save panel, suggesting the movie's own name.
        EngineCoordinator::ReplaySourceCalls calls;
        calls.chooseCopyDestination = [](const ReplayClip& clip) -> std::optional<std::filesystem::path> {
            const QString chosen = QFileDialog::getSaveFileName(
                nullptr, "Export Clip", QString::fromStdString(clip.url.filename().string()), "Movies (*.mov)");
            if (chosen.isEmpty()) return std::nullopt;
            return std::filesystem::path(chosen.toStdString());
        };
        coordinator->setReplaySourceCalls(std::move(calls));
        return std::static_pointer_cast<AppServices>(std::move(coordinator));
    };
    // Without any input chosen and with no capture device but the test family, the test pattern
    // is input 1, so the deck shows a picture on any machine. It is chosen before the engines are
    // built, so their automatic start and idle monitor see it.
    bool startedOnTestPattern = false;
    {
        const RunMode launchMode = RunMode::current();
        if (!launchMode.testRun && !launchMode.snapshotRun)
            environment.prepareState = [&startedOnTestPattern](AppState& state) {
                startedOnTestPattern = selectTestPatternWithoutInputs(state);
            };
    }
    // Launch checks: the install-location advice, and the deck-window guard over the
    // application's windows and its menu bar (set below, once the windows exist).
    QMenuBar* applicationMenuBar = nullptr;
    environment.windows = [] {
        const auto list = QApplication::topLevelWidgets();
        return std::vector<QWidget*>(list.begin(), list.end());
    };
    environment.menuBar = [&applicationMenuBar] { return applicationMenuBar; };
    environment.askInstallAdvice = [](const InstallLocation::Advice& advice) {
        QMessageBox box;
        box.setIcon(QMessageBox::Warning);
        box.setText(QString::fromStdString(advice.message));
        box.setInformativeText(QString::fromStdString(advice.informative));
        QPushButton* quit = box.addButton(QString::fromStdString(advice.quitTitle), QMessageBox::AcceptRole);
        box.addButton(QString::fromStdString(advice.continueTitle), QMessageBox::RejectRole);
        box.exec();
        return box.clickedButton() == quit;
    };
    AppController controller(std::move(environment));
    // The show the application set up itself, with the stream preset the engines chose for it:
    // the operator changed nothing yet, so it is not "Edited".
    if (startedOnTestPattern) controller.state().markStartingShow();
    if (stateDump) stateDump->watch(controller.state());
    // Coming back to the application, the media library looks again for files that went missing.
    // The watch goes before the controller.
    QObject activeWatch;
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &activeWatch, [&controller](Qt::ApplicationState now) {
        if (now != Qt::ApplicationActive) return;
        if (auto* engines = dynamic_cast<EngineCoordinator*>(controller.state().services().get()))
            engines->media().refreshMissing();
    });
    Theme::setDefaultsForChrome(controller.state().settings().defaults());
    auto requestQuit = [&](const std::optional<QuitEvent>& event) {
        const QuitController::Answer answer = controller.applicationShouldTerminate(event);
        // Once the quit goes ahead, a later launch waits for this process to end instead of
        // being sent to a deck about to close.
        if (answer != QuitController::Answer::cancel && instance) instance->stopAnswering();
        if (answer == QuitController::Answer::terminateNow) app.exit(0);
    };
    // SIGTERM, SIGINT and SIGHUP quit as the Quit command does, naming their sender in the log.
    std::unique_ptr<QuitSignals> quitSignals;
    try {
        quitSignals = std::make_unique<QuitSignals>(requestQuit);
    } catch (const std::exception& error) {
        AppLog::shared().error(LogCategory::app, [&] { return std::string("Quit signals not handled: ") + error.what(); });
    }

    // Build warnings a delay build has made false go before any window shows them.
    DelayBuildWarningFilter falseBuildWarnings(controller.state());
    // The windows, by identifier; each deck window carries the menu bar, its shortcuts bound
    // once in that window.
    WindowRegistry windows(controller.state());
    // The stage monitors' full-screen copies on this computer's displays, for the whole run.
    QScreenDirectory confidenceScreens;
    // They keep off the display the Program window is on.
    ConfidenceMonitors confidence(confidenceScreens, programWindow);
    const RunMode mode = RunMode::current();
    // The application-wide commands, never shown (this desktop has no global menu bar): the
    // launch guard performs "Show Main Window" from here when no deck window came back.
    QMenuBar applicationMenus;
    QAction* showMain = applicationMenus.addMenu("Window")->addAction(MainWindowGuard::showMainWindowTitle);
    QObject::connect(showMain, &QAction::triggered, &app, [&] { windows.showMainWindow(); });
    applicationMenuBar = &applicationMenus;
    // The audio mixer's own window: its window button docks it again and closes the window.
    // The mixers' output menus list the system's sound outputs; the list outlives the windows.
    const auto soundOutputs = std::make_shared<AudioDevices>(std::make_shared<QtAudioOutputDirectory>());
    AudioMixerView::setSystemOutputs(soundOutputs);
    windows.setContent("audio-mixer", [&](AppState& state) {
        AudioMixerView::Hooks hooks;
        hooks.openWindow = [&] { windows.open("audio-mixer"); };
        hooks.openSettingsWindow = [&] { windows.open("settings"); };
        hooks.closeWindow = [&] {
            if (QWidget* window = windows.window("audio-mixer")) window->close();
        };
        return new AudioMixerView(state, true, std::move(hooks));
    });
    // The settings window: its page follows "settingsSection", which every opener writes first.
    windows.setContent("settings", [](AppState& state) { return new SettingsView(state); });
    registerSettingsPages(soundOutputs);
    windows.setContent("keys", [](AppState&) { return new KeyHelpSheet(KeyHelpSheet::group(DeckKeyMap::table())); });
    // Each shelf tab's own window shows the tab's pane at full size.
    // The panes that read the model are made here, the others by the shelf's standard factory.
    const auto makePane = [](AppState& state) -> ShelfPaneFactory {
        return [&state](ShelfTab tab, bool compact) -> ShelfPane* {
            if (tab == ShelfTab::diagnostics) return new DiagnosticsView(state, state, state.alertsModel, state);
            return ShelfPanes::standard(state)(tab, compact);
        };
    };
    for (ShelfTab tab : ShelfTabs::allCases)
        windows.setContent(ShelfTabs::rawValue(tab), [tab, makePane](AppState& state) { return makePane(state)(tab, false); });
    // The Program monitor names what viewers get in its state banner.
    useProgramStateBanner();
    // After a run that ended while starting, the first deck window comes up with its inspector
    // closed: the restored inspector (or a window restored beside it) may be what ended it.
    bool closeFirstInspector = controller.startsWithoutRestoring();
    windows.setContent("main", [&](AppState& state) {
        MainWindow::Options options;
        options.skipStartupTask = mode.testRun || mode.snapshotRun;
        options.startWithInspectorClosed = std::exchange(closeFirstInspector, false);
        options.openWindow = [&](std::string_view id) { windows.open(id); };
        options.dismissWindow = [&](std::string_view id) {
            if (QWidget* window = windows.window(id)) window->close();
        };
        options.isKeyHelpOpen = [&] { return windows.window("keys") != nullptr; };
        options.showMainWindow = [&] { windows.showMainWindow(); };
        options.quit = [&] { requestQuit(std::nullopt); };
        options.makePane = makePane(state);
        auto* deck = new MainWindow(state, std::move(options));
        StageView& stage = *deck->deck()->stage();
        attachStageConfidenceEntries(*stage.preview(), *stage.live(), *stage.program(), confidence, state.settings(),
                                     state, state, monitorPictures(state));
        // The deck's single keys: one application-wide filter for this window, gone with it.
        DeckKeyFilter::Hooks keys;
        keys.isOutputWindow = [](const QWidget* window) { return dynamic_cast<const ProgramOutputWindow*>(window); };
        keys.isKeyHelpOpen = [&] { return windows.window("keys") != nullptr; };
        keys.isSnapshotActive = [snapshot = mode.snapshotRun] { return snapshot; };
        keys.closeDrawer = [deck] { return deck->root().closeDrawer(); };
        keys.toggleKeyHelp = [deck] { deck->root().toggleKeyHelp(); };
        keys.spaceAlwaysPlays = [&state] { return KeyboardSettings::spaceAlwaysPlays(state.settings()); };
        keys.isMediaGrid = &MediaGridKeys::isFocusedGrid;
        keys.mediaGridSpaceCues = [model = &state] {
            return MediaGridKeys::focusedGridSpaceCues(mediaTallyInputs(*model, *model, *model).previewCue);
        };
        (new DeckKeyFilter(makeDeckKeyboard(state), deck, std::move(keys), deck))->install();
        // The deck speaks what changed on Program while this window is open.
        auto announcements = std::make_shared<DeckAnnouncements>(state, QtMainScheduler::shared());
        QObject::connect(deck, &QObject::destroyed, [announcements] {});
        return deck;
    });
    // The windows open at the last quit come back; without any, or after a run that ended while
    // starting, a deck window opens.
    if (controller.startsWithoutRestoring() || !windows.restoreWindows()) windows.open("main");
    // This desktop has no way back to an application without a window: closing the last deck
    // window is a quit, with the quit's own questions.
    windows.setQuitOnLastDeckWindowClose([&] { requestQuit(std::nullopt); });
    // A later launch brings the deck forward and hands over the show project it was given.
    Connection laterLaunches;
    if (instance)
        laterLaunches = instance->connect([&](const std::vector<std::filesystem::path>& handed) {
            AppLog::shared().notice(LogCategory::app,
                                    [] { return std::string("Launched again: bringing the deck window to the front"); });
            windows.showMainWindow();
            controller.open(handed);
        });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] { windows.saveOpenWindows(); });

    // Stop Recording while on air with no deck window to ask in: an application-modal question.
    controller.state().askStopRecordingWhileOnAir = [](const std::string& message) {
        QMessageBox box;
        box.setWindowModality(Qt::ApplicationModal);
        box.setText("Stop recording while on air?");
        box.setInformativeText(QString::fromStdString(message));
        box.addButton("Keep Recording", QMessageBox::RejectRole);
        QPushButton* stop = box.addButton("Stop Recording", QMessageBox::DestructiveRole);
        box.raise();
        box.activateWindow();
        box.exec();
        return box.clickedButton() == stop;
    };

    // The diagnostics export's save panel: plain text only.
    controller.state().chooseExportFile = [](const std::string& name) -> std::optional<std::filesystem::path> {
        QString file = QFileDialog::getSaveFileName(nullptr, "Export Diagnostics Log", QString::fromStdString(name),
                                                    "Plain text (*.txt)");
        if (file.isEmpty()) return std::nullopt;
        return std::filesystem::path(file.toStdString());
    };

    // The media actions' open panel and relink question.
    controller.state().mediaPanels = std::make_shared<QtMediaPanels>();

    // The project panels and the save prompt.
    ProjectModel& project = controller.state().projectModel;
    project.chooseFileToOpen = [](const std::string& message) -> std::optional<std::filesystem::path> {
        QString file = QFileDialog::getOpenFileName(nullptr, QString::fromStdString(message), QString(),
                                                    ShowProject::fileFilter);
        if (file.isEmpty()) return std::nullopt;
        return std::filesystem::path(file.toStdString());
    };
    project.chooseFileToSave = [](const std::string& name, const std::optional<std::filesystem::path>& folder,
                                  const std::string& message) -> std::optional<std::filesystem::path> {
        std::filesystem::path proposed = (folder ? *folder : std::filesystem::path()) /
                                         (name + "." + ShowProject::fileExtension);
        QString file = QFileDialog::getSaveFileName(nullptr, QString::fromStdString(message),
                                                    QString::fromStdString(proposed.string()), ShowProject::fileFilter);
        if (file.isEmpty()) return std::nullopt;
        std::filesystem::path chosen(file.toStdString());
        if (chosen.extension() != std::string(".") + ShowProject::fileExtension)
            chosen += std::string(".") + ShowProject::fileExtension;
        return chosen;
    };
    project.askToSave = [](const std::string& message, const std::string& informative) {
        QMessageBox box;
        box.setText(QString::fromStdString(message));
        box.setInformativeText(QString::fromStdString(informative));
        QPushButton* save = box.addButton("Save Project\u2026", QMessageBox::AcceptRole);
        QPushButton* dontSave = box.addButton("Don't Save", QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        if (box.clickedButton() == save) return ProjectModel::SaveChoice::save;
        if (box.clickedButton() == dontSave) return ProjectModel::SaveChoice::dontSave;
        return ProjectModel::SaveChoice::cancel;
    };

    // The deck speaks through this computer's speech engine, when one answers.
    SpeechAnnouncementSink deckVoice;
    DeckSpeech::shared().setSink(&deckVoice);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { DeckSpeech::shared().setSink(nullptr); });

    QTimer::singleShot(0, &app, [&] {
        controller.applicationDidFinishLaunching([&] {
            auto decks = windows.mainWindows();
            if (decks.empty()) return;
            decks.back()->raise();
            decks.back()->activateWindow();
        });
        // A snapshot process runs the harness instead of the rest of the launch.
        if (DebugSnapshot::isActive()) {
            DebugSnapshot::startRun(controller.state());
            return;
        }
        controller.open(files);
    });
    return app.exec();
}
