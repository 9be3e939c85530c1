// Changing the delay, Minimum Delay and the delay switch while a show runs: what each change
// would do to what viewers see, the operator's confirmation texts and notes, and the changes
// deferred while Program is held.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/DelayDiskEstimate.h"
#include "app/DelaySwitchRules.h"
#include "control/DeckCue.h"
#include "delay/SafetyBuffer.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

// The same two-hour limit stands as its own constant in wholeDelaySeconds, which does the
// clamping. This one only feeds the note about the longest delay, so the two must change together.
constexpr double longestDelaySeconds = 7200;

using DelaySwitchRules::wholeDelaySeconds;

// Minimum Delay as stored: at least 1 s.
double minimumDelaySeconds(double m) { return m >= 1 ? m : 1; }

// Puts one space between notes and none at the ends; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& notes) {
    std::string text;
    for (const auto& note : notes) {
        if (!text.empty()) text += ' ';
        text += note;
    }
    return text;
}

}  // namespace

// Tells whether a new length is reached by playing Program faster or slower, and for how long.
// None means the change takes another route: the confirmation, the stored setting's note and the
// preview each branch on this answer. It needs the delay enabled, Program on air and no build in
// progress, as only then is there a running delay to steer.
std::optional<AppState::DelayChangeBySpeed> AppState::delayChangeBySpeed(double to) const {
    const AppSettings& s = *settings_;
    if (!s.delayChangesBySpeed() || !s.programDelayEnabled() || programDelay().state != ProgramDelayState::onAir() ||
        isDelayBuilding())
        return std::nullopt;
    const auto afterCuts = delayFigures().delayAfterCutsSeconds();
    // Without a figure for the delay after cuts there is no starting point to measure the change
    // from.
    if (!afterCuts) return std::nullopt;
    // The steering takes a lowered delay no further than Minimum Delay and its margin.
    const double d = SafetyBuffer::steadySeconds(wholeDelaySeconds(to), s.minimumSafetySeconds()) - *afterCuts;
    // A difference under half a second counts as no change. A raise of more than 60 s is not made
    // by speed, while a lowering of any size is: +61 gives none, -300 goes on.
    if (std::abs(d) < 0.5 || (std::abs(d) > 60 && d >= 0)) return std::nullopt;
    // The time is the difference divided by the speed offset: 10 s at 5 % takes 10 / 0.05 = 200 s.
    // The floor of 0.01 keeps a setting of 0 % from dividing by zero. A negative difference means
    // Program must play faster.
    return DelayChangeBySpeed{std::abs(d) / std::max(s.delaySpeedPercent() / 100, 0.01), d < 0};
}

// Measures the freeze as the requested length less what already counts towards it. None also
// covers a raise that speed can absorb, so that one asks no freeze question.
std::optional<double> AppState::delayRaiseFreezeSeconds(double to) const {
    if (!programIsOnAir() || program().source != ProgramSource::editedDelay || delayChangeBySpeed(to))
        return std::nullopt;
    const double t = wholeDelaySeconds(to);
    const DelayFigures figures = delayFigures();
    const bool held = programIsHeldByOperator();
    const auto build = figures.delayBuild();
    double base = 0;
    // Under a hold, a raise set earlier is already due at release, so the larger of the configured
    // and running delays is the base. With 30 s running, 60 s configured and 90 s requested, the
    // extra freeze is 30 s, not 60.
    if (held || !build) {
        const auto running = figures.runningDelaySeconds();
        if (!running) return std::nullopt;
        base = held ? std::max(settings_->programDelaySeconds(), *running) : *running;
    } else {
        // While the delay is still building, the seconds recorded so far are the base, since
        // Program has no running delay yet.
        base = build->built;
    }
    // Less than a second of extra delay is not reported as a freeze; anything longer is rounded
    // up, so 29.6 s reads as 30.
    if (t - base < 1) return std::nullopt;
    return std::ceil(t - base);
}

std::string AppState::delayRaiseConfirmationTitle(double freeze) const {
    const std::string f = UIFormat::delay(freeze);
    // A hold is tested before a build, because the freeze then starts at release and the title
    // must name the action that releases it.
    if (programIsHeldByOperator())
        return "Freeze what viewers see for " + f +
               (delayEditsModel.isEmergencyActive() ? " after Clear Emergency?" : " after Resume?");
    if (!isDelayBuilding()) return "Freeze what viewers see for " + f + "?";
    return "Keep viewers on the frozen frame " + f + " longer?";
}

std::string AppState::delayRaiseMessage(double freeze, double to) {
    const std::string t = UIFormat::delay(wholeDelaySeconds(to));
    return "Program holds on its current frame until " + UIFormat::delay(freeze) + " more has recorded, then plays " +
           t + " behind the live input. Viewers see the frozen frame until then.";
}

