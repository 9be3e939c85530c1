/*
 * Counts heap allocations while the audio strip and the meter engine process audio in steady
 * state. Each test runs an uncounted warm-up call first, then repeats the work inside
 * allocationsDuring and expects zero. Whatever allocates by itself, such as the sample block and
 * the packets, has to be built outside the counted lambda.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "audio/AudioMeterEngine.h"
#include "audio/AudioStripProcessor.h"
#include "delay/AllocationCounter.h"

using namespace velmorant;

TEST(AudioAllocations, AStripAllocatesOnlyForItsRingAndNewEqualiserGains) {
    TestHostClock clock;
    AudioStripProcessor strip(clock);
    SwitcherAudioSetting setting;
    setting.delayMs = 20;
    setting.gate = {true, -50};
    setting.eq.isOn = true;
    setting.eq.bandsDB[4] = 3;
    setting.eq.bandsDB[8] = -2;
    setting.compressor = {3, -24};
    setting.trimDB = 2;
    setting.balance = 0.2;
    std::vector<float> block(1602 * 2, 0.25f);
    strip.process(block, setting);
    EXPECT_EQ(test::allocationsDuring([&] {
                  for (int i = 0; i < 200; ++i) {  // 200 ticks, past the meters' two seconds of peaks
                      clock.advance(33'366'667);
                      strip.process(block, setting);
                  }
              }),
              0);
    // A changed gain may allocate, so the first call with it runs uncounted; the next call with
    // the same gains must cost nothing.
    setting.eq.bandsDB[8] = -3;
    strip.process(block, setting);
    EXPECT_EQ(test::allocationsDuring([&] { strip.process(block, setting); }), 0);
}

TEST(AudioAllocations, TheMeterEngineAllocatesNothingOnceItSawItsLargestPacket) {
    TestHostClock clock;
    AudioMeterEngine engine(clock);
    engine.setOutput(std::make_shared<MeterLevelStore>());
    auto make = [](int64_t channels, int64_t frames) {
        CaptureAudioPacket p;
        p.data = std::make_shared<std::vector<uint8_t>>(size_t(channels * frames * 4), uint8_t(7));
        p.format = {48000, channels, 32};
        p.frameCount = frames;
        return p;
    };
    auto big = make(16, 1602), small = make(16, 800);
    // The larger packet sets the buffer size; going down to 800 frames and back to 1602 must then
    // reuse that storage.
    engine.process(big);
    EXPECT_EQ(test::allocationsDuring([&] {
                  engine.process(small);
                  engine.process(big);
              }),
              0);
}
