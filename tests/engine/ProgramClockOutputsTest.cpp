/*
 * Feeds hand-made ticks and sound straight into three outputs of the Program clock and checks what
 * each passes on. Pictures go to a frame store, sound to the monitor player, and levels to the
 * meters. The clock and the bus are only handed over as the callers' identity; neither is started,
 * so each call produces its effect before the next line checks it.
 */
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "audio/AudioMeterEngine.h"
#include "audio/MeterLevelStore.h"
#include "engine/FrameStoreOutput.h"
#include "replay/MonitorAudioOutput.h"
#include "engine/ProgramMeterOutput.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"
#include "replay/AudioPlaybackEngine.h"

namespace velmorant {
namespace {

ProgramTick tickWith(std::optional<int64_t> frameIndex, bool isNewFrame, float level = 0) {
    ProgramTick tick;
    ProgramFrame frame;
    frame.pixelBuffer = test::timedFrame(0).frame.pixelBuffer;
    frame.frameIndex = frameIndex;
    tick.frame = frame;
    tick.isNewFrame = isNewFrame;
    tick.audio.assign(1600 * 2, level);  // one tick at 30 fps
    return tick;
}

class ProgramClockOutputsTest : public testing::Test {
protected:
    std::shared_ptr<ProgramClock> clock =
        ProgramClock::create(FrameRate{1001, 30000}, std::make_shared<VideoFrameStore>());
    ProgramBus bus{std::make_shared<VideoFrameStore>()};
};

TEST_F(ProgramClockOutputsTest, TheOnAirStoreTakesNewPicturesOnlyAndNumbersUnnumberedOnesZero) {
    auto store = std::make_shared<VideoFrameStore>();
    FrameStoreOutput output(store);

    output.didTick(*clock, tickWith(41, true));
    EXPECT_EQ(store->sequence(), 1u);
    EXPECT_EQ(store->frame()->frameIndex, 41);
    EXPECT_TRUE(store->frame()->hasValidSignal);

    output.didTick(*clock, tickWith(41, false));
    EXPECT_EQ(store->sequence(), 1u);

    output.didTick(*clock, tickWith(std::nullopt, true));
    EXPECT_EQ(store->sequence(), 2u);
    EXPECT_EQ(store->frame()->frameIndex, 0);

    // A tick can claim a new frame and carry none; the store then keeps its last picture and its
    // number.
    ProgramTick empty;
    empty.isNewFrame = true;
    output.didTick(*clock, empty);
    EXPECT_EQ(store->sequence(), 2u);
}

TEST_F(ProgramClockOutputsTest, MonitorSoundPlaysOnlyWhileEnabledAndASwitchAlwaysFlushes) {
    auto player = std::make_shared<AudioPlaybackEngine>();
    player->start();
    MonitorAudioOutput monitor(player);

    monitor.didTick(*clock, tickWith(1, true, 0.5f));
    monitor.didOutputAudio(bus, ProgramAudio{test::stereoPacket(480, 0.5).packet});
    EXPECT_EQ(player->bufferedFrames(), 0);

    monitor.setEnabled(true);
    monitor.didTick(*clock, tickWith(1, true, 0.5f));
    monitor.didOutputAudio(bus, ProgramAudio{test::stereoPacket(480, 0.5).packet});
    // Both paths add up: 1600 frames from the clock's tick and 480 from the bus's packet.
    EXPECT_EQ(player->bufferedFrames(), 1600 + 480);

    monitor.setEnabled(false);
    // Flushes although monitoring is already off, so sound queued earlier cannot play on after the
    // switch.
    monitor.didSwitchTo(bus, ProgramSource::replay);
    EXPECT_EQ(player->bufferedFrames(), 0);
    player->stop();
}

TEST_F(ProgramClockOutputsTest, ProgramMetersReadEachTicksSound) {
    auto meters = std::make_shared<AudioMeterEngine>();
    auto store = std::make_shared<MeterLevelStore>();
    meters->setOutput(store);
    ProgramMeterOutput output(meters);

    output.didTick(*clock, tickWith(1, true, 0.5f));
    auto levels = store->value().levels;
    ASSERT_EQ(levels.size(), 2u);
    // Half of full scale is 20·log10(0.5), about -6.02 dB.
    EXPECT_NEAR(levels[0].peak, -6.02f, 0.05f);
    EXPECT_NEAR(levels[1].peak, -6.02f, 0.05f);

    // Out-of-range and broken samples are clamped, not wrapped: full scale, no less.
    output.didTick(*clock, tickWith(2, true, 3.0f));
    // 3.0 is cut to 1.0, which reads 0 dB; left as it was it would read about +9.5 dB.
    EXPECT_NEAR(store->value().levels[0].peak, 0.0f, 0.05f);
}

}  // namespace
}  // namespace velmorant
