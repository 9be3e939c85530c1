/*
 * Builds the slate shown while the delay fills, with its countdown, progress and buttons, and
 * decides whether Program is bypassing the delay. ProgramBuildInputs::from gathers the figures and
 * ProgramBuildActions::of wraps the operator's commands; make combines them into a slate. The
 * shorter make overload runs that whole chain from the model objects. The slate's figures are
 * fixed when it is made, so a moving countdown needs repeated calls.
 */
#include "ui/stage/model/ProgramStageRules.h"

#include <cmath>

#include "app/MediaQueries.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/ReplayActionsModel.h"
#include "control/DeckCue.h"
#include "control/OperatorActions.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

// A figure that is not a number, or below 0, counts as 0.
double usable(double seconds) { return seconds > 0 ? seconds : 0; }

// The button is listed even without holding media; the same flag then switches its help to how to
// choose some.
MonitorSlate::Action playHoldingMediaAction(const ProgramBuildInputs& in, const ProgramBuildActions& actions) {
    return {"Play Holding Media", ProgramBuildingSlate::playHoldingMediaHelp(in.hasHoldingMedia), in.hasHoldingMedia,
            false, std::nullopt, actions.playHoldingMedia};
}

// The optional reason works two ways: when set, it replaces the normal help text and turns the
// flag after it false. The confirmation text is composed now, so it quotes the figures of this
// slate, not those at the moment of the click.
MonitorSlate::Action startNowAction(const ProgramBuildInputs& in, const DelayBuild& build,
                                    const ProgramBuildActions& actions) {
    const auto& reason = in.startNowUnavailableReason;
    return {"Start Now\u2026",
            reason ? "Start Now. " + *reason : std::string("Start Now. Starts Program with the delay recorded so far."),
            !reason,
            false,
            MonitorSlate::Confirm{ProgramBuildingSlate::startNowMessage(in, build), "Start Now", "Keep Building"},
            actions.startDelayNow};
}

// Three outcomes from one optional: empty means no holding media to mention and gives no prefix,
// true gives the slide wording, false the video wording.
std::string holdingPrefix(std::optional<bool> holdingIsImage) {
    if (!holdingIsImage) return {};
    return *holdingIsImage ? "Holding slide on air \u00B7 " : "Holding video on air \u00B7 ";
}

}  // namespace

ProgramBuildInputs ProgramBuildInputs::from(const ProgramStatusQueries& status, MediaQueries& media,
                                            const ProgramState& program, const AppSettings& settings) {
    ProgramBuildInputs in;
    // One set of figures serves the build, the Start Now values and the removed frames, so they
    // describe the same moment.
    const DelayFigures figures = status.delayFigures();
    in.build = figures.delayBuild();
    in.isDelayBuilding = program.isDelayBuilding(settings);
    const ProgramDelayStatus& delay = program.programDelay();
    in.awaitingGo = delay.awaitingGo;
    in.readyForGo = delay.readyForGo;
    // The cue comes from a shared object and not from a parameter, so the result also depends on
    // state the caller doesn't pass in.
    in.delayCued = DeckCue::shared().delayCued();
    in.hasHoldingMedia = media.hasHoldingMedia();
    in.source = program.program().source;
    // Both Start Now figures are computed from the build, so without one they keep their defaults;
    // make returns before using them in that case.
    if (in.build) {
        in.startNowUnavailableReason = figures.startNowUnavailableReason(*in.build);
        in.startNowDelaySeconds = figures.startNowDelaySeconds(*in.build);
    }
    in.removedAheadOfProgramFrames = figures.removedAheadOfProgramFrames();
    return in;
}

// The lambdas hold a reference to actions, so it must outlive every slate built from them. The
// three are matched to their members by position.
ProgramBuildActions ProgramBuildActions::of(OperatorActions& actions) {
    return {[&actions] { actions.playHoldingMedia(); }, [&actions] { actions.startDelayNow(); },
            [&actions] { actions.goToProgram(); }};
}

std::string ProgramBuildingSlate::playHoldingMediaHelp(bool hasHoldingMedia) {
    return hasHoldingMedia ? "Play Holding Media. The Holding playlist plays on Program until the delay is ready, "
                             "then Delay takes over."
                           : "Play Holding Media. Choose a holding slide or video in Settings \u203A Program Delay or "
                             "the Holding playlist in Media (Ctrl+Alt+2) first.";
}

MonitorSlate ProgramBuildingSlate::building() {
    MonitorSlate slate;
    slate.title = "Delay Building";
    slate.systemImage = "hourglass";
    slate.style = MonitorSlate::Style::slate;
    slate.dimsVideo = true;
    return slate;
}

// Rounds up, so 30 seconds wanted with 12.4 built leaves 17.6 and shows 18. The countdown
// therefore reaches 0 only when the target is met, and it stays at 0 if more is built.
double ProgramBuildingSlate::remainingSeconds(const DelayBuild& build) {
    const double left = usable(build.target) - usable(build.built);
    return left > 0 ? std::ceil(left) : 0;
}

