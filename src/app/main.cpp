// Application entry: until the start-up sequence exists this opens the main window and runs
// the event loop.
#include <QApplication>
#include <QMainWindow>

#include "base/MainThread.h"
#include "diagnostics/AppLog.h"

int main(int argc, char** argv) {
    velmorant::MainThread::markCurrent();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmorant Vazaro");
    velmorant::AppLog::shared().info(velmorant::LogCategory::app, [] { return "app init"; });
    velmorant::AppLog::shared().info(velmorant::LogCategory::app,
                                     [] { return velmorant::AppLog::systemSummary(); });
    QMainWindow window;
    window.setWindowTitle("Velmorant Vazaro");
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
