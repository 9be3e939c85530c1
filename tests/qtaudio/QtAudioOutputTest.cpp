#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <atomic>
#include <thread>

#include "replay/qtaudio/QtAudioOutput.h"
#include "support/QtApplicationEnvironment.h"
#include "support/TestSupport.h"

using namespace velmorant;

namespace {

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new test::QtApplicationEnvironment<QCoreApplication>);

bool hasDefaultOutput() { return !QMediaDevices::defaultAudioOutput().isNull(); }

}  // namespace

TEST(QtAudioOutput, UnknownDeviceIsRefusedAndTheDefaultIsFoundWhenThereIsOne) {
    QtAudioOutput output;
    EXPECT_FALSE(output.selectDevice(std::string("no such device")));
    EXPECT_EQ(output.selectDevice(std::nullopt), hasDefaultOutput());
}

TEST(QtAudioOutput, PullsFromTheRenderFunctionWhileStartedAndNotAfterStop) {
    QtAudioOutput output;
    std::atomic<int64_t> pulled{0};
    output.setRender([&](float* out, int64_t frames) {
        std::fill_n(out, frames * 2, 0.0f);
        pulled += frames;
    });
    output.setVolume(0.8);
    auto error = output.start();
    if (!hasDefaultOutput()) {
        // Machines without sound hardware (CI) report it instead of pretending to play.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(*error, "no sound output device");
        return;
    }
    if (error) GTEST_SKIP() << "the default output cannot play here: " << *error;
    EXPECT_TRUE(test::waitFor([&] { return pulled.load() > 0; }));
    output.stop();
    int64_t afterStop = pulled.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pulled.load(), afterStop);
}

TEST(QtAudioOutput, StopWithoutStartAndRepeatedLifetimesAreHarmless) {
    for (int i = 0; i < 3; ++i) {
        QtAudioOutput output;
        output.stop();
        output.reconnect();
        output.setVolume(0.5);
    }
}
