// What the delay popover's status line says the delay is doing, without widgets.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "capture/FrameRate.h"
#include "delay/DelayFigures.h"
#include "ui/delay/model/DelayPopoverStatusLineRules.h"

namespace velmorant {
namespace {

// The text joins the set delay with one of three states: waiting while off, building with the
// seconds cut (12.7 reads 12), or running with frames turned into time. Running time is rounded:
// 749 frames at 25 fps are 29.96 s and read 30.0 s, and 2697 frames at 1001/30000 are 89.99 s and
// read 1:30.
TEST(DelayPopoverStatusLine, SaysWhatTheDelayIsDoing) {
    using In = DelayPopoverStatusLineRules::Inputs;
    const auto in = [](double set, std::optional<DelayBuild> build, bool off, int64_t frames, FrameRate rate) {
        In i;
        i.programDelaySeconds = set;
        i.build = build;
        i.delayOff = off;
        i.delayFrames = frames;
        i.frameRate = rate;
        return i;
    };
    // A zero duration gives no usable rate, so the running time becomes a dash instead of a
    // number.
    FrameRate noRate;
    noRate.duration = 0;
    // Ten frames therefore read 10.0 s, not the 20 s that two seconds a frame would give.
    FrameRate slow(2, 1);  // half a frame per second counts as one
    const std::pair<In, std::string> table[] = {
        {in(30, std::nullopt, true, 0, FrameRate(1, 25)), "Set to 30 s \u00B7 waits for recording"},
        {in(30, DelayBuild{12.7, 30}, false, 0, FrameRate(1, 25)), "Set to 30 s \u00B7 building 12 s"},
        {in(90, std::nullopt, false, 2697, FrameRate(1001, 30000)), "Set to 1:30 \u00B7 running 1:30"},
        {in(30, std::nullopt, false, 749, FrameRate(1, 25)), "Set to 30 s \u00B7 running 30.0 s"},
        {in(30, std::nullopt, false, 10, slow), "Set to 30 s \u00B7 running 10.0 s"},
        {in(30, std::nullopt, false, 749, noRate), "Set to 30 s \u00B7 running \u2014"},
    };
    for (const auto& [inputs, text] : table) EXPECT_EQ(DelayPopoverStatusLineRules::text(inputs), text);
}

}  // namespace
}  // namespace velmorant
