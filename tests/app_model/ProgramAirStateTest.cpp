// The air-state rule over plain inputs, one row per rule, and its words and symbols.
#include <gtest/gtest.h>

#include <set>

#include "app/ProgramAirState.h"

namespace velmorant {
namespace {

using DS = ProgramDelayState;

// Flags come in the order archive, emergency, black and default to false, so a row spells them out
// only as far as the last one it needs: "false, false, true" after the delay state means black
// alone.
ProgramAirInputs inputs(ProgramSource source, bool enabled, DS delay, bool archive = false, bool emergency = false,
                        bool black = false) {
    ProgramAirInputs in;
    in.source = source;
    in.delayEnabled = enabled;
    in.delayState = delay;
    in.archiveOpen = archive;
    in.emergencyActive = emergency;
    in.fadedToBlack = black;
    return in;
}

TEST(ProgramAirState, TheFirstRuleThatAppliesGivesTheAirState) {
    const DS onAir = DS::onAir(), off = DS::off();
    struct Row {
        const char* what;
        ProgramAirInputs in;
        ProgramAirState expected;
    };
    // Several rows meet more than one rule, so that the result proves the order and not just the
    // rule. The first row is a replay with emergency and black both set and must read emergency;
    // the third is media with black set and must read black. Where Program is live, the bypass
    // state needs the setting on, a delay that is running or building, and no archive open; the
    // three live rows that end as plain live each break one of these.
    const Row rows[] = {
        {"emergency wins over replay", inputs(ProgramSource::replay, true, onAir, false, true, true),
         ProgramAirState::emergency},
        {"emergency wins over media", inputs(ProgramSource::media, false, off, false, true), ProgramAirState::emergency},
        {"black next, over media", inputs(ProgramSource::media, true, onAir, false, false, true), ProgramAirState::black},
        {"black over the delayed program", inputs(ProgramSource::editedDelay, true, onAir, false, false, true),
         ProgramAirState::black},
        {"edited delay with the setting off", inputs(ProgramSource::editedDelay, false, onAir), ProgramAirState::live},
        {"operator pause", inputs(ProgramSource::editedDelay, true, DS::hold(HoldReason::operatorPause)),
         ProgramAirState::held},
        {"safety hold", inputs(ProgramSource::editedDelay, true, DS::hold(HoldReason::safety)),
         ProgramAirState::safetyHold},
        {"emergency hold without the flag", inputs(ProgramSource::editedDelay, true, DS::hold(HoldReason::emergency)),
         ProgramAirState::emergency},
        {"waiting for frames", inputs(ProgramSource::editedDelay, true, DS::hold(HoldReason::waitingForFrames)),
         ProgramAirState::building},
        {"media on Program hold", inputs(ProgramSource::editedDelay, true, DS::hold(HoldReason::mediaOnProgram)),
         ProgramAirState::delayed},
        {"delay off", inputs(ProgramSource::editedDelay, true, off), ProgramAirState::waitingForRecording},
        {"delay on air", inputs(ProgramSource::editedDelay, true, onAir), ProgramAirState::delayed},
        {"live while the delay runs", inputs(ProgramSource::live, true, onAir), ProgramAirState::liveBypassingDelay},
        {"live while the delay builds", inputs(ProgramSource::live, true, DS::hold(HoldReason::waitingForFrames)),
         ProgramAirState::liveBypassingDelay},
        {"live with an archive open", inputs(ProgramSource::live, true, onAir, true), ProgramAirState::live},
        {"live with the delay state off", inputs(ProgramSource::live, true, off), ProgramAirState::live},
        {"live with the setting off", inputs(ProgramSource::live, false, onAir), ProgramAirState::live},
        {"replay", inputs(ProgramSource::replay, true, onAir), ProgramAirState::replay},
        {"media", inputs(ProgramSource::media, false, off), ProgramAirState::media},
    };
    // Collects the expected states to measure the table's coverage; repeats such as the two black
    // rows count once.
    std::set<ProgramAirState> seen;
    for (const Row& row : rows) {
        EXPECT_EQ(programAirState(row.in), row.expected) << row.what;
        seen.insert(row.expected);
    }
    // The nineteen rows name eleven different states, and this must equal the number of listed
    // states. A state added to allProgramAirStates without a row here fails at this line.
    EXPECT_EQ(seen.size(), std::size(allProgramAirStates));
}

TEST(ProgramAirState, BothHoldsReadHeldWithDifferentSymbolsAndTheBypassTitleHasAMiddleDot) {
    EXPECT_EQ(word(ProgramAirState::held), "HELD");
    EXPECT_EQ(word(ProgramAirState::safetyHold), "HELD");
    // The two holds share one word, so the symbol is what tells an operator's pause from a safety
    // hold.
    EXPECT_NE(symbol(ProgramAirState::held), symbol(ProgramAirState::safetyHold));
    EXPECT_EQ(word(ProgramAirState::liveBypassingDelay), "LIVE \u00B7 NO DELAY");
    EXPECT_EQ(word(ProgramAirState::waitingForRecording), "DELAY");
    EXPECT_EQ(symbol(ProgramAirState::waitingForRecording), "timer");
    // Walks the full list, so a state that was given no word or no symbol fails here even if no
    // line above names it.
    for (ProgramAirState air : allProgramAirStates) {
        EXPECT_FALSE(word(air).empty());
        EXPECT_FALSE(symbol(air).empty());
    }
}

}  // namespace
}  // namespace velmorant
