/*
 * Turns the model's current values into what the banner draws and speaks, without making a widget.
 * derive builds the look for one air state: symbol, title, colours, help and a description of the
 * detail. Details that move with time are only marked there, as clock or elapsed; their text comes
 * from clockDetail and elapsedText, so a passing second does not change the look. derive asks for
 * the air state itself, while clockDetail, helpText and spoken take it as an argument, so a caller
 * has to pass them the state its look was derived for.
 */
#include "ui/overlays/model/ProgramStateBannerRules.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "app/Clocks.h"
#include "app/DelayEditsModel.h"
#include "app/MediaState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/SwitchingState.h"
#include "capture/TimeFormatter.h"
#include "delay/DelayFigures.h"
#include "format/UIFormat.h"
#include "program/ProgramSourceName.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

/// Seconds the build still has to record, rounded up, never below 0.
double buildRemaining(const DelayBuild& build) { return std::max(0.0, std::ceil(build.target - build.built)); }

// The wording follows who starts Program: when Go To Program is awaited, the end of the build only
// makes the delay ready; otherwise Program starts by itself once the build is full.
const char* buildLead(const ProgramState& program, const AppSettings& settings) {
    return program.isDelayBuilding(settings) && program.programDelay().awaitingGo ? "ready in " : "starts in ";
}

}  // namespace

