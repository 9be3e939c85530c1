// The Recording page's buffer rule (the delay plus two minutes, only growing while recording,
// at most a day unless the minimum is more) and its cautions and footers by delay and
// recording state, without widgets.
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <QString>

#include "ui/settingsviews/model/RecordingSettingsRules.h"

namespace velmorant {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The lower bound is the longer of the set and running delay plus 120 seconds, rounded up, and the
// typed value is clamped to it. For a delay of 29.2 that is 149.2, so 150, and a typed 60 is
// stored as 150.
TEST(RecordingSettingsTest, TheBufferRule) {
    struct Case {
        double delay;
        // Empty when there is no running delay, which differs from a running delay of zero
        // seconds.
        std::optional<double> running;
        bool capturing;
        double buffer;
        double typed;
        double stored;
    };
    // While recording, the current buffer is a lower bound too: with 1800 held, a typed 900 stays
    // 1800. The upper bound is 86400 unless the lower bound exceeds it, so a buffer of 100000 held
    // while recording stays at 100000 when 200000 is typed. NaN falls to the lower bound.
    const std::vector<Case> cases{
        {30, std::nullopt, false, 1800, 60, 150},     // the delay plus two minutes
        {30, std::nullopt, false, 1800, 600, 600},
        {0, std::nullopt, false, 1800, 1, 120},       // no delay: two minutes
        {-5, std::nullopt, false, 1800, 1, 120},
        {29.2, std::nullopt, false, 1800, 60, 150},   // rounded up
        {30, 45.0, false, 1800, 60, 165},             // the running delay is longer
        {30, 10.0, false, 1800, 60, 150},             // the setting is longer
        {30, std::nullopt, true, 1800, 900, 1800},    // recording: only grows
        {30, std::nullopt, true, 1800, 3600, 3600},
        {30, std::nullopt, false, 1800, 200000, 86400},
        {30, std::nullopt, false, 1800, nan, 150},
        {30, std::nullopt, false, 1800, -inf, 150},
        {30, std::nullopt, false, 1800, inf, 86400},
        {90000, std::nullopt, false, 1800, 100, 90120},  // the minimum is above a day
        {90000, std::nullopt, false, 1800, inf, 90120},
        {30, std::nullopt, true, 100000, 200000, 100000},  // recording with a buffer above a day
    };
    for (const Case& c : cases) {
        // The braces fill the fields by position, so the order here must match the declaration of
        // BufferInputs. Swapping delay and buffer would still compile.
        RecordingSettingsRules::BufferInputs in{c.delay, c.running, c.capturing, c.buffer};
        EXPECT_EQ(RecordingSettingsRules::storedBuffer(in, c.typed), c.stored)
            << c.delay << " " << c.running.value_or(-1) << " " << c.capturing << " " << c.typed;
    }
}

TEST(RecordingSettingsTest, CautionsAndFooterByDelayAndRecording) {
    const QString shortIdle = "The buffer is shorter than the program delay plus 2 minutes. Choose a longer buffer so "
                              "the delay always has footage.";
    const QString shortRecording = "The buffer is shorter than the program delay plus 2 minutes. Raise the custom "
                                   "buffer, or Resume Program (H), or Remove or Kill footage ahead of Program to catch "
                                   "up.";
    RecordingSettingsRules::Inputs in;
    // A covered delay of 30 needs 30 + 120 = 150 seconds, so a buffer of 140 is ten short.
    in.delayOn = true;
    in.coveredDelay = 30;
    in.buffer = 140;
    EXPECT_EQ(RecordingSettingsRules::derive(in).shortBuffer, shortIdle);
    EXPECT_EQ(RecordingSettingsRules::derive(in).bufferHelp, "Custom buffer, in seconds.");
    EXPECT_EQ(RecordingSettingsRules::derive(in).bufferFooter,
              "Velmorant Vazaro keeps this much recording for Vazaro and the 30 s delay. Buffers shorter than the "
              "delay plus 2 minutes are unavailable.");
    // The shortage is the same, but the advice changes: during a recording the text also offers
    // ways to catch up with Program, and the help says the buffer can only be raised.
    in.captureActive = true;
    EXPECT_EQ(RecordingSettingsRules::derive(in).shortBuffer, shortRecording);
    EXPECT_EQ(RecordingSettingsRules::derive(in).bufferHelp,
              "Custom buffer. While recording it can only be raised; it applies at once.");
    in.buffer = 150;
    EXPECT_EQ(RecordingSettingsRules::derive(in).shortBuffer, "") << "exactly the minimum is enough";
    // The storage warning is handed in ready-made and passes through unchanged while the delay is
    // on.
    in.shortageWarning = "Not enough space.";
    EXPECT_EQ(RecordingSettingsRules::derive(in).shortage, "Not enough space.");

    // The buffer is now far below the minimum and the storage warning is still set, yet both
    // cautions must be empty because the delay is off. The footer still names the 30 s, since it
    // explains why shorter buffers stay unavailable.
    in.delayOn = false;
    in.buffer = 10;
    const auto off = RecordingSettingsRules::derive(in);
    EXPECT_EQ(off.shortBuffer, "");
    EXPECT_EQ(off.shortage, "");
    EXPECT_EQ(off.bufferFooter,
              "Velmorant Vazaro keeps this much recording for Vazaro. Older footage makes room for new. Buffers "
              "shorter than the 30 s program delay plus 2 minutes stay unavailable, so the delay has footage when you "
              "turn it on.");
}

}  // namespace
}  // namespace velmorant
