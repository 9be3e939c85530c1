// The solo button's texts name the source and where the headphones listen.
#include <gtest/gtest.h>

#include "ui/mixer/model/SoloButtonState.h"

namespace velmorant {
namespace {

// Derives the button's texts once off and once on and compares them in full, so a change of
// wording must be made here too. The second output is a phrase, not a device name, which shows
// that it goes into the sentence as given. The accessible name carries the source alone.
TEST(SoloButtonRules, HelpAndAccessibilityNameTheSourceAndTheOutput) {
    auto off = SoloButtonState::derive(false, "Wide", "Studio Headphones");
    EXPECT_EQ(off.help,
              "Solo: hear Wide on Studio Headphones instead of Program, to cue it, without putting it on air. Viewers "
              "and the recording never hear Solo. Right-click to choose where you listen.");
    EXPECT_EQ(off.accessibleName, "Solo Wide");
    EXPECT_EQ(off.accessibleValue, "Off");
    auto on = SoloButtonState::derive(true, "Wide", "this computer's output");
    EXPECT_EQ(on.help,
              "Solo is on: you hear Wide on this computer's output instead of Program. Click to stop. Right-click to "
              "choose where you listen.");
    EXPECT_EQ(on.accessibleValue, "On");
}

}  // namespace
}  // namespace velmorant
