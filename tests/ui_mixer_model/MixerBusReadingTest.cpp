// The bus strips' levels over a test model without an engine: buses A and B read silence, the
// master reads Program's level store. Over switcher queries that answer: buses A and B and the
// inputs' meters are the switcher's, asked for the bus, input and side they are for.
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "app/AppState.h"
#include "app/SwitcherQueries.h"
#include "audio/AudioBus.h"
#include "audio/ChannelLevel.h"
#include "audio/MeterLevelStore.h"
#include "audio/Meters.h"
#include "audio/StereoMeter.h"
#include "capture/CaptureDeviceInfo.h"
#include "ingest/srt/SRTInputSetting.h"
#include "program/MediaInputOptions.h"
#include "program/OverlaySetting.h"
#include "program/SwitcherInputSetting.h"
#include "ui/mixer/model/MixerBusReading.h"

namespace velmorant {
namespace {

// GoogleTest builds a new fixture for each test, so levels published to this state do not reach
// another one.
struct MixerBusStripTest : testing::Test {
    test::FakeAppState state;
};

TEST_F(MixerBusStripTest, ReadingsWithoutAnEngineAndFromTheProgramStore) {
    // No engine: buses A and B are silent; the master still reads Program's store.
    ChannelLevel level;
    // The store holds decibels and the reading holds amplitudes: -20 dB is 10^(-20/20) = 0.1, and
    // -6 dB is about 0.501. The other parts of the level keep their defaults.
    level.peak = -20, level.holdPeak = -6;
    const ChannelLevel mono[] = {level};
    // Published before any bus is read, so the silence of A and B below shows that they do not
    // fall back to Program's levels.
    state->meters.programStore()->publish(mono, 0);
    EXPECT_EQ(MixerBusReading::reading(AudioBus::a, *state), StereoMeter::Reading{});
    EXPECT_EQ(MixerBusReading::reading(AudioBus::b, *state), StereoMeter::Reading{});
    const auto master = MixerBusReading::reading(AudioBus::master, *state);
    EXPECT_FLOAT_EQ(master.left, 0.1f);
    EXPECT_FLOAT_EQ(master.right, 0.1f) << "one channel drives both sides";
    EXPECT_NEAR(master.peakLeft, 0.501, 0.001);
}

/// Switcher queries whose meters answer from the bus or input asked, and note each question.
struct MeteringSwitcher final : SwitcherQueries {
    // The three records are mutable because the queries that fill them are const. Being vectors,
    // they also keep the order and any repeats of the questions.
    mutable std::vector<AudioBus> busesAsked;
    mutable std::vector<std::tuple<Uuid, bool>> inputsAsked;
    mutable std::vector<Uuid> reductionsAsked;

    // Any bus but A answers 0.75, the master included, so a master wrongly sent here would differ
    // from Program's 0.1 as well as being recorded.
    StereoMeter::Reading switcherBusReading(AudioBus bus, double) const override {
        busesAsked.push_back(bus);
        const float level = bus == AudioBus::a ? 0.25f : 0.75f;
        return {level, level, level, level};
    }
    // The two values differ by the pre flag, so a caller that dropped or inverted it would get the
    // wrong level.
    StereoMeter::Reading switcherInputReading(const Uuid& id, bool pre, double) const override {
        inputsAsked.emplace_back(id, pre);
        return pre ? StereoMeter::Reading{0.5f, 0.5f, 0.5f, 0.5f} : StereoMeter::Reading{0.2f, 0.2f, 0.2f, 0.2f};
    }
    double switcherInputGainReduction(const Uuid& id) const override {
        reductionsAsked.push_back(id);
        // A gain reduction unlike any level used here, so the two kinds of answer cannot be mixed
        // up unnoticed.
        return 4.5;
    }

