/*
 * Turns one set of inputs into the tally kind and the sentences shown around it, keeping no state
 * between calls. `tallyKind` makes the decision, and the help texts for the tally and the stage
 * badge build on its answer. The emergency title and viewer note share one test, so they name the
 * source on Program in the same cases. An empty optional means there is nothing to warn about or
 * nothing in the way.
 */
#include "app/ProgramStatusTexts.h"

#include <algorithm>
#include <array>

namespace velmorant::ProgramStatusTexts {

const char* sourceWord(ProgramSource source) {
    switch (source) {
        case ProgramSource::live: return "Input";
        case ProgramSource::replay: return "Vazaro";
        case ProgramSource::media: return "Media";
        case ProgramSource::editedDelay: break;
    }
    return "Delay";
}

TallyKind tallyKind(const Inputs& in) {
    // The emergency flag wins over the source and the on-air state, so an emergency shows even
    // when nobody receives Program.
    if (in.isEmergencyActive) return TallyKind::emergency;
    // A hold changes the tally only while the delayed program is on Program; with Input on Program
    // the reason is not even read.
    if (in.source == ProgramSource::editedDelay) {
        if (const auto reason = in.delayState.holdReason()) {
            switch (*reason) {
                case HoldReason::operatorPause: return TallyKind::hold;
                case HoldReason::safety: return TallyKind::safetyHold;
                case HoldReason::emergency: return TallyKind::emergency;
                case HoldReason::waitingForFrames: return TallyKind::waiting;
                // Media on Program is no hold to the tally: it leaves the switch and gets `onAir`
                // or `noOutput` below.
                case HoldReason::mediaOnProgram: break;
            }
        }
    }
    return in.programIsOnAir ? TallyKind::onAir : TallyKind::noOutput;
}

std::string tallyHelp(const Inputs& in) {
    const TallyKind kind = tallyKind(in);
    // An emergency that comes from the hold reason has the delayed program as its source, so there
    // is no note and the default help is used.
    if (kind == TallyKind::emergency)
        if (const auto note = emergencyViewerNote(in)) return "Emergency Cut: " + *note;
    return tallyDefaultHelp(kind);
}

std::string stageBadgeHelp(const Inputs& in) {
    if (tallyKind(in) == TallyKind::waiting)
        return tallyDefaultHelp(in.programIsOnAir ? TallyKind::onAir : TallyKind::noOutput);
    return tallyHelp(in);
}

static bool delayedOrFallbackMedia(const Inputs& in) {
    return in.source == ProgramSource::editedDelay || in.fallbackShowsMedia;
}

std::string emergencyBadgeTitle(const Inputs& in) {
    if (delayedOrFallbackMedia(in)) return "Emergency Cut";
    return std::string("Emergency Cut \u00B7 ") + sourceWord(in.source) + " on Program";
}

std::optional<std::string> emergencyViewerNote(const Inputs& in) {
    if (delayedOrFallbackMedia(in)) return std::nullopt;
    return std::string("Only the delayed program is held; viewers still see ") + sourceWord(in.source) +
           ". Back to Delay (Ctrl+L).";
}

std::optional<std::string> killBypassNote(const Inputs& in) {
    // With the delayed program on Program, a kill does reach viewers, so no note is needed.
    if (in.source == ProgramSource::editedDelay) return std::nullopt;
    const std::string word = sourceWord(in.source);
    return word + " is on Program, so this removes the seconds from the delayed program only and viewers keep seeing " +
           word + ". Back to Delay (Ctrl+L) first.";
}

std::optional<std::string> removeBypassNote(const Inputs& in) {
    if (!in.programDelayEnabled || in.source != ProgramSource::live) return std::nullopt;
    return "Input is on Program, so this already went out live. Removing it changes only the delayed program. Back to "
           "Delay (Ctrl+L) first.";
}

std::optional<std::string> programSourceUnavailableReason(const Inputs& in, ProgramSource source) {
    switch (source) {
        case ProgramSource::editedDelay:
            if (in.programDelayEnabled) return std::nullopt;
            return "Turn on Program Delay (the switch in the delay band).";
        case ProgramSource::live: return std::nullopt;
        case ProgramSource::replay:
            // The recording is checked first: with nothing recorded and the archive open, the
            // reason is "Nothing recorded yet."
            if (!in.hasRecording) return "Nothing recorded yet.";
            if (in.archiveOpen) return "Close the archive to put Vazaro on Program.";
            return std::nullopt;
        case ProgramSource::media:
            if (in.programPlaylistLoaded) return std::nullopt;
            return "Nothing is loaded on the program player. Click media in the Media inspector (Ctrl+Alt+2), then "
                   "Take (T) puts it on Program.";
    }
    return std::nullopt;
}

std::optional<StorageWarning> worstWarning(const std::vector<StorageWarning>& warnings) {
    // The array's order is the ranking, whatever the order of `warnings`: almost full followed by
    // slow writes returns slow writes. A kind left out of the array is never returned.
    static constexpr std::array order{StorageWarning::unavailable, StorageWarning::belowMinimum,
                                      StorageWarning::cannotKeepUp, StorageWarning::slowWrites,
                                      StorageWarning::almostFull};
    for (StorageWarning warning : order)
        if (std::find(warnings.begin(), warnings.end(), warning) != warnings.end()) return warning;
    return std::nullopt;
}

}  // namespace velmorant::ProgramStatusTexts
