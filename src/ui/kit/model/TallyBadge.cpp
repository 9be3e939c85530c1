/*
 * Works out what the on-air badge shows from its kind, the time and the accessibility settings.
 * `derive` splits early: waiting and no-output become a plain label, the other kinds a coloured
 * capsule, and a hold with a start time also gets a running timer.
 */
#include "ui/kit/model/TallyBadge.h"

#include <chrono>

#include "format/UIFormat.h"

namespace velmorant {

const char* TallyBadge::symbol(Kind kind) {
    switch (kind) {
        case Kind::onAir: return "dot.radiowaves.left.and.right";
        case Kind::noOutput: return "antenna.radiowaves.left.and.right.slash";
        case Kind::hold: return "pause.circle.fill";
        case Kind::safetyHold: return "exclamationmark.shield.fill";
        case Kind::waiting: return "hourglass";
        case Kind::emergency: return "exclamationmark.octagon.fill";
    }
    return "";
}

int64_t TallyBadge::heldSeconds(Date since, Date now) {
    // The cast drops fractions toward zero: 1.9 s counts as 1. A start later than `now` gives 0,
    // not a negative time.
    const auto held = std::chrono::duration_cast<std::chrono::seconds>(now - since).count();
    return held > 0 ? held : 0;
}

TallyBadge::ViewState TallyBadge::derive(const TallyBadge& badge, Date now,
                                         const AccessibilitySettings::Values& accessibility, ColorScheme scheme) {
    ViewState state;
    state.capsule = badge.kind != Kind::waiting && badge.kind != Kind::noOutput;
    state.symbol = symbol(badge.kind);
    state.text = badge.title;
    state.toolTip = badge.help.value_or(defaultHelp(badge.kind));
    state.accessibleName = badge.spokenTitle.value_or(badge.title);
    // The plain label leaves here, so height, ring, pulse and timer keep their defaults.
    if (!state.capsule) {
        state.foreground = accessibility.increaseContrast ? Theme::primary(scheme) : Theme::secondary(scheme);
        return state;
    }
    state.height = badge.compact ? 18 : 22;
    const bool held = badge.kind == Kind::hold || badge.kind == Kind::safetyHold;
    state.fill = held ? Theme::caution() : Theme::onAirRed();
    state.foreground = held ? QColor(Qt::black) : QColor(Qt::white);
    state.ring = badge.kind == Kind::emergency;
    state.pulses = badge.kind == Kind::onAir && !accessibility.reduceMotion;
    // A safety hold shares the caution fill but gets no timer, even with `holdSince` set.
    // `timerRuns` is true from second 0.
    if (badge.kind == Kind::hold && badge.holdSince) {
        const int64_t seconds = heldSeconds(*badge.holdSince, now);
        state.timerRuns = true;
        state.text = badge.title + " \u00B7 " + UIFormat::clock(seconds);
        state.accessibleValue = "Held for " + UIFormat::spokenDuration(double(seconds));
    }
    return state;
}

}  // namespace velmorant