std::string AppState::delayRaiseConfirmationMessage(double freeze, double to) const {
    const double target = wholeDelaySeconds(to);
    const std::string t = UIFormat::delay(target);
    if (programIsHeldByOperator()) {
        const char* action = delayEditsModel.isEmergencyActive() ? "Clear Emergency" : "Resume";
        const double running = delayFigures().runningDelaySeconds().value_or(0);
        // The freeze counts from the configured delay, but the wait told here counts from the
        // running one. With 30 s running, 60 s configured and a target of 90 s, the freeze is 30
        // and the wait is max(30, 60) = 60 s. With no running delay the whole target is the wait.
        const double wait = std::max(freeze, std::ceil(target - running));
        return std::string(action) + " keeps Program frozen until " + t + " has recorded, about " +
               UIFormat::delay(wait) + " from now, then it plays " + t + " behind the live input.";
    }
    if (!isDelayBuilding()) return delayRaiseMessage(freeze, to);
    return "Program stays on its frozen first frame " + UIFormat::delay(freeze) + " longer, until " + t +
           " has recorded, then plays " + t + " behind the live input.";
}

// Stores a new delay by one of three routes: kept for the release while held, steered by speed, or
// handed to the engine as a plain change. The hold is read once at the top, so the route stays the
// one that applied on entry. Returns the notes as one text, or none when there is nothing to tell.
std::optional<std::string> AppState::setProgramDelayKeepingBuffer(double x) {
    AppSettings& settings = *settings_;
    DeckCue& cue = DeckCue::shared();
    const double s = wholeDelaySeconds(x);
    const bool held = programIsHeldByOperator();
    const DelayFigures figures = delayFigures();
    // A build that awaits the operator's go is left alone even when the shorter target is already
    // recorded.
    if (!held && isDelayBuilding() && !programDelay().awaitingGo) {
        // The shorter target is already recorded: Program goes on air now.
        if (figures.buildReaches(s)) programResume();
    }

    std::vector<std::string> notes;
    // Compares the raw request, because s is already clamped and could never exceed the limit.
    if (x > longestDelaySeconds) notes.push_back("Longest delay is " + UIFormat::delay(longestDelaySeconds) + ".");
    // The buffer is raised before the new delay is stored or the engine told, so the longer delay
    // does not arrive ahead of the room it needs.
    if (auto guard = guardBufferForDelay(s)) notes.push_back(std::move(*guard));

    const auto& engines = services.get();
    if (held) {
        // Setting the same length again marks nothing as pending, but a change that already waits
        // still gets its note below.
        if (s != settings.programDelaySeconds()) {
            // Kept for the release; the engine hears of it at Resume or Clear Emergency.
            settings.programDelaySeconds.set(s);
            // A new length is a full change, so it replaces the mark left by
            // setMinimumSafetyKeepingHold.
            cue.minimumOnlyChange.set(false);
            cue.delayChangePending.set(true);
        }
        if (cue.delayChangePending()) {
            const char* action = delayEditsModel.isEmergencyActive() ? "clear the emergency" : "resume";
            const double configured = settings.programDelaySeconds();
            const auto running = figures.runningDelaySeconds();
            // Only a gap of a second or more is worth a warning: 60 s configured with 42.5 s
            // running gives "about 18 s" from ceil(17.5).
            if (running && configured - *running >= 1)
                notes.push_back(fmt::format("The new delay applies when you {}: Program then stays frozen until {} has "
                                            "recorded (about {} from now).",
                                            action, UIFormat::delay(configured),
                                            UIFormat::delay(std::ceil(configured - *running))));
            else
                notes.push_back(fmt::format("The new delay applies when you {}.", action));
        }
    } else if (const auto bySpeed = delayChangeBySpeed(s)) {
        settings.programDelaySeconds.set(s);
        // The engine is told after the setting is stored. Without engines the setting is still
        // kept.
        if (engines) engines->programDelaySettingsChanged();
        const double percent = settings.delaySpeedPercent();
        // At 5 % a lowered delay plays at 105 and a raised one at 95.
        const double speed = std::round(bySpeed->faster ? 100 + percent : 100 - percent);
        const double minimum = settings.minimumSafetySeconds();
        const double aim = SafetyBuffer::steadySeconds(s, minimum);
        // Minimum Delay is named only when it pushes the aim above the request, to explain why
        // Program settles further behind than asked.
        const std::string governs = aim > s ? ", as Minimum Delay is " + UIFormat::delay(minimum) : "";
        notes.push_back(fmt::format("Program plays at {:.0f} % for about {} until it is {} behind the live input{}. "
                                    "Its sound keeps its pitch.",
                                    speed, UIFormat::delay(std::ceil(bySpeed->seconds)), UIFormat::delay(aim),
                                    governs));
    } else {
        // Nothing counts as running during a build, so the notes about viewers staying behind are
        // skipped then.
        const auto running = isDelayBuilding() ? std::nullopt : figures.runningDelaySeconds();
        settings.programDelaySeconds.set(s);
        if (engines) engines->programDelaySettingsChanged();
        // A delay already at Minimum Delay and its margin comes down no further.
        if (running && *running - 0.5 > SafetyBuffer::steadySeconds(s, settings.minimumSafetySeconds())) {
            // Reached only when viewers are more than half a second further behind than the new
            // length allows. The text depends on whether pauses can bring the delay down without
            // the operator.
            const std::string behind = UIFormat::delay(*running);
            if (settings.catchUpAtPauses())
                notes.push_back("Viewers are " + behind +
                                " behind. The delay comes down by itself at pauses in the sound (Catch up at pauses, "
                                "up to 2 s each); Remove or Kill footage ahead of Program to catch up sooner.");
            else
                notes.push_back("Viewers stay " + behind +
                                " behind: with Catch up at pauses off, a running delay only comes down when you "
                                "Remove or Kill footage ahead of Program. The new delay applies from the next "
                                "recording.");
        }
    }
    if (notes.empty()) return std::nullopt;
    return joined(notes);
}

