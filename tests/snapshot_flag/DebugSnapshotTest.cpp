/*
 * Pins down when a run counts as a snapshot run: `--snapshot` must stand as one whole argument in
 * exactly that spelling, wherever it comes after the program name, and the test binary itself must
 * not count.
 */
#include <gtest/gtest.h>

#include "snapshot/flag/DebugSnapshot.h"

namespace velmorant {
namespace {

TEST(DebugSnapshot, OnlyTheWholeLowercaseArgumentTurnsItOn) {
    struct Case {
        std::vector<std::string> arguments;
        bool active;
    };
    const Case cases[] = {
        {{"velmorant"}, false},
        {{"velmorant", "--snapshot"}, true},  // last, without an output path
        {{"velmorant", "--snapshot", "out.png", "--start"}, true},
        {{"velmorant", "--start", "--snapshot", "out.png"}, true},
        {{"velmorant", "--snapshot=out.png"}, false},
        {{"velmorant", "--SNAPSHOT"}, false},
        {{"velmorant", "--snapshot "}, false},
        {{"velmorant", "-snapshot"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        std::string joined;
        // The brackets show where each argument ends, so the trailing space in `--snapshot ` can
        // be seen in a failure message.
        for (const auto& a : c.arguments) joined += "[" + a + "]";
        EXPECT_EQ(DebugSnapshot::isActiveIn(c.arguments), c.active) << joined;
    }
}

TEST(DebugSnapshot, ThisTestProgramIsNoSnapshotRunAndTheAnswerStays) {
    // Without this check, the next one could pass merely because the argument list came back
    // empty.
    EXPECT_FALSE(DebugSnapshot::processArguments().empty());
    EXPECT_FALSE(DebugSnapshot::isActive());
    EXPECT_EQ(DebugSnapshot::isActive(), DebugSnapshot::isActive());
}

}  // namespace
}  // namespace velmorant
