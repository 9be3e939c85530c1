/*
 * Checks that the cue's values notify listeners on a real change alone, and that setting no
 * pending change also clears the minimum-only mark.
 */
#include "control/DeckCue.h"

#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(DeckCueTest, AssigningTheHeldValueNotifiesNoOne) {
    DeckCue cue;
    int heard = 0;
    Connection listening = cue.delayCued.connect([&](const bool&) { ++heard; });
    cue.delayCued.set(true);
    cue.delayCued.set(true);
    EXPECT_EQ(heard, 1);
    int pendingHeard = 0;
    Connection pending = cue.delayChangePending.connect([&](const bool&) { ++pendingHeard; });
    cue.delayChangePending.set(false);
    EXPECT_EQ(pendingHeard, 0);
}

TEST(DeckCueTest, NoPendingChangeClearsTheMinimumOnlyMarkEvenWhenAlreadyClear) {
    for (const bool wasPending : {true, false}) {
        DeckCue cue;
        cue.delayChangePending.set(wasPending);
        cue.minimumOnlyChange.set(true);
        // In the second pass the value is already false, so this set changes nothing and notifies
        // no one. The mark must clear all the same, which rules out clearing it from a change
        // listener.
        cue.delayChangePending.set(false);
        EXPECT_FALSE(cue.minimumOnlyChange()) << "pending before: " << wasPending;
    }
    DeckCue cue;
    cue.minimumOnlyChange.set(true);
    cue.delayChangePending.set(true);
    EXPECT_TRUE(cue.minimumOnlyChange()) << "a pending change keeps the mark";
}

}  // namespace
}  // namespace velmorant
