// The bus strips' levels over a test model without an engine: buses A and B read silence, the
// master reads Program's level store.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "app/AppState.h"
#include "audio/AudioBus.h"
#include "audio/ChannelLevel.h"
#include "audio/MeterLevelStore.h"
#include "audio/StereoMeter.h"
#include "ui/mixer/model/MixerBusReading.h"

namespace velmorant {
namespace {

struct MixerBusStripTest : testing::Test {
    test::FakeAppState state;
};

TEST_F(MixerBusStripTest, ReadingsWithoutAnEngineAndFromTheProgramStore) {
    // No engine: buses A and B are silent; the master still reads Program's store.
    ChannelLevel level;
    level.peak = -20, level.holdPeak = -6;
    const ChannelLevel mono[] = {level};
    state->meters.programStore()->publish(mono, 0);
    EXPECT_EQ(MixerBusReading::reading(AudioBus::a, *state), StereoMeter::Reading{});
    EXPECT_EQ(MixerBusReading::reading(AudioBus::b, *state), StereoMeter::Reading{});
    const auto master = MixerBusReading::reading(AudioBus::master, *state);
    EXPECT_FLOAT_EQ(master.left, 0.1f);
    EXPECT_FLOAT_EQ(master.right, 0.1f) << "one channel drives both sides";
    EXPECT_NEAR(master.peakLeft, 0.501, 0.001);
}

}  // namespace
}  // namespace velmorant