// Keeps the progress between 0 and 1: 15 of 30 gives 0.5 and 45 of 30 gives 1. A target of 0
// counts as complete, which also avoids dividing by it.
double ProgramBuildingSlate::fraction(const DelayBuild& build) {
    const double target = usable(build.target);
    if (!(target > 0)) return 1;
    const double quotient = usable(build.built) / target;
    return quotient < 1 ? quotient : 1;
}

MonitorSlate ProgramBuildingSlate::make(const ProgramBuildInputs& in, std::optional<bool> holdingIsImage,
                                        const ProgramBuildActions& actions) {
    MonitorSlate slate = building();
    // Without build figures there is nothing to count down, so the plain "Delay Building" slate
    // goes out with no message or buttons.
    if (!in.build) return slate;
    const DelayBuild& b = *in.build;
    const std::string remaining = UIFormat::delay(remainingSeconds(b));
    // Program already on media gets no button to play holding media.
    const bool offersHolding = in.source != ProgramSource::media;
    // Here the operator has to start the show by hand. Buttons are appended in the order they are
    // listed: holding media first if offered, then Go To Program when ready or Start Now while
    // still building.
    if (in.isDelayBuilding && in.awaitingGo) {
        const std::string prefix = holdingPrefix(holdingIsImage);
        if (offersHolding) slate.actions.push_back(playHoldingMediaAction(in, actions));
        if (in.readyForGo) {
            const std::string target = UIFormat::delay(usable(b.target));
            slate.title = "Delay Ready";
            slate.systemImage = "checkmark.circle";
            slate.message = prefix + target + " recorded. Go To Program starts the show " + target + " behind Live.";
            // Set outright and not computed, so the bar is full whenever readyForGo is set.
            slate.progress = 1;
            slate.actions.push_back({"Go To Program",
                                     "Go To Program (Ctrl+Return). Program plays from " +
                                         target +
                                         " behind Live; recording carries on, and you can cut anything Program has "
                                         "not reached.",
                                     true, true, std::nullopt, actions.goToProgram});
        } else {
            slate.message = prefix + "Ready in " + remaining + ", then Go To Program.";
            slate.progress = fraction(b);
            slate.actions.push_back(startNowAction(in, b, actions));
        }
        return slate;
    }
    // In this branch Program isn't waiting for Go. With holding media the message names it, and
    // delayCued picks between "the show starts in" and "the delay is ready in"; without it, the
    // plain countdown is used.
    if (holdingIsImage)
        slate.message = std::string(*holdingIsImage ? "Holding slide" : "Holding video") +
                        (in.delayCued ? " on air \u00B7 the show starts in " : " on air \u00B7 the delay is ready in ") +
                        remaining + ".";
    else
        slate.message = "Program starts in " + remaining + ".";
    slate.progress = fraction(b);
    if (offersHolding) slate.actions.push_back(playHoldingMediaAction(in, actions));
    slate.actions.push_back(startNowAction(in, b, actions));
    return slate;
}

MonitorSlate ProgramBuildingSlate::make(OperatorActions& actions, const ProgramStatusQueries& status,
                                        MediaQueries& media, const ProgramState& program, const AppSettings& settings,
                                        bool withHolding) {
    // Stays empty when the caller doesn't want holding mentioned or when none is on air, and the
    // messages then leave it out.
    std::optional<bool> holdingIsImage;
    if (withHolding)
        if (const auto holding = status.holdingOnAir()) holdingIsImage = holding->isImage;
    return make(ProgramBuildInputs::from(status, media, program, settings), holdingIsImage,
                ProgramBuildActions::of(actions));
}

// Cuts ahead of Program shorten what viewers can be given, so the question changes once any frames
// are removed. The recorded length is rounded down so as not to overstate it: with 42.9 seconds
// built and 35 left after cuts, it offers 35 of the 42 recorded.
std::string ProgramBuildingSlate::startNowMessage(const ProgramBuildInputs& in, const DelayBuild& build) {
    const std::string d = UIFormat::delay(in.startNowDelaySeconds);
    const std::string t = UIFormat::delay(usable(build.target));
    const std::string tail = " behind instead of " + t + ", and you can only cut what is in those " + d + ".";
    if (in.removedAheadOfProgramFrames <= 0) return "Start the program now with a " + d + " delay? Viewers will be " + d + tail;
    return "Start the program now? Your cuts leave " + d + " of the " + UIFormat::delay(std::floor(usable(build.built))) +
           " recorded, so viewers will be " + d + tail;
}

// All the conditions must hold: live or replay on Program, the delay enabled and not off, and no
// archive open. Media on Program doesn't count as a bypass, and neither does a replay while an
// archive is open.
bool StageRules::programBypassesDelay(ProgramSource source, bool delayEnabled, const ProgramDelayState& delayState,
                                      bool archiveOpen) {
    return (source == ProgramSource::live || source == ProgramSource::replay) && delayEnabled &&
           delayState.kind() != ProgramDelayState::Kind::off && !archiveOpen;
}

bool StageRules::programBypassesDelay(const ProgramState& program, const AppSettings& settings,
                                      const ReplayActionsModel& replay) {
    return programBypassesDelay(program.program().source, settings.programDelayEnabled(), program.programDelay().state,
                                bool(replay.archive()));
}

}  // namespace velmorant
