// Application entry: start-up through AppController, then the event loop. Closing the last
// window does not quit; the window's Quit command (Ctrl+Q) and the termination signals do,
// through the quit controller, which waits for the engines.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/AppController.h"
#include "app/QuitSignals.h"
#include "app/WindowRegistry.h"
#include "base/MainThread.h"
#include "diagnostics/AppLog.h"

int main(int argc, char** argv) {
    using namespace velmorant;
    MainThread::markCurrent();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmorant Vazaro");
    AppLog::shared().info(LogCategory::app, [] { return AppLog::systemSummary(); });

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
    AppController controller(std::move(environment));
    auto requestQuit = [&](const std::optional<QuitEvent>& event) {
        if (controller.applicationShouldTerminate(event) == QuitController::Answer::terminateNow) app.exit(0);
    };
    // SIGTERM, SIGINT and SIGHUP quit as the Quit command does, naming their sender in the log.
    std::unique_ptr<QuitSignals> quitSignals;
    try {
        quitSignals = std::make_unique<QuitSignals>(requestQuit);
    } catch (const std::exception& error) {
        AppLog::shared().error(LogCategory::app, [&] { return std::string("Quit signals not handled: ") + error.what(); });
    }

    // The windows, by identifier. The deck window's content comes with the interface; until then
    // it carries the application menu with its Quit command.
    WindowRegistry windows(controller.state());
    windows.setContent("main", [&](AppState&) {
        auto* deck = new QWidget;
        auto* layout = new QVBoxLayout(deck);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* menuBar = new QMenuBar(deck);
        QAction* quit = menuBar->addMenu("Velmorant Vazaro")->addAction("Quit Velmorant Vazaro");
        quit->setShortcut(QKeySequence::Quit);
        QObject::connect(quit, &QAction::triggered, &app, [&] { requestQuit(std::nullopt); });
        layout->setMenuBar(menuBar);
        layout->addWidget(WindowRegistry::placeholder("RootView"));
        return deck;
    });
    // The windows open at the last quit come back; without any, a deck window opens.
    if (!windows.restoreWindows()) windows.open("main");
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

    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    QTimer::singleShot(0, &app, [&] {
        controller.applicationDidFinishLaunching([&] {
            auto decks = windows.mainWindows();
            if (decks.empty()) return;
            decks.back()->raise();
            decks.back()->activateWindow();
        });
        controller.open(files);
    });
    return app.exec();
}