// Outside a hold the new minimum applies at once. Under a hold it is stored and marked as pending,
// and the engine is not told here.
void AppState::setMinimumSafetyKeepingHold(double m) {
    if (!programIsHeldByOperator()) {
        applyMinimumSafetyKeepingRunningDelay(m);
        return;
    }
    settings_->minimumSafetySeconds.set(minimumDelaySeconds(m));
    DeckCue& cue = DeckCue::shared();
    // This also returns when an earlier change of the minimum waits, whose marks are already set.
    if (cue.delayChangePending()) return;  // a full change already waits
    cue.minimumOnlyChange.set(true);
    cue.delayChangePending.set(true);
}

// Applies a new minimum without growing the delay viewers have now. The order matters: store the
// running delay as the target, store the minimum, tell the engine, then put the configured length
// back without telling it. With 60 s configured and 42.7 s running, the engine is told while the
// setting reads 42, and 60 returns afterwards.
void AppState::applyMinimumSafetyKeepingRunningDelay(double m) {
    AppSettings& settings = *settings_;
    const double configured = settings.programDelaySeconds();
    if (!isDelayBuilding()) {
        // The engine gets the running delay as its target, so it neither freezes nor steers.
        if (const auto running = delayFigures().runningDelaySeconds(); running && *running < configured)
            settings.programDelaySeconds.set(std::max(0.0, std::floor(*running)));
    }
    settings.minimumSafetySeconds.set(minimumDelaySeconds(m));
    if (const auto& engines = services.get()) engines->programDelaySettingsChanged();
    // The configured delay stays for the next recording.
    if (settings.programDelaySeconds() != configured) settings.programDelaySeconds.set(configured);
}

std::optional<std::string> AppState::setProgramDelayEnabledKeepingBuffer(bool on) {
    std::optional<std::string> note;
    // The buffer is checked before the switch goes on; switching off leaves its length as it is.
    if (on) note = guardBufferForDelay(settings_->programDelaySeconds());
    settings_->programDelayEnabled.set(on);
    if (const auto& engines = services.get()) engines->programDelayEnabledChanged();
    return note;
}

// Raises the recording buffer when the rule in AppSettings asks for more than the current length,
// and returns the note for the operator. None means the buffer was left alone.
std::optional<std::string> AppState::guardBufferForDelay(double delay) {
    const auto guarded = AppSettings::guardedBufferSeconds(delay, settings_->bufferDurationSeconds());
    if (!guarded) return std::nullopt;
    setBufferDuration(*guarded);
    return "Recording buffer raised to " + UIFormat::seconds(*guarded) + " so the delay always has footage.";
}

DelayDiskEstimate AppState::delayDiskEstimate(double seconds) const {
    const AppSettings& s = *settings_;
    const EngineStatus& status = engine();
    DelayDiskEstimate::Input in;
    in.delaySeconds = seconds;
    // Until the engine reports a format, the mock format from the settings stands in, so an
    // estimate can be given before any input runs.
    in.format = status.format.value_or(s.mockFormat());
    in.codec = s.codec();
    in.isRecording = status.isRecording;
    in.measuredBytesPerSecond = diagnostics().diskWriteBytesPerSecond;
    in.bufferHeldSeconds = clocks.bufferHeldSeconds();
    in.bufferDurationSeconds = s.bufferDurationSeconds();
    in.programDelayEnabled = s.programDelayEnabled();
    in.minimumFreeSpaceGB = s.minimumFreeSpaceGB();
    in.disk = status.disk;
    return DelayDiskEstimate::estimate(in);
}

}  // namespace velmorant
