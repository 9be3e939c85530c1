#include "app/PerfMonitorHook.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>

namespace velmorant::PerfMonitorHook {

namespace {

// Every event delivered on the main thread means the loop is at work.
class EventWatcher final : public QObject {
public:
    explicit EventWatcher(PerfMonitor& monitor) : monitor_(monitor) {}
    bool eventFilter(QObject*, QEvent*) override {
        monitor_.afterWaiting();
        return false;
    }

private:
    PerfMonitor& monitor_;
};

}  // namespace

std::unique_ptr<QObject> connect(PerfMonitor& monitor) {
    QCoreApplication* application = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!application || !dispatcher) return nullptr;
    auto watcher = std::make_unique<EventWatcher>(monitor);
    PerfMonitor* watched = &monitor;
    // The watcher is the connections' context: they end with it.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, watcher.get(), [watched] { watched->afterWaiting(); },
                     Qt::DirectConnection);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, watcher.get(),
                     [watched] { watched->beforeWaiting(); }, Qt::DirectConnection);
    application->installEventFilter(watcher.get());
    return watcher;
}

}  // namespace velmorant::PerfMonitorHook
