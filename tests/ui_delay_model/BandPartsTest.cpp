// The delay band's rules: what its centre is about, the time the Program clock shows, the delay
// figure by kind, and the band's texts, roles and elements.
#include "ui/delay/model/BandParts.h"

#include <gtest/gtest.h>

#include "format/UIFormat.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant {
namespace {

using Kind = BandCentre::Kind;

// Checks the functions that turn plain input structs into the band's centre, clock date, delay
// figure and texts; no widget or model is built. BandCentre picks a kind, which DelayFigure takes
// as an argument and BandTexts derives for itself. Most tests fill one struct and change it step
// by step, so later expectations rest on fields set earlier and the steps cannot be reordered
// freely. Missing values, NaN and unusable frame rates are fed in on purpose, to fix what is shown
// for them.
TEST(BandCentre, FiveRules) {
    struct Case {
        bool stateOff, building, enabled, sidebarReplay;
        BandCentre expected;
    };
    // Once the state is not off, the sidebar is ignored and building decides between building and
    // running. While it is off, building comes first, then the replay sidebar, then configured if
    // the delay is enabled, and replay if it is not. The flag beside the kind is true exactly
    // where stateOff is false.
    for (const Case& c : {Case{false, true, true, false, {Kind::building, true}},
                          Case{false, false, true, true, {Kind::running, true}},
                          Case{true, true, true, false, {Kind::building, false}},
                          Case{true, false, true, false, {Kind::configured, false}},
                          Case{true, false, false, false, {Kind::replay, false}},
                          Case{true, false, true, true, {Kind::replay, false}}}) {
        EXPECT_EQ(BandCentre::of(c.stateOff, c.building, c.enabled, c.sidebarReplay), c.expected)
            << c.stateOff << c.building << c.enabled << c.sidebarReplay;
    }
}

TEST(BandClock, ProgramClockDate) {
    // The three dates differ, so a result shows which source it was read from.
    const Date program = Date{} + std::chrono::seconds(100), live = Date{} + std::chrono::seconds(200),
               replay = Date{} + std::chrono::seconds(300);
    BandClock::ProgramInputs in;
    in.programDate = program;
    in.liveDate = live;
    in.replayDate = replay;
    in.enabled = true;
    in.stateOff = false;
    EXPECT_EQ(BandClock::programClockDate(in, true), program);
    in.source = ProgramSource::live;
    EXPECT_EQ(BandClock::programClockDate(in, false), live);
    in.source = ProgramSource::replay;
    EXPECT_EQ(BandClock::programClockDate(in, false), replay);
    // Media has no recording date to show, so the clock gets none and its text becomes a dash.
    in.source = ProgramSource::media;
    EXPECT_EQ(BandClock::programClockDate(in, false), std::nullopt);
    EXPECT_EQ(BandClock::text(std::nullopt), "\u2014");
    // With the delay enabled but its state off, nothing delayed is playing yet, so there is no
    // time to show even though a Program date is set.
    in.source = ProgramSource::editedDelay;
    in.stateOff = true;
    EXPECT_EQ(BandClock::programClockDate(in, false), std::nullopt) << "the delay on but not started";
    in.enabled = false;
    EXPECT_EQ(BandClock::programClockDate(in, false), program);
    // Disabled, the clock may fall back to the live date. The date stays missing for the last
    // check, where the delay is on and the same fallback would show a time Program is not at.
    in.programDate.reset();
    EXPECT_EQ(BandClock::programClockDate(in, false), live);
    in.enabled = true;
    in.stateOff = false;
    EXPECT_EQ(BandClock::programClockDate(in, true), std::nullopt) << "delay on, no Program date yet";
}

TEST(DelayFigure, ByKind) {
    DelayFigure::Inputs in;
    in.engineRate = FrameRate{1, 25};
    in.footageRate = FrameRate{1, 25};
    // 750 frames of 1/25 s are 30.0 s.
    in.delayFrames = 750;
    in.safety = SafetyLevel::safe;
    DelayFigure f = DelayFigure::figure(in, Kind::running);
    EXPECT_EQ(f.text, "30.0 s");
    EXPECT_EQ(f.spoken, "Delay 30.0 seconds");
    EXPECT_EQ(f.reserve, std::nullopt);
    // The length after cuts wins over the frame count, which alone would still give 30.0 s.
    in.afterCutsSeconds = 120;
    f = DelayFigure::figure(in, Kind::running);
    EXPECT_EQ(f.text, "2:00");
    EXPECT_EQ(f.spoken, "Delay " + UIFormat::spokenDuration(120));

    struct Role {
        SafetyLevel level;
        std::optional<Theme::Role> role;
        bool secondary;
    };
    // The safety level decides the colour. Off has no role and is shown as secondary instead. The
    // last row leaves safety at off for the rest of the test.
    for (const Role& r : {Role{SafetyLevel::safe, Theme::Role::program, false},
                          Role{SafetyLevel::warning, Theme::Role::caution, false},
                          Role{SafetyLevel::critical, Theme::Role::onAir, false}, Role{SafetyLevel::off, std::nullopt, true}}) {
        in.safety = r.level;
        f = DelayFigure::figure(in, Kind::running);
        EXPECT_EQ(f.role, r.role);
        EXPECT_EQ(f.secondary, r.secondary);
    }

    in.target = 30;
    // 12.5 s is cut down to 12, so the count does not run ahead of what is built. The reserve
    // keeps room for two digits while the count still has one.
    in.build = DelayBuild{12.5, 30};
    f = DelayFigure::figure(in, Kind::building);
    EXPECT_EQ(f.text, "12 s of 30 s");
    EXPECT_EQ(f.reserve, "00 s of 30 s");
    EXPECT_EQ(f.spoken, "Delay building, " + UIFormat::spokenDuration(12) + " of " + UIFormat::spokenDuration(30));
    // Without build progress the count starts at 0 and the total comes from the target.
    in.build.reset();
    EXPECT_EQ(DelayFigure::figure(in, Kind::building).text, "0 s of 30 s");
    // Not a number or negative: nothing built, never past the target.
    for (double built : {std::nan(""), -4.0}) {
        in.build = DelayBuild{built, 30};
        EXPECT_EQ(DelayFigure::figure(in, Kind::building).text, "0 s of 30 s");
    }
    // More than the target is capped: 45 of 30 reads as 30.
    in.build = DelayBuild{45, 30};
    EXPECT_EQ(DelayFigure::figure(in, Kind::building).text, "30 s of 30 s");
    // A delay set under Minimum Delay counts to what it builds: the minimum and its margin.
    in.target = 10;
    // The total is the build's own 15.5, not the 10 in target.
    in.build = DelayBuild{12.5, 15.5};
    EXPECT_EQ(DelayFigure::figure(in, Kind::building).text, "12 s of 15.5 s");
    in.target = 30;

    // NaN counts as zero length; it does not fall back to the 750 frames.
    in.afterCutsSeconds = std::nan("");
    EXPECT_EQ(DelayFigure::figure(in, Kind::running).text, UIFormat::duration(0));

    // 50 frames at 25 fps are 2.0 s. The NaN left in afterCutsSeconds has no effect on this kind.
    in.replayDelayFrames = 50;
    f = DelayFigure::figure(in, Kind::replay);
    EXPECT_EQ(f.text, "2.0 s");
    EXPECT_EQ(f.spoken, "Vazaro delay 2.0 seconds");
    // Safety is still off here, which made the running figure secondary; the replay figure ignores
    // it.
    EXPECT_FALSE(f.secondary);
    EXPECT_EQ(f.role, std::nullopt);

    // A configured delay shows the target alone and is secondary, because nothing is running yet.
    in.target = 45;
    f = DelayFigure::figure(in, Kind::configured);
    EXPECT_EQ(f.text, "45 s");
    EXPECT_TRUE(f.secondary);
    EXPECT_EQ(f.spoken, "Delay 45.0 seconds, starts when recording starts");
}

TEST(DelayFigure, ARateWithAZeroFieldHasNoReplayFigure) {
    for (FrameRate rate : {FrameRate{}, FrameRate{}}) {
        DelayFigure::Inputs in;
        rate.duration = 0;
        in.footageRate = rate;
        in.engineRate = rate;
        // Both frame counts are set, so a dash can come from the rate alone and not from a missing
        // count.
        in.replayDelayFrames = 50;
        in.delayFrames = 50;
        // A frame with zero duration has no length, so 50 of them give no time to show, and a dash
        // is more honest than 0 s.
        EXPECT_EQ(DelayFigure::figure(in, Kind::replay).text, "\u2014");
        // The running figure counts such a rate as 1 frame per second.
        EXPECT_EQ(DelayFigure::figure(in, Kind::running).text, UIFormat::duration(50));
        EXPECT_EQ(BandTexts::replayDetailLine(50, rate), std::nullopt);
    }
    FrameRate negative;
    // A negative timescale is turned down too, so testing the rate for zero alone would not be
    // enough.
    negative.timescale = -25;
    EXPECT_EQ(BandTexts::replayDetailLine(50, negative), std::nullopt);
}

TEST(DelayFigure, TheBuildingFigureIsAsWideAsItsWidestText) {
    DelayFigure::Inputs in;
    in.target = 90;
    // Half a second before the minute, 59.5 still reads 59 s and is not rounded up to 1:00.
    in.build = DelayBuild{59.5, 90};
    const DelayFigure f = DelayFigure::figure(in, Kind::building);
    EXPECT_EQ(f.text, "59 s of 1:30");
    // With a target past a minute the count will change to the minutes form, so the reserve
    // already uses it.
    EXPECT_EQ(f.reserve, "0:00 of 1:30");
    const std::vector<std::string> widths = f.widthTexts();
    // Both forms must be measured, since the font decides whether "00 s" or "0:00" is wider;
    // reserving one could let the band shift at the minute.
    EXPECT_NE(std::find(widths.begin(), widths.end(), "00 s of 1:30"), widths.end());
    EXPECT_NE(std::find(widths.begin(), widths.end(), "0:00 of 1:30"), widths.end());
}

// The starting point for the tests below: a recording with the delay on air, safe, at 25 fps. It
// is returned by value, so a test can change its copy freely. The delay, the minimum and the
// Program source keep their defaults, and the expected texts with 30 s and 15 s depend on those.
BandTexts::Inputs running() {
    BandTexts::Inputs in;
    in.hasRecording = true;
    in.enabled = true;
    in.state = ProgramDelayState::onAir();
    in.safety = SafetyLevel::safe;
    in.popoverProgramMode = true;
    in.footageRate = FrameRate{1, 25};
    return in;
}

TEST(BandTexts, IdleAndOpenedRecording) {
    BandTexts::Inputs in;
    BandTexts t = BandTexts::derive(in);
    EXPECT_TRUE(t.idle);
    EXPECT_FALSE(t.showsPlayhead);
    EXPECT_EQ(t.inputLabel, "Input");
    EXPECT_EQ(t.inputHelp, "Input. What the camera sends now.");
    // An opened recording alone ends the idle state, and the right-hand label changes from the
    // input to the end of the file.
    in.archiveOpen = true;
    t = BandTexts::derive(in);
    EXPECT_FALSE(t.idle);
    EXPECT_TRUE(t.showsPlayhead);
    EXPECT_EQ(t.inputLabel, "End");
    EXPECT_EQ(t.inputHelp, "End. The last frame of the opened recording.");
    EXPECT_EQ(t.playheadRole, Theme::Role::caution);
    // The recording is still open, so it is the replay sidebar that takes the playhead's colour
    // away.
    in.sidebarReplay = true;
    EXPECT_EQ(BandTexts::derive(in).playheadRole, std::nullopt);
    in.compact = true;
    EXPECT_FALSE(BandTexts::derive(in).showsPlayhead);
}

TEST(BandTexts, ProgramRole) {
    BandTexts::Inputs in = running();
    EXPECT_EQ(BandTexts::programRoleOf(in), std::nullopt);
    // A critical level colours Program once it is on air; before that no viewer is affected.
    in.safety = SafetyLevel::critical;
    EXPECT_EQ(BandTexts::programRoleOf(in), std::nullopt) << "critical but off air";
    in.programIsOnAir = true;
    EXPECT_EQ(BandTexts::programRoleOf(in), Theme::Role::onAir);
    // The level is still critical and Program still on air, so caution here shows that the hold
    // reason outranks both.
    in.state = ProgramDelayState::hold(HoldReason::operatorPause);
    EXPECT_EQ(BandTexts::programRoleOf(in), Theme::Role::caution);
    in.state = ProgramDelayState::hold(HoldReason::safety);
    EXPECT_EQ(BandTexts::programRoleOf(in), Theme::Role::caution);
    in.state = ProgramDelayState::hold(HoldReason::emergency);
    EXPECT_EQ(BandTexts::programRoleOf(in), Theme::Role::onAir);
    // Waiting for frames is part of starting up, so it gets no colour even with the critical level
    // still set.
    in.state = ProgramDelayState::hold(HoldReason::waitingForFrames);
    EXPECT_EQ(BandTexts::programRoleOf(in), std::nullopt);
    in.emergencyActive = true;
    in.state = ProgramDelayState::off();
    EXPECT_EQ(BandTexts::programRoleOf(in), Theme::Role::onAir) << "an emergency whatever the state";
}

TEST(BandTexts, DetailRow) {
    BandTexts::Inputs in = running();
    // The state is still on air; the emergency replaces the metrics with the two ways out of it.
    in.emergencyActive = true;
    BandTexts t = BandTexts::derive(in);
    EXPECT_EQ(t.detailText, "Emergency Cut \u00B7 Back to Delay (" + shortcutText("Ctrl+L") + ") or Clear Emergency (" +
                                shortcutText("Ctrl+Shift+X") + ")");
    EXPECT_FALSE(t.showsMetrics);
    in.emergencyActive = false;
    in.state = ProgramDelayState::hold(HoldReason::safety);
    EXPECT_EQ(BandTexts::derive(in).detailText, "Holding until the delay is back above 15 s");
    in.state = ProgramDelayState::onAir();
    t = BandTexts::derive(in);
    EXPECT_EQ(t.detailText, std::nullopt);
    // With no sentence to show, the row is given to the metrics.
    EXPECT_TRUE(t.showsMetrics);

    in.state = ProgramDelayState::off();
    EXPECT_EQ(BandTexts::derive(in).detailText, "Starts when recording starts \u00B7 Minimum 15 s");
    // Disabling the delay with the state off moves the centre to replay, and the row then explains
    // how the replay delay is worked out: 50 × 1/25 = 2.0000 s.
    in.enabled = false;
    in.replayDelayFrames = 50;
    t = BandTexts::derive(in);
    EXPECT_EQ(t.centre.kind, Kind::replay);
    EXPECT_EQ(t.figureLabel, "Vazaro delay");
    EXPECT_EQ(t.detailText, "50 frames at 25 fps = 2.0000 s");
    in.replayDelayFrames = 150;
    // 30000 / 1001 is 29.97 fps, and 150 × 1001 / 30000 = 5.005 s. The four decimals keep the
    // difference from a plain 30 fps visible.
    in.footageRate = FrameRate{1001, 30000};
    EXPECT_EQ(BandTexts::derive(in).detailText, "150 frames at 29.97 fps = 5.0050 s");
    // The replay frames are still set, so it is operator mode that hides the row and its text.
    in.operatorMode = true;
    t = BandTexts::derive(in);
    EXPECT_FALSE(t.showsDetail);
    EXPECT_EQ(t.detailText, std::nullopt);
}

TEST(BandTexts, StateElementAndTheWayOut) {
    BandTexts::Inputs in = running();
    in.state = ProgramDelayState::hold(HoldReason::waitingForFrames);
    in.building = true;
    BandTexts t = BandTexts::derive(in);
    EXPECT_EQ(t.stateElement, BandTexts::StateElement::building);
    EXPECT_EQ(t.buildingHelp, "Building: the delay is still recording. Program starts when it is full.");
    EXPECT_EQ(t.leave, BandTexts::Leave::none) << "no Return to Live while building";
    // Waiting for the operator's go changes how the help ends, not the element shown.
    in.awaitingGo = true;
    t = BandTexts::derive(in);
    EXPECT_EQ(t.buildingHelp, "Building: the delay is still recording. Go To Program is offered when it is full.");
    // building is still true, so being ready must outrank it for the button to appear.
    in.readyForGo = true;
    t = BandTexts::derive(in);
    EXPECT_EQ(t.stateElement, BandTexts::StateElement::goToProgram);
    EXPECT_EQ(t.goHelp, "Go To Program (" + shortcutText("Ctrl+Return") + "). Program plays from " + UIFormat::delay(30) +
                            " behind Live; recording carries on, and you can cut anything Program has not reached.");
    // Set under Minimum Delay, Program goes on air at the minimum and its margin.
    in.programDelaySeconds = 10;
    in.minimumSafetySeconds = 15;
    EXPECT_EQ(BandTexts::derive(in).goHelp, "Go To Program (" + shortcutText("Ctrl+Return") +
                                                "). Program plays from 15.5 s behind Live; recording carries on, and "
                                                "you can cut anything Program has not reached.");

    in = running();
    // Starting afresh drops the building and go flags as well as the short delay, leaving a plain
    // on-air state.
    t = BandTexts::derive(in);
    EXPECT_EQ(t.stateElement, BandTexts::StateElement::safetyBadge);
    EXPECT_EQ(t.figureValue, "Safe");
    EXPECT_EQ(t.leave, BandTexts::Leave::returnToLive);
    EXPECT_EQ(t.leaveHelp, "Return to Live\u2026 (" + shortcutText("Ctrl+Alt+L") +
                               "). Back to the input without a jump: catch up, after a break, or now.");
    // With the input already on Program there is nothing to return from.
    in.program = ProgramSource::live;
    EXPECT_EQ(BandTexts::derive(in).leave, BandTexts::Leave::none);
    // Program is still on the input, yet a running return must offer its stop, so it is checked
    // before the source.
    in.returnRunning = true;
    t = BandTexts::derive(in);
    EXPECT_EQ(t.leave, BandTexts::Leave::stayDelayed);
    EXPECT_EQ(t.leaveHelp, "Stay Delayed (" + shortcutText("Ctrl+Alt+L") +
                               "). Stops the return; Program stays as far behind Live as it is now.");
    // The popover's mode decides which delay a click on the figure sets, so both help texts follow
    // it even while the Program delay is on air.
    in.popoverProgramMode = false;
    t = BandTexts::derive(in);
    EXPECT_EQ(t.figureHelp, "Vazaro delay. Click to set the Vazaro Delay.");
    EXPECT_EQ(t.setDelayHelp, "Set Vazaro Delay");
}

}  // namespace
}  // namespace velmorant
