/*
 * Supplies the real timers for snapshot pauses and bounds the wait for a callback that may not
 * come. The callback and the deadline share one pending continuation, and whichever arrives first
 * takes it.
 */
#include "snapshot/model/SnapshotMediaPacing.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QCoreApplication>
#include <QTimer>

#include "app/DebugTrace.h"
#include "app/QtMainExecutor.h"

namespace velmorant::DebugSnapshot {

namespace {

// Without an application object `then` is dropped and does not run. Negative times count as 0, and
// 0.3 s becomes 300 ms.
void afterSeconds(double seconds, std::function<void()> then) {
    QObject* context = QCoreApplication::instance();
    if (!context) return;
    QTimer::singleShot(std::chrono::milliseconds(std::llround(std::max(0.0, seconds) * 1000)), context,
                       std::move(then));
}

}  // namespace

SnapshotMediaPacing SnapshotMediaPacing::standard() {
    SnapshotMediaPacing pacing;
    pacing.wait = afterSeconds;
    pacing.deadline = afterSeconds;
    pacing.main = &QtMainExecutor::shared();
    pacing.trace = [](std::string_view line) { DebugTrace::log(line); };
    return pacing;
}

void awaitBounded(const SnapshotMediaPacing& pacing, std::string what,
                  const std::function<void(std::function<void()> resume)>& start, std::function<void()> then) {
    auto pending = std::make_shared<std::function<void()>>(std::move(then));
    auto finish = [pending] {
        if (!*pending) return;
        // Emptied before the call, so a resume from inside `next` finds nothing pending and cannot
        // run it twice.
        auto next = std::move(*pending);
        *pending = nullptr;
        next();
    };
    const double bound = pacing.awaitBound;
    // Armed before `start`, which may resume at once. The timer is not cancelled; when it fires
    // late it finds nothing pending and stays silent.
    pacing.deadline(bound, [pending, finish, trace = pacing.trace, what = std::move(what), bound] {
        if (!*pending) return;
        if (trace) trace("snapshot: " + what + " did not finish within " + std::to_string(int(bound)) + " s; going on");
        finish();
    });
    start(finish);
}

}  // namespace velmorant::DebugSnapshot
