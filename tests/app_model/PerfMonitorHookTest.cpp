#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "app/PerfMonitorHook.h"
#include "support/FakePerfProbes.h"

using namespace velmorant;

namespace {

// Runs the event loop until `work`, posted as a timer, and a second timer after it are done.
void runTimerThatTakes(test::FakePerfProbes& probes, double seconds) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] { probes.now += seconds; });
    QTimer::singleShot(5, &loop, [&] { loop.quit(); });
    loop.exec();
}

}  // namespace

TEST(PerfMonitorHook, WorkOfATimerIsABusyStretchOfTheEventLoop) {
    test::FakePerfProbes probes;
    PerfMonitor monitor(probes);
    {
        std::unique_ptr<QObject> hook = PerfMonitorHook::connect(monitor);
        ASSERT_TRUE(hook);
        runTimerThatTakes(probes, 0.12);
        const PerfSnapshot snapshot = monitor.snapshot();
        EXPECT_EQ(snapshot.stalls50, 1);
        EXPECT_EQ(snapshot.stalls100, 1);
        EXPECT_NEAR(snapshot.maxStallMs, 120, 1e-6);
    }
    // Disconnected with the hook.
    runTimerThatTakes(probes, 0.3);
    EXPECT_EQ(monitor.snapshot().stalls100, 1);
}
