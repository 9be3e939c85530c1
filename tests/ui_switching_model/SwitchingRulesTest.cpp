// The switching controls' rules without widgets: length texts, what each control shows and
// allows, the T-bar's drag protocol, fade to black and the mixer button.
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/kit/model/ShortcutText.h"
#include "ui/switching/model/DeckButtonRules.h"
#include "ui/switching/model/TBarDrag.h"
#include "ui/switching/model/TransitionRules.h"

namespace velmorant {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(TransitionRules, LengthsReadAsWholeSecondsOrInTheShortestForm) {
    const std::vector<std::pair<double, std::string>> cases{
        {1, "1 s"}, {3, "3 s"}, {1.0, "1 s"}, {0.25, "0.25 s"}, {1.5, "1.5 s"}, {0.75, "0.75 s"}, {0.5, "0.5 s"}, {0, "0 s"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(TransitionRules::label(seconds), text) << seconds;
    std::vector<std::string> offered;
    for (double seconds : TransitionRules::durations()) offered.push_back(TransitionRules::label(seconds));
    EXPECT_EQ(offered, (std::vector<std::string>{"0.25 s", "0.5 s", "1 s", "1.5 s", "2 s", "3 s"}));
}

TEST(TransitionRules, TextsFollowTheKindTheLengthAndTheDelay) {
    TransitionControlsInputs in;
    in.kind = SwitcherTransitionKind::fade;
    in.fadeSeconds = 0.5;
    auto out = TransitionControlsState::derive(in);
    EXPECT_EQ(out.autoTitle, "Fade");
    EXPECT_EQ(out.autoHelp, "Fade (F): Fade: Preview dissolves into Live. Over 0.5 s.");
    EXPECT_EQ(out.autoAccessibleName, "Auto transition, Fade, 0.5 s");
    EXPECT_EQ(out.lengthLabel, "0.5 s");
    EXPECT_EQ(out.cutHelp, "Cut (C or T): what is in Preview goes to Program at once.");

    in.delayEnabled = true;
    in.kind = SwitcherTransitionKind::dip;
    in.fadeSeconds = 1;
    out = TransitionControlsState::derive(in);
    EXPECT_EQ(out.cutHelp, "Cut (C or T): what is in Preview goes Live at once and reaches viewers after the delay.");
    EXPECT_EQ(out.autoHelp, "Dip (F): Dip: Live fades to black, then Preview fades up. The sound dips too. Over 1 s.");
    EXPECT_EQ(out.tbarHelp,
              "T-bar: drag to run the Dip by hand. Let go past halfway to finish it; before halfway it goes back to Live.");
}

TEST(TransitionRules, TheMenuChecksTheSetKindAndOnlyAListedLength) {
    TransitionControlsInputs in;
    in.kind = SwitcherTransitionKind::wipe;
    in.fadeSeconds = 1.5;
    auto out = TransitionControlsState::derive(in);
    std::vector<std::string> kinds;
    for (const auto& item : out.kindItems) kinds.push_back(item.title + (item.checked ? "*" : ""));
    EXPECT_EQ(kinds, (std::vector<std::string>{"Fade", "Dip", "Wipe*", "Slide", "Zoom"}));
    std::vector<std::string> lengths;
    for (const auto& item : out.lengthItems) lengths.push_back(item.title + (item.checked ? "*" : ""));
    EXPECT_EQ(lengths, (std::vector<std::string>{"0.25 s", "0.5 s", "1 s", "1.5 s*", "2 s", "3 s"}));

    // A length restored from elsewhere: nothing checked, the label shows it as it is.
    in.fadeSeconds = 0.75;
    out = TransitionControlsState::derive(in);
    for (const auto& item : out.lengthItems) EXPECT_FALSE(item.checked) << item.title;
    EXPECT_EQ(out.lengthLabel, "0.75 s");

    EXPECT_EQ(TransitionRules::choice(0.5, 0.5), std::nullopt);
    EXPECT_EQ(TransitionRules::choice(0.75, 0.5), 0.5);
    EXPECT_EQ(TransitionRules::choice(SwitcherTransitionKind::dip, SwitcherTransitionKind::dip), std::nullopt);
}

TEST(TransitionRules, WhatIsEnabledAndShown) {
    struct Case {
        const char* name;
        bool canTake, transitioning, canSwitch, mediaCue, holding, compact, showsTBar;
        bool cut, autoOn, tbarEnabled, tbarShown;
    };
    const std::vector<Case> cases{
        {"ready", true, false, true, false, false, false, true, true, true, true, true},
        {"an Auto transition runs", true, true, true, false, false, false, true, false, false, false, true},
        {"the T-bar's own transition", true, true, true, false, true, false, true, false, false, true, true},
        {"media cued, delay off, cannot switch", true, false, false, true, false, false, true, true, true, false, true},
        {"nothing can switch or take", false, false, false, false, false, false, true, false, false, false, true},
        {"compact hides the T-bar", true, false, true, false, false, true, true, true, true, true, false},
        {"the host leaves it out", true, false, true, false, false, false, false, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransitionControlsInputs in;
        in.canTake = c.canTake;
        in.isTransitioning = c.transitioning;
        in.switcherCanSwitch = c.canSwitch;
        in.mediaCueTakesThroughSwitcher = c.mediaCue;
        in.holdingTBar = c.holding;
        in.compact = c.compact;
        in.showsTBar = c.showsTBar;
        in.showsLength = true;
        const auto out = TransitionControlsState::derive(in);
        EXPECT_EQ(out.cutEnabled, c.cut);
        EXPECT_EQ(out.autoEnabled, c.autoOn);
        EXPECT_EQ(out.tbarEnabled, c.tbarEnabled);
        EXPECT_EQ(out.tbarShown, c.tbarShown);
        EXPECT_TRUE(out.lengthShown);
    }
}

// ---- The T-bar's drag.

struct DragLog {
    bool accepts = true;
    std::vector<std::string> calls;
    TBarDrag drag{TBarDrag::Actions{
        [this] {
            calls.push_back(std::string("begin=") + (accepts ? "true" : "false"));
            return accepts;
        },
        [this](double p) { calls.push_back("set(" + std::to_string(p).substr(0, 4) + ")"); },
        [this] { calls.push_back("release"); },
    }};
};

TEST(TBarDrag, AnAcceptedDragDrivesTheSwitcherAndReleasesFromTheLastPosition) {
    DragLog log;
    log.drag.pointerDown();
    EXPECT_TRUE(log.drag.holding());
    for (double p : {0.2, 0.45, -0.3, 0.7, nan, 1.4}) log.drag.pointerMoved(p);
    EXPECT_EQ(log.drag.position(), 1.0);
    log.drag.pointerMoved(0.7);
    log.drag.pointerUp();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"begin=true", "set(0.20)", "set(0.45)", "set(0.00)", "set(0.70)",
                                                   "set(1.00)", "set(0.70)", "set(0.70)", "release"}));
    EXPECT_EQ(log.drag.position(), 0);
    EXPECT_FALSE(log.drag.holding());
    EXPECT_FALSE(log.drag.dragging());
}

TEST(TBarDrag, ARefusedStartDrivesNothingAndTheKnobComesHome) {
    DragLog log;
    log.accepts = false;
    log.drag.pointerDown();
    EXPECT_EQ(log.drag.position(), 0);
    // The knob follows the pointer without effect.
    log.drag.pointerMoved(0.6);
    EXPECT_EQ(log.drag.position(), 0.6);
    log.drag.pointerUp();
    EXPECT_EQ(log.drag.position(), 0);
    EXPECT_EQ(log.calls, std::vector<std::string>{"begin=false"});
}

TEST(TBarDrag, ChangesThatAreNoDragMoveNothingAndTheKnobGoesHome) {
    DragLog log;
    for (double p : {0.6, -1.0, 2.0, nan, 1.0}) {
        log.drag.assistiveChange(p);
        EXPECT_EQ(log.drag.position(), 0) << p;
    }
    // Without a press the pointer's moves and a release do nothing either.
    log.drag.pointerMoved(0.5);
    log.drag.pointerUp();
    EXPECT_TRUE(log.calls.empty());
    // During a drag an assistive change leaves the pointer in charge.
    log.drag.pointerDown();
    log.drag.pointerMoved(0.3);
    log.drag.assistiveChange(0.9);
    EXPECT_EQ(log.drag.position(), 0.3);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"begin=true", "set(0.30)"}));
}