namespace ProgramStateBannerRules {

// Negative when `to` lies before `from`, so a caller that shows the result as a clock has to clamp
// it first.
double secondsBetween(Date from, Date to) { return std::chrono::duration<double>(to - from).count(); }

// A start later than `now` reads as zero. Seconds are floored, so a second counts only once it is
// over: 65.9 gives 65.
std::string elapsedText(std::optional<Date> since, Date now) {
    if (!since) return "";
    const double seconds = secondsBetween(*since, now);
    // Has to come before the cast below, because converting an infinite or NaN double to an
    // integer is undefined.
    if (!std::isfinite(seconds)) return "--:--";
    return UIFormat::clock(int64_t(std::floor(std::max(0.0, seconds))));
}

// Ready is a stage inside building, not an air state of its own, so derive, helpText and spoken
// each ask for it while the air state is still building.
bool ready(const ProgramState& program, const AppSettings& settings) {
    return program.isDelayBuilding(settings) && program.programDelay().awaitingGo && program.programDelay().readyForGo;
}

// The switcher's live input is preferred and the recording device is the fallback. The order
// matters: a switcher with inputs but none live has to end the search before the device is
// considered.
std::optional<std::string> liveName(const SwitchingState& switching, const RecordingState& recording) {
    const SwitcherState& switcher = switching.switcher();
    if (switching.switcherCanSwitch()) {
        // liveID may match no input; the lookup then gives nothing and the checks below decide.
        if (const auto input = switching.switcherInput(switcher.liveID))
            return std::to_string(input->number) + " " + input->name;
    }
    // Inputs that start in Preview leave Live empty until a take, and Program black: there is
    // no input on Program to name, even when input 1 is the only one.
    if (!switcher.inputs.empty() && !switching.switcherInput(switcher.liveID)) return std::nullopt;
    // Reached when the switcher has no inputs, or has a live one but cannot switch.
    if (recording.engine().deviceID) return recording.engine().deviceName;
    return std::nullopt;
}

// Empty for the states whose detail does not follow the clocks, and for building when the figures
// give no build.
std::string clockDetail(const ProgramStateBannerSources& sources, ProgramAirState air) {
    switch (air) {
        case ProgramAirState::building: {
            const auto build = sources.status.delayFigures().delayBuild();
            if (!build) return "";
            // The time left is rounded up, so the countdown does not show 0 while some is still
            // missing: a target of 10 with 7.2 built leaves 2.8 and is given as 3. A build past
            // its target gives 0.
            return buildLead(sources.program, sources.settings) + UIFormat::delay(buildRemaining(*build));
        }
        case ProgramAirState::delayed: return UIFormat::delay(sources.status.delayFigures().viewerDelaySeconds());
        case ProgramAirState::replay: {
            const double offset = sources.clocks.replayOffsetFromLiveSeconds();
            return std::isfinite(offset) ? TimeFormatter::compactOffset(offset) : "--:--";
        }
        default: return "";
    }
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// an air state is added. Until it gets a case, such a state has no help beyond the mute sentence.
std::string helpText(const ProgramStateBannerSources& sources, ProgramAirState air) {
    std::string help;
    switch (air) {
        case ProgramAirState::emergency:
            help = "Emergency Cut: viewers see the fallback. Clear Emergency (Ctrl+Shift+X).";
            break;
        case ProgramAirState::black:
            help = "Faded to black: viewers get black and silence on every output. FTB (Ctrl+Shift+B) fades back up.";
            break;
        case ProgramAirState::held:
            help = "Held: Program is frozen on this frame while the recording carries on. Resume Program (H).";
            break;
        case ProgramAirState::safetyHold:
            help = "Held for safety: the delay fell below Minimum Delay. Program resumes on its own when it recovers.";
            break;
        case ProgramAirState::building:
            // Repeats the first two conditions of ready, so that a false ready below can only mean
            // the delay is still recording, and the outer else only that Program starts without Go
            // To Program.
            if (sources.program.isDelayBuilding(sources.settings) && sources.program.programDelay().awaitingGo)
                help = ready(sources.program, sources.settings) ? "Ready: the delay has recorded. Go To Program (Ctrl+Return) puts it on Program."
                                    : "Building: the delay is still recording. Then Go To Program (Ctrl+Return) puts "
                                      "it on Program.";
            else
                help = "Building: the delay is still recording. Program starts when it is full.";
            break;
        case ProgramAirState::waitingForRecording: help = "The delay starts with recording (Ctrl+Shift+R)."; break;
        case ProgramAirState::delayed: help = "Delayed: viewers get Program this far behind live, with your edits."; break;
        case ProgramAirState::live: help = "Live: viewers get the switcher as it happens (the delay is off)."; break;
        case ProgramAirState::liveBypassingDelay:
            help = "Live without the delay: viewers get the input as it happens, without the delay or your edits. "
                   "Back to Delay (Ctrl+L).";
            break;
        case ProgramAirState::replay: help = "Vazaro: viewers get the replay."; break;
        case ProgramAirState::media: help = "Media: viewers get the media playing on Program."; break;
    }
    // Mute does not depend on the air state, so it is added to whichever sentence was chosen; the
    // leading space separates the two.
    if (sources.delayEdits.programMuted()) help += " Program's sound is muted.";
    return help;
}

// Durations go through spokenDuration rather than the clock formats, so they are heard as words
// and not as digits. Of the states, only held measures against `now`; building and delayed take
// their seconds from the delay figures.
std::string spoken(const ProgramStateBannerSources& sources, ProgramAirState air, std::optional<Date> heldSince,
                   Date now) {
    std::string line;
    switch (air) {
        case ProgramAirState::held:
            // Without a start the state is still spoken, only without its duration.
            line = heldSince ? "Held for " + UIFormat::spokenDuration(secondsBetween(*heldSince, now)) : "Held";
            break;
        case ProgramAirState::safetyHold: line = "Held for safety"; break;
        case ProgramAirState::building: {
            const auto build = sources.status.delayFigures().delayBuild();
            // Tested before the missing build, so a delay that waits for Go To Program is
            // announced as ready even when the figures give no build.
            if (ready(sources.program, sources.settings))
                line = "Ready, Go To Program";
            else if (!build)
                line = "Building";
            else
                line = std::string("Building, ") + buildLead(sources.program, sources.settings) +
                       UIFormat::spokenDuration(buildRemaining(*build));
            break;
        }
        case ProgramAirState::waitingForRecording: line = "Delay starts with recording"; break;
        case ProgramAirState::delayed:
            line = "Delayed " + UIFormat::spokenDuration(sources.status.delayFigures().viewerDelaySeconds());
            break;
        case ProgramAirState::liveBypassingDelay: line = "Live without the delay"; break;
        case ProgramAirState::emergency: line = "Emergency"; break;
        case ProgramAirState::black: line = "Black"; break;
        case ProgramAirState::live: line = "Live"; break;
        case ProgramAirState::replay: line = "Vazaro"; break;
        case ProgramAirState::media: line = "Media"; break;
    }
    if (sources.delayEdits.programMuted()) line += ", sound muted";
    return line;
}

// The air state is read once, so that symbol, colours, help and detail all belong to the same
// state. heldSince matters only for held and bypassSince only for liveBypassingDelay; other states
// ignore them.
ProgramBannerLook derive(const ProgramStateBannerSources& sources, std::optional<Date> heldSince,
                         std::optional<Date> bypassSince) {
    ProgramBannerLook look;
    const ProgramAirState air = sources.airState();
    // Ready changes the symbol, the title and the detail, while look.air stays building.
    const bool isReady = air == ProgramAirState::building && ready(sources.program, sources.settings);
    look.air = air;
    look.symbol = isReady ? "checkmark.circle" : std::string(symbol(air));
    look.title = isReady ? "READY" : std::string(word(air));
    look.muted = sources.delayEdits.programMuted();
    look.help = helpText(sources, air);
    look.innerBorder = air == ProgramAirState::emergency || air == ProgramAirState::black;
    // building, waitingForRecording and live fall to the default and keep the neutral fill. The
    // ink switch below leaves out the same three, so a state that gains a fill here needs its ink
    // there too.
    switch (air) {
        case ProgramAirState::emergency: look.fill = QColor(192, 0, 19); break;
        case ProgramAirState::black: look.fill = QColor(0, 0, 0); break;
        case ProgramAirState::held:
        case ProgramAirState::safetyHold:
        case ProgramAirState::liveBypassingDelay: look.fill = Theme::caution(); break;
        case ProgramAirState::delayed: look.fill = QColor(0, 64, 221); break;
        case ProgramAirState::replay: look.fill = QColor(0, 100, 110); break;
        case ProgramAirState::media: look.fill = QColor(137, 68, 171); break;
        default: break;
    }
    switch (air) {
        case ProgramAirState::emergency:
        case ProgramAirState::black:
        case ProgramAirState::delayed:
        case ProgramAirState::replay:
        case ProgramAirState::media: look.ink = QColor(Qt::white); break;
        case ProgramAirState::held:
        case ProgramAirState::safetyHold:
        case ProgramAirState::liveBypassingDelay: look.ink = QColor(Qt::black); break;
        default: break;
    }
    using Detail = ProgramBannerLook::Detail;
    // An empty value leaves the detail at none, so a live state without a name or a player without
    // an asset name shows no detail at all. `name` decides whether a long text is shortened in its
    // middle.
    auto text = [&](std::string value, bool name) {
        if (value.empty()) return;
        look.detail = Detail::text;
        look.detailText = std::move(value);
        look.elideMiddle = name;
    };
    // Only the start goes into the look; the running text is made from it later by elapsedText.
    auto elapsed = [&](std::optional<Date> since) {
        if (!since) return;
        look.detail = Detail::elapsed;
        look.since = since;
    };
    // black and safetyHold fall to the default and show no detail, even when heldSince is given.
    switch (air) {
        case ProgramAirState::emergency:
            if (sources.status.emergencyViewerNote())
                text(programSourceName(sources.program.program().source) + " on Program", false);
            break;
        case ProgramAirState::held: elapsed(heldSince); break;
        case ProgramAirState::building:
            if (isReady)
                text("Go To Program", false);
            else
                look.detail = Detail::clock;
            break;
        case ProgramAirState::waitingForRecording: text("starts with recording", false); break;
        case ProgramAirState::delayed: look.detail = Detail::clock; break;
        case ProgramAirState::live: text(liveName(sources.switching, sources.recording).value_or(""), true); break;
        case ProgramAirState::liveBypassingDelay: elapsed(bypassSince); break;
        case ProgramAirState::replay:
            // An open archive is shown by its name; without one the detail is the offset from
            // live, which clockDetail supplies.
            if (const auto& archive = sources.replay.archive())
                text(archive->name, true);
            else
                look.detail = Detail::clock;
            break;
        case ProgramAirState::media: text(sources.media.media().player.assetName, true); break;
        default: break;
    }
    return look;
}

}  // namespace ProgramStateBannerRules

}  // namespace velmorant
