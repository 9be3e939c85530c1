/*
 * Checks the fixed tables behind replay speeds and program modes: which raw values are accepted,
 * in what order the speeds are listed and how they are shown. Both conversions are strict, so
 * anything but an exact match is turned away.
 */
#include <gtest/gtest.h>

#include "base/Json.h"
#include "replay/ProgramMode.h"
#include "replay/ReplaySpeed.h"

using namespace velmorant;

TEST(ReplaySpeed, RawValuesMatchOnlyTheTenSpeeds) {
    EXPECT_EQ(replaySpeedFromRawValue(-0.5), ReplaySpeed::reverseHalf);
    EXPECT_EQ(replaySpeedFromRawValue(8.0), ReplaySpeed::octuple);
    // No rounding to the nearest speed: 1.0000001 is not 1. A quarter exists only forwards, so
    // -0.25 is refused.
    for (double other : {0.0, 0.75, 3.0, -0.25, 1.0000001})
        EXPECT_EQ(replaySpeedFromRawValue(other), std::nullopt) << other;
    for (auto speed : ReplaySpeeds::allCases) {
        EXPECT_EQ(replaySpeedFromRawValue(rawValue(speed)), speed);
        EXPECT_EQ(id(speed), rawValue(speed));
    }
}

TEST(ReplaySpeed, AllCasesRunFromFastestReverseToOctuple) {
    ASSERT_EQ(ReplaySpeeds::allCases.size(), 10u);
    EXPECT_EQ(ReplaySpeeds::allCases.front(), ReplaySpeed::reverse4x);
    EXPECT_EQ(ReplaySpeeds::allCases.back(), ReplaySpeed::octuple);
    // Strictly rising values also rule out duplicates.
    for (size_t i = 1; i < ReplaySpeeds::allCases.size(); ++i)
        EXPECT_LT(rawValue(ReplaySpeeds::allCases[i - 1]), rawValue(ReplaySpeeds::allCases[i]));
}

TEST(ReplaySpeed, TitlesUseTheMinusAndMultiplicationSigns) {
    const char* expected[] = {"\u22124\u00D7",   "\u22122\u00D7", "\u22121\u00D7", "\u22120.5\u00D7", "0.25\u00D7",
                              "0.5\u00D7",       "1\u00D7",       "2\u00D7",       "4\u00D7",          "8\u00D7"};
    for (size_t i = 0; i < ReplaySpeeds::allCases.size(); ++i)
        EXPECT_EQ(title(ReplaySpeeds::allCases[i]), expected[i]);
    EXPECT_EQ(title(ReplaySpeed::reverse1x).find('-'), std::string::npos);
    EXPECT_EQ(title(ReplaySpeed::normal).find('x'), std::string::npos);
}

TEST(ProgramMode, DecodesOnlyTheExactRawTexts) {
    EXPECT_EQ(programModeFromJson(nlohmann::json("delayedLive")), ProgramMode::delayedLive);
    for (auto mode : allProgramModes) EXPECT_EQ(programModeFromJson(toJson(mode)), mode);
    EXPECT_EQ(toJson(ProgramMode::replay), nlohmann::json("replay"));
    for (const char* wrong : {"Replay", "REPLAY", "Live", "delayedlive", ""})
        EXPECT_THROW(programModeFromJson(nlohmann::json(wrong)), JsonDecodeError) << wrong;
    EXPECT_THROW(programModeFromJson(nlohmann::json(1)), JsonDecodeError);
    // The text version reports a mismatch as an empty optional, where the JSON version throws.
    EXPECT_EQ(programModeFromString("Replay"), std::nullopt);
}
