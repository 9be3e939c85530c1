#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <thread>

#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "snapshot/SnapshotExit.h"

namespace velmorant {
namespace {

TEST(SnapshotExit, TheLoopEndsWithTheRunsCodeOnlyOnceTheEnginesStopped) {
    test::FakeAppState state;
    auto services = std::make_shared<FakeServices>();
    state->services.set(services);
    bool askedBeforeExit = false;
    QTimer::singleShot(0, [&] {
        DebugSnapshot::endProcess(*state, 2);
        askedBeforeExit = services->count("shutdown") == 1;
        // The engines report from their own thread.
        std::thread([&] { services->shutdownCompletion(); }).join();
    });
    EXPECT_EQ(QCoreApplication::exec(), 2);
    EXPECT_TRUE(askedBeforeExit);
}

TEST(SnapshotExit, WithoutEnginesTheLoopEndsAtOnce) {
    test::FakeAppState state;
    QTimer::singleShot(0, [&] { DebugSnapshot::endProcess(*state, 0); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

}  // namespace
}  // namespace velmorant
