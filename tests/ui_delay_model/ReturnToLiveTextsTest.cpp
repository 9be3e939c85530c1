// The texts of a return from the delay to live: the catch-up estimate, how far behind viewers
// are, and what a running return is doing.
#include <gtest/gtest.h>

#include <cmath>

#include "format/UIFormat.h"
#include "ui/delay/model/ReturnToLiveTexts.h"

namespace velmorant {
namespace {

TEST(ReturnToLiveTexts, EstimateBehindAndRunningLines) {
    using namespace ReturnToLiveTexts;
    EXPECT_EQ(catchUpEstimate(30, 5), "About " + UIFormat::duration(590) + " at 105 %, sooner with pauses.");
    EXPECT_EQ(catchUpEstimate(30, 10), "About " + UIFormat::duration(295) + " at 110 %, sooner with pauses.");
    EXPECT_EQ(catchUpEstimate(30, 5), "About 9:50 at 105 %, sooner with pauses.");
    EXPECT_EQ(catchUpEstimate(0.4, 5), "About " + UIFormat::duration(0) + " at 105 %, sooner with pauses.");
    // Not a number or negative: nothing to catch up.
    EXPECT_EQ(catchUpEstimate(std::nan(""), 5), catchUpEstimate(0, 5));
    EXPECT_EQ(catchUpEstimate(-3, 5), catchUpEstimate(0, 5));
    EXPECT_EQ(behindLine(true, false, 30), "Viewers are " + UIFormat::duration(30) + " behind Live.");
    EXPECT_EQ(behindLine(false, false, 30), "Program is Live.");
    EXPECT_EQ(behindLine(true, true, 30), "Program is Live.");
    EXPECT_EQ(behindLine(true, false, std::nan("")), "Viewers are " + UIFormat::duration(0) + " behind Live.");

    ReturnToLiveState progress{ReturnToLiveState::CatchUp{8}};
    EXPECT_EQ(ReturnToLiveTexts::running(progress), "Catching up at 108 %: Program plays a little faster and pauses shorten.");
    progress.finishing = true;
    EXPECT_EQ(ReturnToLiveTexts::running(progress), "Program is half a second behind Live and switches to the input at the next pause.");
    EXPECT_EQ(ReturnToLiveTexts::running(ReturnToLiveState{ReturnToLiveState::AfterMedia{}}),
              "Live after the break: when the Media on Program ends, or you press Back, Program goes to Live.");
}

}  // namespace
}  // namespace velmorant
