/*
 * Lets two endings race: the engines' completion and a timer. Both run on the main thread and
 * share one flag, so the first wins and a plain bool is enough. The event loop must be running for
 * either to arrive.
 */
#include "snapshot/SnapshotExit.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include "app/AppServices.h"
#include "app/AppState.h"

namespace velmorant {

void DebugSnapshot::endProcess(AppState& state, int code) {
    auto* app = QCoreApplication::instance();
    const auto services = state.services();
    if (!services || !app) {
        QCoreApplication::exit(code);
        return;
    }
    // Shared ownership, because both callbacks outlive this call.
    auto done = std::make_shared<bool>(false);
    const auto finish = [done, code] {
        if (*done) return;
        *done = true;
        QCoreApplication::exit(code);
    };
    // The completion may come on an engine thread: it continues on the main thread.
    services->shutdown([app, finish] { QMetaObject::invokeMethod(app, finish, Qt::QueuedConnection); });
    QTimer::singleShot(std::chrono::milliseconds(int(engineStopSeconds * 1000)), app, [done, code] {
        if (*done) return;
        *done = true;
        std::fprintf(stderr, "snapshot: the engines did not stop within %.0f s; ending without them\n", engineStopSeconds);
        std::fflush(stderr);
        std::fflush(stdout);
        // `_Exit` runs no exit handlers and need not flush streams, hence the flushes before it.
        std::_Exit(code);
    });
}

}  // namespace velmorant