TEST(TBarDrag, AControlThatGoesAwayMidDragReleasesWhatItHolds) {
    DragLog log;
    log.drag.pointerDown();
    log.drag.pointerMoved(0.4);
    log.drag.abandon();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"begin=true", "set(0.40)", "set(0.40)", "release"}));
    EXPECT_FALSE(log.drag.holding());
    EXPECT_EQ(log.drag.position(), 0);
    // Nothing held: nothing sent. A second abandon sends nothing more.
    log.drag.abandon();
    log.accepts = false;
    log.drag.pointerDown();
    log.drag.abandon();
    EXPECT_EQ(log.calls.size(), 5u);
    // A second press without a release first lets go of the first drag.
    log.accepts = true;
    log.drag.pointerDown();
    log.drag.pointerMoved(0.8);
    log.drag.pointerDown();
    EXPECT_EQ(std::vector<std::string>(log.calls.begin() + 5, log.calls.end()),
              (std::vector<std::string>{"begin=true", "set(0.80)", "set(0.80)", "release", "begin=true"}));
}

TEST(TBarDrag, AccessibilityValueIsWholePercentCutTowardZero) {
    const std::vector<std::pair<double, std::string>> cases{
        {0.375, "37 percent"}, {0, "0 percent"}, {1, "100 percent"}, {0.999, "99 percent"}, {nan, "0 percent"},
        {-0.2, "0 percent"},   {1.5, "100 percent"},
    };
    for (const auto& [position, text] : cases) EXPECT_EQ(TBarDrag::accessibilityValue(position), text) << position;
}

