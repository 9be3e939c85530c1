/*
 * Checks the change detection of the clock positions: apply compares a new snapshot with the held
 * one, returns the set of fields that differ and wakes the listeners of those fields. A snapshot
 * reader is woken once per apply that changed something, however many fields moved. The timeline
 * data version runs beside this with its own listeners and does not wake snapshot readers. Tests
 * usually take the current snapshot, alter a field and apply it again, so that the untouched
 * fields compare equal.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "app/Clocks.h"

namespace velmorant {
namespace {

using Field = ClocksSnapshot::Field;

// Counts the wake-ups of every position's listeners and of a snapshot reader.
struct Observers {
    explicit Observers(Clocks& clocks) {
        // The field is captured by value, as the loop variable is gone by the time the callback
        // runs.
        for (Field f : allClocksFields) bag.add(clocks.connect(f, [this, f] { ++woken[f]; }));
        bag.add(clocks.connectSnapshot([this] { ++snapshotReads; }));
    }
    std::map<Field, int> woken;
    int snapshotReads = 0;
    // Declared last and so destroyed first, before the counters that the connected callbacks write
    // to.
    ConnectionBag bag;
};

TEST(Clocks, ApplyWakesOnlyTheObserversOfChangedPositions) {
    Clocks clocks;
    ClocksSnapshot first;
    first.liveFrame = 100;
    first.replayFrame = 40;
    first.mediaPosition = 2.5;
    clocks.apply(first);

    // Connected after the first apply, so the counters start at zero and the initial positions are
    // not counted as changes.
    Observers observers(clocks);
    EXPECT_TRUE(clocks.apply(clocks.snapshot()).empty());
    EXPECT_TRUE(observers.woken.empty());
    EXPECT_EQ(observers.snapshotReads, 0);

    ClocksSnapshot next = clocks.snapshot();
    next.replayFrame = 41;
    EXPECT_EQ(clocks.apply(next), ClocksSnapshot::FieldSet{Field::replayFrame});
    EXPECT_EQ(observers.woken, (std::map<Field, int>{{Field::replayFrame, 1}}));
    EXPECT_EQ(observers.snapshotReads, 1);
    EXPECT_EQ(clocks.replayFrame(), 41);
    EXPECT_EQ(clocks.liveFrame(), 100);

    // Present to absent is a change; several changes in one apply wake the reader once.
    next.replayFrame.reset();
    next.delayFrames = 90;
    // Two fields differ here, the cleared replay frame and the new delay, yet the reader's count
    // goes only from 1 to 2.
    const auto changed = clocks.apply(next);
    EXPECT_EQ(changed, (ClocksSnapshot::FieldSet{Field::replayFrame, Field::delayFrames}));
    EXPECT_EQ(observers.snapshotReads, 2);
    EXPECT_EQ(clocks.replayFrame(), std::nullopt);
}

TEST(Clocks, APositionThatIsNotANumberChangesAtEveryApply) {
    Clocks clocks;
    Observers observers(clocks);
    ClocksSnapshot next;
    // NaN compares unequal even to itself, so applying the same snapshot again still reports this
    // field as changed.
    next.streamElapsedSeconds = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(clocks.apply(next), ClocksSnapshot::FieldSet{Field::streamElapsedSeconds});
    EXPECT_EQ(observers.woken[Field::streamElapsedSeconds], 3);
    // Only the one key may exist: the other fields stayed equal through the three applies and
    // never entered the map.
    EXPECT_EQ(observers.woken.size(), 1u);
}

TEST(Clocks, FieldNamesAndTheAvailableRange) {
    EXPECT_EQ(clocksFieldFromString("delayFrames"), Field::delayFrames);
    // The version is not a snapshot field, so its name is unknown here. The next line shows that
    // the match is case-sensitive.
    EXPECT_EQ(clocksFieldFromString("timelineDataVersion"), std::nullopt);
    EXPECT_EQ(clocksFieldFromString("DelayFrames"), std::nullopt);
    for (Field f : allClocksFields) EXPECT_EQ(clocksFieldFromString(toString(f)), f);

    struct Case {
        std::optional<int64_t> oldest, live;
        std::optional<Clocks::FrameSpan> range;
    } cases[] = {
        {1, 100, Clocks::FrameSpan{1, 100}},
        {50, 50, Clocks::FrameSpan{50, 50}},
        {100, 99, std::nullopt},
        {std::nullopt, 100, std::nullopt},
        {1, std::nullopt, std::nullopt},
    };
    // A range needs both ends and an oldest frame no later than the live one: 50 to 50 is a range
    // of one frame, 100 to 99 is none.
    for (const Case& c : cases) {
        Clocks clocks;
        ClocksSnapshot s;
        s.oldestFrame = c.oldest;
        s.liveFrame = c.live;
        clocks.apply(s);
        EXPECT_EQ(clocks.availableRange(), c.range);
    }
}

TEST(Clocks, TimelineDataVersionRisesByOneAndIsNotPartOfTheSnapshot) {
    Clocks clocks;
    Observers observers(clocks);
    int heard = 0;
    auto connection = clocks.connectTimelineDataVersion([&] { ++heard; });
    clocks.raiseTimelineDataVersion();
    clocks.raiseTimelineDataVersion();
    EXPECT_EQ(clocks.timelineDataVersion(), 2);
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(observers.snapshotReads, 0);
}

}  // namespace
}  // namespace velmorant
