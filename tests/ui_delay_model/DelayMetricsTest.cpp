// The delay metrics line's parts for what the delay is doing, without widgets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/delay/model/DelayMetrics.h"

namespace velmorant {
namespace {

using Parts = std::vector<std::string>;

// Each row starts from default metrics, changes the fields that put the delay in one state, and
// compares the whole list in order, so an extra, absent or misplaced part fails the row. Rows that
// set neither the delay nor the minimum rely on the defaults of 30 s and 15 s.
TEST(DelayMetricsLine, PartsFollowWhatTheDelayIsDoing) {
    // p is the speed above normal in percent, so 5 gives 105 %. The time left counts down to half
    // a second behind live: (10.5 - 0.5) / 0.05 is 200 s, written 3:20. The 10.0 s expected at 0 %
    // fits a floor of 1 %, (0.6 - 0.5) / 0.01, which keeps the estimate finite.
    const auto catchUp = [](double p, bool finishing) {
        ReturnToLiveState r;
        r.method = ReturnToLiveState::CatchUp{p};
        r.finishing = finishing;
        return r;
    };
    struct Row {
        const char* what;
        std::function<void(DelayMetrics&)> set;
        Parts parts;
    };
    // While building, recorded time is cut to whole seconds and the wait is rounded up: 12.3 of 30
    // leaves 17.7, shown as 12 and 18. Editable is the delay after cuts less the minimum, 27.36 -
    // 15 = 12.36, shown as 12.4.
    const Row table[] = {
        {"building", [](DelayMetrics& m) { m.build = DelayBuild{12.3, 30}; m.building = true; },
         {"Building 12 s of 30 s", "starts in 18 s", "Minimum 15 s"}},
        {"building, waiting for Go",
         [](DelayMetrics& m) { m.build = DelayBuild{12.3, 30}; m.building = m.awaitingGo = true; },
         {"Building 12 s of 30 s", "ready in 18 s", "Minimum 15 s"}},
        {"ready for Go",
         [](DelayMetrics& m) { m.build = DelayBuild{30, 30}; m.building = m.awaitingGo = m.readyForGo = true; },
         {"Ready \u00B7 30 s recorded", "Go To Program (Ctrl+Return) when you are", "Minimum 15 s"}},
        {"catching up", [&](DelayMetrics& m) { m.returnToLive = catchUp(5, false); m.viewerDelaySeconds = 10.5; },
         {"Returning to Live at 105 %", "about 3:20 left", "Stay Delayed stops it"}},
        {"catching up at 0 %", [&](DelayMetrics& m) { m.returnToLive = catchUp(0, false); m.viewerDelaySeconds = 0.6; },
         {"Returning to Live at 100 %", "about 10.0 s left", "Stay Delayed stops it"}},
        {"finishing", [&](DelayMetrics& m) { m.returnToLive = catchUp(5, true); }, {}},
        {"after media", [](DelayMetrics& m) { m.returnToLive = ReturnToLiveState{}; },
         {"Live after the break", "when the Media on Program ends or you press Back", "Minimum 15 s"}},
        {"speeding on air", [](DelayMetrics& m) { m.playRate = 1.05; m.delayOnAir = true; },
         {"Playing at 105 % to reach 30 s", "Minimum 15 s"}},
        {"speed off air counts as the target", [](DelayMetrics& m) { m.playRate = 1.05; }, {"Target 30 s", "Minimum 15 s"}},
        {"editable and buffer",
         [](DelayMetrics& m) { m.delayAfterCutsSeconds = 27.36; m.bufferHeldSeconds = 59.9; m.delayOnAir = true; },
         {"Target 30 s", "Editable 12.4 s", "Minimum 15 s", "Buffer 0:59"}},
        {"editable never below 0", [](DelayMetrics& m) { m.delayAfterCutsSeconds = 10; },
         {"Target 30 s", "Editable 0.0 s", "Minimum 15 s"}},
        // A set delay under the minimum: the line says both, and which one Program runs at.
        {"target under the minimum",
         [](DelayMetrics& m) {
             // With 10 set under a minimum of 15, Program is kept at the minimum plus half a
             // second. Editable is then 15.5 - 15 = 0.5, and the minimum is named inside the
             // target part instead of having its own.
             m.programDelaySeconds = 10;
             m.delayAfterCutsSeconds = 15.5;
             m.delayOnAir = true;
         },
         {"Target 10 s, kept at 15.5 s by Minimum 15 s", "Editable 0.5 s"}},
        {"target at the minimum", [](DelayMetrics& m) { m.programDelaySeconds = 15; },
         {"Target 15 s, kept at 15.5 s by Minimum 15 s"}},
        {"speeding toward the minimum",
         [](DelayMetrics& m) {
             m.programDelaySeconds = 10;
             m.playRate = 1.05;
             m.delayOnAir = true;
         },
         {"Playing at 105 % to reach 15.5 s", "Target 10 s, kept at 15.5 s by Minimum 15 s"}},
        // Built under the minimum: the build counts to the minimum and its margin, and says why.
        {"building under the minimum",
         [](DelayMetrics& m) {
             m.programDelaySeconds = 10;
             // The build's goal is already 15.5, not the 10 that is set, so 3.2 s remain and show
             // as 4.
             m.build = DelayBuild{12.3, 15.5};
             m.building = m.awaitingGo = true;
         },
         {"Building 12 s of 15.5 s", "ready in 4 s", "Target 10 s, kept at 15.5 s by Minimum 15 s"}},
        {"ready under the minimum",
         [](DelayMetrics& m) {
             m.programDelaySeconds = 10;
             m.build = DelayBuild{15.5, 15.5};
             m.building = m.awaitingGo = m.readyForGo = true;
         },
         {"Ready \u00B7 15.5 s recorded", "Go To Program (Ctrl+Return) when you are",
          "Target 10 s, kept at 15.5 s by Minimum 15 s"}},
    };
    for (const Row& row : table) {
        // A new object for each row keeps one state's fields from leaking into the next.
        DelayMetrics metrics;
        row.set(metrics);
        EXPECT_EQ(metrics.parts(), row.parts) << row.what;
    }
}

}  // namespace
}  // namespace velmorant