// ---- Fade to black and the mixer button.

Date secondsAfterReference(double seconds) {
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(978307200 + seconds)));
}

TEST(FadeToBlackRules, TextsFollowWhetherProgramIsBlack) {
    const std::string keys = shortcutText("Ctrl+Shift+B");
    auto shown = FadeToBlackState::derive(false, 1, false);
    EXPECT_FALSE(shown.lit);
    EXPECT_FALSE(shown.blinks);
    EXPECT_EQ(shown.help, "Fade to Black (" + keys +
                              "): Program's picture and sound fade out on every output over 1 s. Press again to come back.");
    EXPECT_EQ(shown.accessibleName, "Fade to black");
    EXPECT_EQ(shown.accessibleValue, "");

    shown = FadeToBlackState::derive(true, 0.5, false);
    EXPECT_TRUE(shown.lit);
    EXPECT_TRUE(shown.blinks);
    EXPECT_EQ(shown.help, "Fade Up from Black (" + keys + "): Program comes back over 0.5 s.");
    EXPECT_EQ(shown.accessibleName, "Fade up from black");
    EXPECT_EQ(shown.accessibleValue, "Program is black");

    shown = FadeToBlackState::derive(true, 0.5, true);
    EXPECT_TRUE(shown.lit);
    EXPECT_FALSE(shown.blinks);
}

TEST(FadeToBlackRules, TheBlinkDimsEveryOtherHalfSecond) {
    const std::vector<std::pair<double, double>> cases{
        {0.2, 1.0}, {0.7, 0.45}, {1.0, 1.0}, {1.5, 0.45}, {100.25, 1.0}, {100.75, 0.45},
    };
    for (const auto& [seconds, opacity] : cases)
        EXPECT_EQ(FadeToBlackState::blinkOpacity(secondsAfterReference(seconds)), opacity) << seconds;
}

TEST(MixerButtonRules, PressingMovesThePlacementAndTheLookFollowsIt) {
    struct Case {
        std::string stored;
        std::string label;
        bool accent;
        std::optional<std::string> stores;
        bool opens;
    };
    const std::vector<Case> cases{
        {"hidden", "Show Audio Mixer", false, "docked", false},
        {"docked", "Hide Audio Mixer", true, "hidden", false},
        {"window", "Hide Audio Mixer", true, std::nullopt, true},
        {"bogus", "Hide Audio Mixer", true, "docked", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const auto shown = MixerButtonState::derive(c.stored);
        EXPECT_EQ(shown.label, c.label);
        EXPECT_EQ(shown.accent, c.accent);
        const auto press = MixerButtonState::press(c.stored);
        EXPECT_EQ(press.store, c.stores);
        EXPECT_EQ(press.opensWindow, c.opens);
    }
    const std::string keys = shortcutText("Ctrl+Alt+A");
    EXPECT_EQ(MixerButtonState::derive("hidden").help,
              "Audio Mixer (" + keys + "): a strip per input with its fader, Solo, mute and meter, beside the timeline.");
    EXPECT_EQ(MixerButtonState::derive("docked").help, "Hide the Audio Mixer (" + keys + ").");
    EXPECT_EQ(MixerButtonState::derive("docked").accessibleName, "Hide the Audio Mixer");
    EXPECT_EQ(MixerButtonState::derive("hidden").accessibleName, "Show the Audio Mixer");
}

}  // namespace
}  // namespace velmorant
