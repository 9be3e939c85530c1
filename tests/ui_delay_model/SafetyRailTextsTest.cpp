// The safety rail's texts over values made in the test: the emergency help by fallback and
// source, and what the rail says in each delay state.
#include "ui/delay/model/SafetyRailTexts.h"

#include <gtest/gtest.h>

#include "ui/kit/model/ShortcutText.h"

namespace velmorant {
namespace {

// One set of inputs is changed step by step, so each expectation also depends on the fields set
// above it. The help is built from the action, the shortcut and what viewers will see.
TEST(SafetyRailTexts, EmergencyHelpByFallbackAndSource) {
    SafetyRailInputs in;
    in.state = ProgramDelayState::onAir();
    in.enabled = true;
    in.fallback = EmergencyFallback::Kind::black;
    // The keys go through shortcutText here too, so the expectations hold however the shortcut is
    // written.
    const std::string keys = "(" + shortcutText("Ctrl+Shift+X") + ")";
    EXPECT_EQ(SafetyRailTexts::derive(in, false).emergencyHelp, "Emergency Cut " + keys + ". Viewers see black at once.");

    in.fallback = EmergencyFallback::Kind::media;
    in.emergencyFallbackShowsMedia = true;
    in.program = ProgramSource::live;
    in.holdBypassNote = "Hold note.";
    in.killBypassNote = "Kill note.";
    SafetyRailTexts t = SafetyRailTexts::derive(in, false);
    EXPECT_EQ(t.emergencyHelp, "Emergency Cut " + keys + ". Viewers see the emergency media at once.");
    EXPECT_NE(t.holdHelp.find("Hold note."), std::string::npos);
    EXPECT_NE(t.killHelp[0].find("Kill note."), std::string::npos);

    // Media stays the chosen fallback but can't be shown. With Program live, the hold note takes
    // the place of the sentence about what viewers see.
    in.emergencyFallbackShowsMedia = false;
    EXPECT_EQ(SafetyRailTexts::derive(in, false).emergencyHelp, "Emergency Cut " + keys + ". Hold note.");
    // From the edited delay the same absent media gives a frozen frame, and the help says why.
    in.program = ProgramSource::editedDelay;
    EXPECT_EQ(SafetyRailTexts::derive(in, false).emergencyHelp,
              "Emergency Cut " + keys + ". Viewers see a frozen frame (the emergency media was removed) at once.");
    // During an emergency the same shortcut clears it, so the title and help turn round and the
    // fallback no longer matters.
    in.emergencyActive = true;
    t = SafetyRailTexts::derive(in, false);
    EXPECT_EQ(t.emergencyHelp, "Clear Emergency " + keys + ". Returns viewers to the delayed program.");
    EXPECT_EQ(t.emergencyTitle, "Clear Emergency");
}

// The status text depends on the hold reason, but holding is true for just two of them here, the
// operator's pause and the emergency. Waits for safety, frames or media end without the operator,
// so the button still offers Hold.
TEST(SafetyRailTexts, TheRailSpeaksEachDelayState) {
    struct Case {
        ProgramDelayState state;
        const char* status;
        bool holding;
    };
    for (const Case& c : {Case{ProgramDelayState::hold(HoldReason::operatorPause), "Program on hold", true},
                          Case{ProgramDelayState::hold(HoldReason::safety), "Program holding for safety", false},
                          Case{ProgramDelayState::hold(HoldReason::emergency), "Emergency cut", true},
                          Case{ProgramDelayState::hold(HoldReason::waitingForFrames), "Delay building", false},
                          Case{ProgramDelayState::hold(HoldReason::mediaOnProgram), "Delay waiting while Media airs", false},
                          Case{ProgramDelayState::onAir(), "Program running", false}}) {
        SafetyRailInputs in;
        in.enabled = true;
        in.state = c.state;
        const SafetyRailTexts t = SafetyRailTexts::derive(in, false);
        EXPECT_EQ(t.railAccessible, std::string("Safety Rail. ") + c.status);
        EXPECT_EQ(t.holding, c.holding) << c.status;
        EXPECT_EQ(t.holdTitle, c.holding ? "Resume" : "Hold");
    }
    // Default inputs leave the delay off. The expected text comes from offHelpText itself, so this
    // checks which text is chosen, not its wording.
    SafetyRailInputs off;
    EXPECT_EQ(SafetyRailTexts::derive(off, false).railAccessible, "Safety Rail. " + SafetyRailTexts::offHelpText(false));
}

}  // namespace
}  // namespace velmorant
