#include "recordingservice/LiveMonitorSink.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "audio/AudioMeterEngine.h"
#include "audio/MeterLevelStore.h"
#include "capture/CaptureSession.h"
#include "media/WaveformStore.h"
#include "program/ProgramBus.h"
#include "recording/SignalGapStore.h"

namespace velmorant {
namespace {

using test::stereoPacket;
using test::timedFrame;

class LiveMonitorSinkTest : public testing::Test {
protected:
    LiveMonitorSinkTest() {
        meters->setOutput(meterStore);
        sink->setGaps(gaps);
        busConnection = bus->connect(output);
    }

    std::shared_ptr<VideoFrameStore> liveStore = std::make_shared<VideoFrameStore>();
    std::shared_ptr<ProgramBus> bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
    std::shared_ptr<AudioMeterEngine> meters = std::make_shared<AudioMeterEngine>();
    std::shared_ptr<MeterLevelStore> meterStore = std::make_shared<MeterLevelStore>();
    std::shared_ptr<SignalGapStore> gaps = std::make_shared<SignalGapStore>();
    std::shared_ptr<test::RecordingBusOutput> output = std::make_shared<test::RecordingBusOutput>();
    std::shared_ptr<LiveMonitorSink> sink = std::make_shared<LiveMonitorSink>(liveStore, bus, meters);
    Connection busConnection;
};

TEST_F(LiveMonitorSinkTest, FramesArrivingWhileTheBusIsBusyAreCoalescedToTheNewest) {
    output->hold();
    sink->receiveFrame(timedFrame(1), false);
    // The first hand-over is now inside the bus, with the slot empty again.
    output->waitForFrames(1);
    for (int64_t i = 2; i <= 4; ++i) sink->receiveFrame(timedFrame(i), false);
    output->release();
    sink->flush();
    EXPECT_EQ(output->frames(), (std::vector<int64_t>{1, 4}));
    EXPECT_EQ(sink->coalesced(), 2);

    // A picture after the hand-over emptied the slot queues a new one.
    sink->receiveFrame(timedFrame(5), false);
    sink->flush();
    EXPECT_EQ(output->frames(), (std::vector<int64_t>{1, 4, 5}));
    EXPECT_EQ(sink->coalesced(), 2);

    // The live store saw every picture, whatever reached the bus.
    const auto snapshot = liveStore->snapshot();
    EXPECT_EQ(snapshot.sequence, 5u);
    ASSERT_TRUE(snapshot.frame);
    EXPECT_EQ(snapshot.frame->frameIndex, 5);
    EXPECT_FALSE(snapshot.frame->presentedAt);
}

TEST_F(LiveMonitorSinkTest, SwitcherPicturesAndSoundReachTheStoreAndGapsButNotTheBus) {
    sink->receiveFrame(timedFrame(10, false), true);
    sink->receiveFrame(timedFrame(11, false), true);
    sink->receiveAudio(stereoPacket(480, 0.5), true);
    sink->flush();

    EXPECT_TRUE(output->frames().empty());
    EXPECT_EQ(output->audioPackets(), 0);
    EXPECT_EQ(liveStore->sequence(), 2u);
    EXPECT_EQ(gaps->gaps({0, 100}).noSignal, (std::vector<FrameRange>{{10, 11}}));
    // The input's meters still hear the sound.
    const auto levels = meterStore->value().levels;
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_GT(levels[0].peak, -7.0f);
}

TEST_F(LiveMonitorSinkTest, InputSoundIsMeteredAddedToTheWaveformsAndPassedToTheBus) {
    auto waveforms = std::make_shared<WaveformStore>(FrameRate{1001, 30000}, 60);
    sink->setWaveforms(waveforms);
    sink->receiveAudio(stereoPacket(4800, 0.25), false);
    EXPECT_EQ(output->audioPackets(), 1);
    EXPECT_EQ(meterStore->value().levels.size(), 2u);
    const auto [left, right] = waveforms->samples({0, 0}, 1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NEAR(left[0], 0.25f, 0.01f);
}

TEST_F(LiveMonitorSinkTest, ASeriesWithSoundResetsTheMetersToItsChannelsAndOneWithoutLeavesThem) {
    auto session = CaptureSession::create();
    RecordingSeries series;
    series.audio = AudioFormat{48000, 6, 24};
    sink->didStart(*session, series, nullptr);
    EXPECT_EQ(meterStore->value().levels.size(), 6u);

    series.audio.reset();
    sink->didStart(*session, series, nullptr);
    EXPECT_EQ(meterStore->value().levels.size(), 6u);
    session->shutdown();
}

TEST_F(LiveMonitorSinkTest, ASessionWithoutTheSwitcherFeedsTheBusThroughTheSinkInterface) {
    auto session = CaptureSession::create();
    sink->didReceiveFrame(*session, timedFrame(7));
    sink->flush();
    EXPECT_EQ(output->frames(), (std::vector<int64_t>{7}));
    session->shutdown();
}

TEST_F(LiveMonitorSinkTest, AfterShutdownPicturesStillReachTheStoreButNoHandOverIsQueued) {
    sink->shutdown();
    sink->receiveFrame(timedFrame(1), false);
    EXPECT_EQ(liveStore->sequence(), 1u);
    EXPECT_TRUE(output->frames().empty());
}

}  // namespace
}  // namespace velmorant
