#include "app/QtMainExecutor.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace velmorant {

void QtMainExecutor::post(std::function<void()> work) {
    // Without an application object there is no event loop to run it; it is dropped.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

QtMainExecutor& QtMainExecutor::shared() {
    static QtMainExecutor executor;
    return executor;
}

}  // namespace velmorant
