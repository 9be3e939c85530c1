/*
 * Works out what the band shows as plain values: its centre, clock text, delay figure, labels,
 * help texts and visibility flags. BandCentre::of() first ranks the state flags into one kind, and
 * the figure and the texts then branch on that kind, so they fit together as long as both are
 * given the same one. No state is kept between calls. Durations from outside pass through
 * seconds() before they are formatted, so a negative or non-finite value reads as 0.
 */
#include "ui/delay/model/BandParts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Clocks.h"
#include "app/DelaySwitchRules.h"
#include "app/ProgramState.h"
#include "capture/TimeFormatter.h"
#include "delay/SafetyBuffer.h"
#include "format/NumberText.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/ReplayHeading.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant {

namespace {

/// A count of seconds, with anything that is not a number or below zero as 0.
double seconds(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

// Under a minute the spoken text has one decimal, as in "Delay 12.5 seconds"; from 60 seconds on
// it is a spoken duration. The value is expected to have been through seconds() already.
std::string tenths(const char* prefix, double s) {
    if (s < 60) return prefix + UIFormat::fixed(s, 1) + " seconds";
    return prefix + UIFormat::spokenDuration(s);
}

/// The replay delay in seconds; none for a rate with a field that is not positive.
std::optional<double> replaySeconds(int64_t frames, const FrameRate& rate) {
    // A frame lasts duration / timescale seconds: 300 frames at duration 1001 and timescale 30000
    // make 300 * 1001 / 30000 = 10.01 s. The check also rules out a division by zero, and working
    // in double keeps the product from overflowing an integer.
    if (rate.duration < 1 || rate.timescale < 1) return std::nullopt;
    return double(frames) * double(rate.duration) / double(rate.timescale);
}

}  // namespace

// ---- BandCentre

BandCentre BandCentre::of(bool stateOff, bool building, bool enabled, bool sidebarReplay) {
    // The order settles the overlaps. A state that is on but still building counts as building,
    // not running, and an enabled delay that is neither on nor building counts as configured
    // unless the sidebar shows the replay. The second value is true exactly when the state is not
    // off.
    if (!stateOff && building) return {Kind::building, true};
    if (!stateOff) return {Kind::running, true};
    if (building) return {Kind::building, false};
    if (enabled && !sidebarReplay) return {Kind::configured, false};
    return {Kind::replay, false};
}

// ---- BandClock

namespace BandClock {

// With the delay on, the programme date is used whatever the source is. Otherwise the source picks
// the clock, and media has none.
std::optional<Date> programClockDate(const ProgramInputs& in, bool delayOn) {
    if (delayOn) return in.programDate;
    switch (in.source) {
        case ProgramSource::live: return in.liveDate;
        case ProgramSource::replay: return in.replayDate;
        case ProgramSource::media: return std::nullopt;
        case ProgramSource::editedDelay:
            // An enabled delay that is still off has nothing playing, so it has no time to show.
            // In the other cases a missing programme date falls back to the live date.
            if (in.enabled && in.stateOff) return std::nullopt;
            return in.programDate ? in.programDate : in.liveDate;
    }
    return std::nullopt;
}

// Gathers the inputs and leaves the decision to the overload above. delayOn comes from the caller
// and is not worked out from stateOff.
std::optional<Date> programClockDate(const ProgramState& program, const AppSettings& settings, const Clocks& clocks,
                                     bool delayOn) {
    ProgramInputs in;
    in.source = program.program().source;
    in.enabled = settings.programDelayEnabled();
    in.stateOff = program.programDelay().state == ProgramDelayState::off();
    in.programDate = clocks.programDate();
    in.liveDate = clocks.liveDate();
    in.replayDate = clocks.replayDate();
    return programClockDate(in, delayOn);
}

std::string text(const std::optional<Date>& date) { return date ? TimeFormatter::clockWithTenths(*date) : dash; }

}  // namespace BandClock

// ---- DelayFigure

DelayFigure DelayFigure::figure(const Inputs& in, BandCentre::Kind kind) {
    DelayFigure f;
    switch (kind) {
        case BandCentre::Kind::running: {
            double s;
            // A duration after cuts, when there is one, takes the place of the frame count, and
            // the engine rate is then not needed.
            if (in.afterCutsSeconds) {
                s = seconds(*in.afterCutsSeconds);
            } else {
                const FrameRate& r = in.engineRate;
                // A rate with a field below 1 counts as 1 frame per second, so the division stays
                // defined: 250 frames at 25 fps give 10 s.
                double fps = r.duration >= 1 && r.timescale >= 1 ? r.fps() : 1;
                // Written as a negation so that a NaN rate, for which each comparison is false,
                // becomes 1 as well.
                if (!(fps >= 1)) fps = 1;
                s = seconds(double(in.delayFrames) / fps);
            }
            f.text = UIFormat::duration(s);
            switch (in.safety) {
                case SafetyLevel::safe: f.role = Theme::Role::program; break;
                case SafetyLevel::warning: f.role = Theme::Role::caution; break;
                case SafetyLevel::critical: f.role = Theme::Role::onAir; break;
                case SafetyLevel::off: f.secondary = true; break;
            }
            f.spoken = tenths("Delay ", s);
            break;
        }
        case BandCentre::Kind::building: {
            // The build's own target: a set delay under Minimum Delay builds to the minimum and
            // its margin.
            const double target = seconds(in.build ? in.build->target : in.target);
            // Capped at the target and rounded down, so the full figure does not appear early:
            // with 29.9 s built of 30 the count is 29, and 31 s built still counts as 30. Without
            // a build it is 0.
            const double built = std::floor(std::min(target, seconds(in.build ? in.build->built : 0)));
            const std::string targetText = UIFormat::delay(target);
            f.text = UIFormat::delay(built) + " of " + targetText;
            std::string zeros = targetText;
            // Replaces the digits of the target text by zeros to get a sample whose width does not
            // change while the count runs. A target text of "30 s" gives the reserve "00 s of 30
            // s".
            std::replace_if(zeros.begin(), zeros.end(), [](char c) { return c >= '0' && c <= '9'; }, '0');
            f.reserve = zeros + " of " + targetText;
            f.spoken = "Delay building, " + UIFormat::spokenDuration(built) + " of " + UIFormat::spokenDuration(target);
            break;
        }
        case BandCentre::Kind::configured: {
            // No build is running yet, so the figure is the set delay itself, in the secondary
            // colour.
            const double target = seconds(in.target);
            f.text = UIFormat::delay(target);
            f.secondary = true;
            f.spoken = tenths("Delay ", target) + ", starts when recording starts";
            break;
        }
        case BandCentre::Kind::replay: {
            // A footage rate with a zero or negative field has no figure.
            if (const auto s = replaySeconds(in.replayDelayFrames, in.footageRate)) {
                f.text = UIFormat::duration(seconds(*s));
                f.spoken = tenths("Vazaro delay ", seconds(*s));
            } else {
                f.text = BandClock::dash;
                f.spoken = "Vazaro delay unknown";
            }
            break;
        }
    }
    return f;
}

// Empty unless the figure is a building one, since no other kind sets reserve. The second sample
// covers a count still written in seconds while the target text has another form, such as minutes.
std::vector<std::string> DelayFigure::widthTexts() const {
    std::vector<std::string> texts;
    if (reserve) {
        texts.push_back(*reserve);
        const size_t of = reserve->find(" of ");
        if (of != std::string::npos) texts.push_back("00 s" + reserve->substr(of));
    }
    return texts;
}

// ---- BandTexts

std::optional<Theme::Role> BandTexts::programRoleOf(const Inputs& in) {
    // The first match wins, so an active emergency outranks an operator's hold. Critical safety
    // counts only while the state is on air and Program really is on air; with no match there is
    // no role.
    if (in.emergencyActive) return Theme::Role::onAir;
    if (in.state == ProgramDelayState::hold(HoldReason::operatorPause) ||
        in.state == ProgramDelayState::hold(HoldReason::safety))
        return Theme::Role::caution;
    if (in.state == ProgramDelayState::hold(HoldReason::emergency)) return Theme::Role::onAir;
    if (in.state == ProgramDelayState::onAir() && in.safety == SafetyLevel::critical && in.programIsOnAir)
        return Theme::Role::onAir;
    return std::nullopt;
}

std::optional<std::string> BandTexts::specialLine(const Inputs& in, BandCentre::Kind kind) {
    if (kind != BandCentre::Kind::running && kind != BandCentre::Kind::building) return std::nullopt;
    // Tested before the safety hold, so while an emergency is active its way out is what the
    // operator reads.
    if (in.emergencyActive || in.state == ProgramDelayState::hold(HoldReason::emergency))
        return "Emergency Cut \u00B7 Back to Delay (" + shortcutText("Ctrl+L") + ") or Clear Emergency (" +
               shortcutText("Ctrl+Shift+X") + ")";
    if (in.state == ProgramDelayState::hold(HoldReason::safety))
        return "Holding until the delay is back above " + UIFormat::delay(seconds(in.minimumSafetySeconds));
    return std::nullopt;
}

std::optional<std::string> BandTexts::replayDetailLine(int64_t frames, const FrameRate& rate) {
    const auto s = replaySeconds(frames, rate);
    // The seconds serve just as a check of the rate here: a rate without a valid duration gives no
    // line instead of a heading built on it.
    if (!s) return std::nullopt;
    return replayHeading(frames, rate).frames;
}

BandTexts BandTexts::derive(const Inputs& in) {
    BandTexts t;
    using Kind = BandCentre::Kind;
    // Comes first, because the labels, the state element, the way to leave and the detail line
    // below all depend on its kind.
    t.centre = BandCentre::of(in.state == ProgramDelayState::off(), in.building, in.enabled, in.sidebarReplay);
    // An opened archive counts as content just like a recording, so either of them ends the idle
    // state and lets the playhead show, provided the deck is not parked and the band is not
    // compact.
    t.idle = !in.hasRecording && !in.archiveOpen;
    t.showsPlayhead = !t.idle && !in.deckIsParked && !in.compact;
    t.inputLabel = in.archiveOpen ? "End" : "Input";
    t.inputHelp = in.archiveOpen ? "End. The last frame of the opened recording." : "Input. What the camera sends now.";
    if (!in.sidebarReplay) t.playheadRole = Theme::Role::caution;
    t.programRole = programRoleOf(in);

    const Kind kind = t.centre.kind;
    t.figureLabel = kind == Kind::replay ? "Vazaro delay" : "Delay";
    // The label follows the kind, while both help texts follow what the popover will set when
    // clicked. The two can differ, so they are chosen separately.
    t.figureHelp = in.popoverProgramMode ? "Delay. Click to set the Program Delay and Minimum Delay."
                                         : "Vazaro delay. Click to set the Vazaro Delay.";
    t.setDelayHelp = in.popoverProgramMode ? "Set Program Delay and Minimum Delay" : "Set Vazaro Delay";
    if (kind == Kind::running) {
        switch (in.safety) {
            case SafetyLevel::safe: t.figureValue = "Safe"; break;
            case SafetyLevel::warning: t.figureValue = "Delay Low"; break;
            case SafetyLevel::critical: t.figureValue = "Do Not Go Live"; break;
            case SafetyLevel::off: t.figureValue = "Off"; break;
        }
    }

    if (kind == Kind::running) {
        t.stateElement = StateElement::safetyBadge;
    } else if (kind == Kind::building) {
        // Go To Program needs both the wait for the operator and a build that is ready. If either
        // is missing the building element shows, and its help tells whether Program will then wait
        // for Go or start by itself.
        if (in.building && in.awaitingGo && in.readyForGo) {
            t.stateElement = StateElement::goToProgram;
            // Set under Minimum Delay, Program goes on air at the minimum and its margin.
            const double from = SafetyBuffer::steadySeconds(in.programDelaySeconds, in.minimumSafetySeconds);
            t.goHelp = "Go To Program (" + shortcutText("Ctrl+Return") + "). Program plays from " +
                       UIFormat::delay(seconds(from)) +
                       " behind Live; recording carries on, and you can cut anything Program has not reached.";
        } else {
            t.stateElement = StateElement::building;
            t.buildingHelp = in.building && in.awaitingGo
                                 ? "Building: the delay is still recording. Go To Program is offered when it is full."
                                 : "Building: the delay is still recording. Program starts when it is full.";
        }
    }

    const std::string returnKeys = shortcutText("Ctrl+Alt+L");
    // A running return comes first whatever the kind, so the way to stop it stays in reach. Return
    // to Live needs a running delay with Program on the edited delay; otherwise neither is
    // offered.
    if (in.returnRunning) {
        t.leave = Leave::stayDelayed;
        t.leaveHelp = "Stay Delayed (" + returnKeys + "). Stops the return; Program stays as far behind Live as it is now.";
    } else if (kind == Kind::running && in.program == ProgramSource::editedDelay) {
        t.leave = Leave::returnToLive;
        t.leaveHelp = "Return to Live\u2026 (" + returnKeys +
                      "). Back to the input without a jump: catch up, after a break, or now.";
    }
    t.showsNudges = in.enabled;
    t.showsBusRow = in.enabled;

    t.showsDetail = !in.operatorMode && !in.compact;
    if (t.showsDetail) {
        // The special line and the metrics share one place, so the metrics show just when there is
        // no such line. The other two kinds do not touch showsMetrics.
        if (kind == Kind::running || kind == Kind::building) {
            t.detailText = specialLine(in, kind);
            t.showsMetrics = !t.detailText.has_value();
        } else if (kind == Kind::configured) {
            t.detailText = "Starts when recording starts \u00B7 Minimum " + UIFormat::delay(seconds(in.minimumSafetySeconds));
        } else {
            t.detailText = replayDetailLine(in.replayDelayFrames, in.footageRate);
        }
    }
    return t;
}

}  // namespace velmorant
