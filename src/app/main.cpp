// Application entry: start-up through AppController, then the event loop. Closing the last
// window does not quit; the window's Quit command (Ctrl+Q) does.
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <vector>

#include "app/AppController.h"
#include "base/MainThread.h"
#include "diagnostics/AppLog.h"

int main(int argc, char** argv) {
    using namespace velmorant;
    MainThread::markCurrent();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmorant Vazaro");
    AppLog::shared().info(LogCategory::app, [] { return AppLog::systemSummary(); });

    AppController controller;

    // The deck window; its content comes with the interface.
    QMainWindow window;
    window.setObjectName("main");
    window.setWindowTitle("Velmorant Vazaro");
    window.resize(1280, 800);
    QAction* quit = window.menuBar()->addMenu("Velmorant Vazaro")->addAction("Quit Velmorant Vazaro");
    quit->setShortcut(QKeySequence::Quit);
    QObject::connect(quit, &QAction::triggered, &app, &QCoreApplication::quit);
    window.show();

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

    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] { controller.applicationWillTerminate(); });
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    QTimer::singleShot(0, &app, [&] {
        controller.applicationDidFinishLaunching([&] {
            window.raise();
            window.activateWindow();
        });
        controller.open(files);
    });
    return app.exec();
}
