#include "app/PerfMonitorHook.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

namespace velmorant::PerfMonitorHook {

bool start(PerfMonitor& monitor) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !monitor.start()) return false;
    PerfMonitor* watched = &monitor;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [watched] { watched->afterWaiting(); },
                     Qt::DirectConnection);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                     [watched] { watched->beforeWaiting(); }, Qt::DirectConnection);
    return true;
}

}  // namespace velmorant::PerfMonitorHook
