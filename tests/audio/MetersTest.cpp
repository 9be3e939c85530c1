/*
 * Drives Meters with hand-made levels, clip counts, an active flag and explicit times in seconds,
 * so the ten-second silence and three-second clipping rules are checked without waiting. Most
 * tests call update directly; the last one publishes to the input store and lets refresh read it.
 * The verdict depends on what earlier calls left in tracker(), so the order of calls within a test
 * matters, and the times in a test move forward.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/Meters.h"

using namespace velmorant;

namespace {

// Turns each number into one channel and puts it in all three level fields, so the tests do not
// depend on which of them Meters reads.
std::vector<ChannelLevel> peaks(std::initializer_list<float> dbfs) {
    std::vector<ChannelLevel> levels;
    for (float p : dbfs) levels.push_back({p, p, p, false});
    return levels;
}

// Records what Meters announces, in order. The callbacks capture this, so the object must stay
// where it was built. The connections are declared last and so are destroyed before the vectors
// that the callbacks write to.
struct Observed {
    std::vector<AudioHealth> health;
    std::vector<int> channels;
    std::vector<int> signal;
    ConnectionBag connections;
    explicit Observed(Meters& m) {
        connections.add(m.connectHealth([this](AudioHealth h) { health.push_back(h); }));
        connections.add(m.connectChannelCount([this](int n) { channels.push_back(n); }));
        connections.add(m.connectSignalChannelCount([this](int n) { signal.push_back(n); }));
    }
};

}  // namespace

TEST(Meters, StartsWithoutAVerdictAndTwoEmptyStores) {
    Meters meters;
    EXPECT_EQ(meters.health(), AudioHealth::none);
    EXPECT_EQ(meters.channelCount(), 0);
    EXPECT_EQ(meters.signalChannelCount(), 0);
    EXPECT_EQ(meters.tracker(), AudioHealthTracker{});
    EXPECT_EQ(meters.store()->value(), MeterLevelStore::Snapshot{});
    EXPECT_EQ(meters.programStore()->value(), MeterLevelStore::Snapshot{});
    // Needed besides the two checks above, which would also pass if both calls returned one shared
    // store.
    EXPECT_NE(meters.store(), meters.programStore());
}

TEST(Meters, ExactlyMinusSixtyIsNoSignalAndTenSecondsOfItIsSilent) {
    Meters meters;
    const auto quiet = peaks({-60, -60});
    meters.update(quiet, 0, true, 100.0);
    EXPECT_EQ(meters.health(), AudioHealth::ok);
    EXPECT_EQ(meters.signalChannelCount(), 0);
    meters.update(quiet, 0, true, 109.9);
    EXPECT_EQ(meters.health(), AudioHealth::ok);
    // The quiet stretch began at 100.0, so 109.9 is 9.9 seconds in and 110.0 is exactly ten: the
    // limit itself already counts as silent.
    meters.update(quiet, 0, true, 110.0);
    EXPECT_EQ(meters.health(), AudioHealth::silent);
    // Signal ends the quiet stretch; the next one starts afresh.
    meters.update(peaks({-59.9f, -90}), 0, true, 111.0);
    EXPECT_EQ(meters.health(), AudioHealth::ok);
    meters.update(quiet, 0, true, 112.0);
    // Only 9.9 seconds after the new stretch began at 112.0. Counted from 100.0 it would be 21.9
    // seconds, and the verdict would be silent.
    meters.update(quiet, 0, true, 121.9);
    EXPECT_EQ(meters.health(), AudioHealth::ok);
}

TEST(Meters, SignalChannelCountIsTheHighestChannelWithSignalUntilReset) {
    Meters meters;
    meters.update(peaks({-90, -20}), 0, true, 1.0);
    // One channel has signal, yet the count is 2: it is the position of the highest such channel,
    // not how many there are.
    EXPECT_EQ(meters.signalChannelCount(), 2);
    meters.update(peaks({-30, -90}), 0, true, 2.0);
    meters.update(peaks({-90, -90}), 0, true, 3.0);
    EXPECT_EQ(meters.signalChannelCount(), 2);
    meters.update(peaks({-90, -90}), 0, false, 4.0);  // inactive keeps the count
    EXPECT_EQ(meters.signalChannelCount(), 2);
    meters.resetSeries(2);
    EXPECT_EQ(meters.signalChannelCount(), 0);
}

TEST(Meters, ANewClipGivesClippingForThreeSecondsEvenWhileSilent) {
    Meters meters;
    const auto silent = peaks({-90});
    meters.update(silent, 4, true, 0.0);
    meters.update(silent, 4, true, 20.0);
    ASSERT_EQ(meters.health(), AudioHealth::silent);
    // The clip count rises from 4 to 5 here. Clipping wins over silence until 21.0 + 3 = 24.0,
    // where it has already ended and the old quiet stretch shows again.
    meters.update(silent, 5, true, 21.0);
    EXPECT_EQ(meters.health(), AudioHealth::clipping);
    meters.update(silent, 5, true, 23.9);
    EXPECT_EQ(meters.health(), AudioHealth::clipping);
    meters.update(silent, 5, true, 24.0);
    EXPECT_EQ(meters.health(), AudioHealth::silent);
}

TEST(Meters, ClipsCountedBeforeTheFirstUpdateAfterAResetDoNotClip) {
    Meters meters;
    meters.resetSeries(1);
    // With no earlier count to compare with, 12 becomes the baseline. Clipping needs a rise from
    // one update to the next.
    meters.update(peaks({-20}), 12, true, 0.0);
    EXPECT_EQ(meters.health(), AudioHealth::ok);
    meters.update(peaks({-20}), 12, true, 1.0);
    EXPECT_EQ(meters.health(), AudioHealth::ok);
}

TEST(Meters, InactiveCaptureClearsTheClocksButKeepsTheClipCount) {
    Meters meters;
    const auto silent = peaks({-90});
    meters.update(silent, 1, true, 0.0);
    meters.update(silent, 2, true, 9.0);  // a clip, and nine quiet seconds
    meters.update(silent, 2, false, 9.5);
    EXPECT_EQ(meters.health(), AudioHealth::none);
    EXPECT_FALSE(meters.tracker().quietSince);
    EXPECT_FALSE(meters.tracker().lastClipAt);
    EXPECT_EQ(meters.tracker().lastClipCount, 2);
    // Active again: a new quiet stretch from this update, and the same count is no new clip.
    meters.update(silent, 2, true, 10.0);
    EXPECT_EQ(meters.health(), AudioHealth::ok);
    // Had the clock from 0.0 survived the pause, this would be 19.9 seconds of quiet and silent.
    meters.update(silent, 2, true, 19.9);
    EXPECT_EQ(meters.health(), AudioHealth::ok);
    meters.update(silent, 2, true, 20.0);
    EXPECT_EQ(meters.health(), AudioHealth::silent);
    meters.update({}, 2, true, 21.0);  // no channels: no verdict
    EXPECT_EQ(meters.health(), AudioHealth::none);
}

TEST(Meters, ResetSeriesFillsTheInputStoreAndLeavesProgramAlone) {
    Meters meters;
    meters.store()->publish(peaks({-3, -4}), 7);
    meters.programStore()->publish(peaks({-1, -1}), 1);
    const auto before = meters.store()->value();
    const auto program = meters.programStore()->value();
    // Gives Meters two channels, a signal count and a verdict, so that the reset has something to
    // change; unchanged values are not announced.
    meters.update(before.levels, 7, true, 1.0);

    // Connected after the update, so the lists hold what the reset alone announces.
    Observed observed(meters);
    meters.resetSeries(8);
    auto after = meters.store()->value();
    EXPECT_EQ(after.levels, std::vector<ChannelLevel>(8, ChannelLevel{-90, -90, -90, false}));
    EXPECT_EQ(after.version, before.version + 1);
    EXPECT_EQ(after.clipCount, 7);
    EXPECT_EQ(meters.programStore()->value(), program);
    EXPECT_EQ(meters.channelCount(), 8);
    EXPECT_EQ(meters.tracker(), AudioHealthTracker{});
    EXPECT_EQ(observed.channels, std::vector<int>{8});
    EXPECT_EQ(observed.signal, std::vector<int>{0});
    EXPECT_EQ(observed.health, std::vector<AudioHealth>{AudioHealth::none});
}

TEST(Meters, RefreshReadsTheStoreAndTellsObserversOnlyOfChanges) {
    Meters meters;
    Observed observed(meters);
    meters.store()->publish(peaks({-12, -90}), 0);
    meters.refresh(true, 1.0);
    meters.refresh(true, 1.5);
    meters.refresh(true, 2.0);
    EXPECT_EQ(observed.health, std::vector<AudioHealth>{AudioHealth::ok});
    EXPECT_EQ(observed.channels, std::vector<int>{2});
    // Channel 1 at -12 has signal and channel 2 at -90 has none, hence two channels but a signal
    // count of 1.
    EXPECT_EQ(observed.signal, std::vector<int>{1});
    meters.refresh(false, 3.0);
    EXPECT_EQ(observed.health, (std::vector<AudioHealth>{AudioHealth::ok, AudioHealth::none}));
    // Going inactive takes away the verdict but not the channels, so no second count is announced.
    EXPECT_EQ(observed.channels, std::vector<int>{2});
}