    // From here on the answers are fixed and leave no record. They are false, zero or empty, apart
    // from switcherDeviceRuns.
    bool switcherMixApplies() const override { return false; }
    bool switcherInputIsHeard(const SwitcherInputState&) const override { return false; }
    bool soloActive() const override { return false; }
    std::string soloDescription() const override { return {}; }
    std::optional<SwitcherInputSetting> switcherInputSetting(const Uuid&) const override { return std::nullopt; }
    int64_t switcherInputCount() const override { return 0; }
    bool switcherDeviceRuns() const override { return true; }
    std::vector<CaptureDeviceInfo> switcherAddableDevices() const override { return {}; }
    std::shared_ptr<VideoFrameStore> switcherFrameStore(const Uuid&) const override { return nullptr; }
    bool switcherPreviewOnMonitor() const override { return false; }
    std::vector<AudioBus> mixerBusesShown() const override { return {}; }
    OverlaySetting overlaySetting(int) const override { return {}; }
    std::optional<std::string> overlayName(int) const override { return std::nullopt; }
    std::optional<SRTInputSetting> srtInput(const CaptureDeviceID&) const override { return std::nullopt; }
    std::optional<std::string> srtPassphrase(const SRTInputSetting&) override { return std::nullopt; }
    std::optional<int64_t> nextFreeSRTPort() const override { return std::nullopt; }
    bool mediaInputLoops(const Uuid&) const override { return false; }
    std::optional<MediaInputOptions> mediaInputOptions(const Uuid&) const override { return std::nullopt; }
    bool mediaCueTakesThroughSwitcher() const override { return false; }
};

// The overload used here takes the switcher and the meters apart, so no app state is needed. Both
// sources carry different levels, which makes it plain which one each bus was read from.
TEST(MixerBusReadingQueriesTest, BusesAndInputsReadTheSwitcherTheMasterReadsProgram) {
    MeteringSwitcher switcher;
    Meters meters;
    ChannelLevel level;
    level.peak = -20, level.holdPeak = -6;
    const ChannelLevel mono[] = {level};
    // One channel at -20 dB, which the master must return as 0.1 on its sides.
    meters.programStore()->publish(mono, 0);

    // The extra parentheses are needed: the preprocessor does not treat braces as grouping and
    // would split the macro's arguments at the commas.
    EXPECT_EQ(MixerBusReading::reading(AudioBus::a, switcher, meters),
              (StereoMeter::Reading{0.25f, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(MixerBusReading::reading(AudioBus::b, switcher, meters),
              (StereoMeter::Reading{0.75f, 0.75f, 0.75f, 0.75f}));
    const auto master = MixerBusReading::reading(AudioBus::master, switcher, meters);
    // The master's reading has to equal the direct Program reading in all its parts, peaks
    // included.
    EXPECT_EQ(master, MixerBusReading::programReading(meters));
    EXPECT_FLOAT_EQ(master.left, 0.1f) << "the master is Program's store, not a switcher bus";
    // Checked after the master has been read, so two entries prove that reading the master put no
    // question to the switcher.
    EXPECT_EQ(switcher.busesAsked, (std::vector<AudioBus>{AudioBus::a, AudioBus::b}));

    // A fresh id each run, so the records below can match only if this very id was passed on.
    const Uuid camera = Uuid::random();
    // Making the readings asks nothing by itself. The records below hold one question for each
    // later call, so levels are fetched on demand and not copied in advance.
    const InputMeterReadings inputs = MixerBusReading::inputMeters(switcher);
    EXPECT_EQ(inputs.level(camera, true), (StereoMeter::Reading{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(inputs.level(camera, false), (StereoMeter::Reading{0.2f, 0.2f, 0.2f, 0.2f}));
    EXPECT_DOUBLE_EQ(inputs.gainReduction(camera), 4.5);
    // The order and the flags show that the first call asked with pre set and the second without.
    EXPECT_EQ(switcher.inputsAsked, (std::vector<std::tuple<Uuid, bool>>{{camera, true}, {camera, false}}));
    // Reading the two levels must not ask for the reduction; the single entry comes from
    // gainReduction.
    EXPECT_EQ(switcher.reductionsAsked, std::vector<Uuid>{camera});
}

}  // namespace
}  // namespace velmorant
