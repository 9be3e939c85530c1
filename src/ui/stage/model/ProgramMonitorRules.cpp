/*
 * Reduces the program, recording, replay, delay-edit and settings objects to plain values, then
 * turns those values into the tally, slate and texts a monitor shows. ProgramMonitorInputs::from
 * takes the snapshot, and tally and baseSlate decide from that struct without going back to the
 * model. The title, clock and timecode functions come in pairs: one overload reads the state
 * objects and passes plain values to the other, which holds the logic. The style that baseSlate
 * picks feeds showsChips, so those two have to change together. Nothing is kept between calls.
 */
#include "ui/stage/model/ProgramMonitorRules.h"

#include <chrono>
#include <cmath>

#include "app/Clocks.h"
#include "app/DelayEditsModel.h"
#include "app/FootageQueries.h"
#include "app/MediaState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "capture/TimeFormatter.h"
#include "control/DeckState.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"

namespace velmorant {

// The result is a snapshot: later changes in the model don't reach it, so call again for fresh
// values.
ProgramMonitorInputs ProgramMonitorInputs::from(const ProgramStatusQueries& status, const ProgramState& program,
                                                const RecordingState& recording, const DelayEditsModel& delayEdits,
                                                const ReplayActionsModel& replay, const AppSettings& settings) {
    ProgramMonitorInputs in;
    in.source = program.program().source;
    const ProgramDelayStatus& delay = program.programDelay();
    in.delayState = delay.state;
    in.isEmergencyActive = delayEdits.isEmergencyActive();
    // One reading of the deck's values answers both on-air and the normal source.
    const DeckValues deck = status.deckValues();
    // The velmorant:: prefix is needed here: inside this member function the bare name would find
    // the struct's own bool, which can't be called. The same holds for normalProgramSource below.
    in.programIsOnAir = velmorant::programIsOnAir(deck);
    in.programDelayEnabled = settings.programDelayEnabled();
    in.captureActive = recording.engine().captureState.isActive();
    in.isDelayBuilding = program.isDelayBuilding(settings);
    in.awaitingGo = delay.awaitingGo;
    in.readyForGo = delay.readyForGo;
    in.holdingOnAir = status.holdingOnAir().has_value();
    in.programDelaySeconds = settings.programDelaySeconds();
    in.normalProgramSource = velmorant::normalProgramSource(deck);
    in.archiveOpen = bool(replay.archive());
    in.operatorMode = settings.operatorMode();
    in.showTimecodeOverlay = settings.showTimecodeOverlay();
    in.showSafeAreas = settings.showSafeAreas();
    return in;
}

// Precedence runs from emergency, through a hold of the delayed Program, to on air or neutral. A
// hold counts only while the source is editedDelay: with source live, an operatorPause hold and
// programIsOnAir true, the result is onAir.
MonitorTally ProgramMonitorRules::tally(const ProgramMonitorInputs& in) {
    if (in.isEmergencyActive) return MonitorTally::emergency;
    if (in.source == ProgramSource::editedDelay && in.delayState.isHold()) {
        // The reason is dereferenced unchecked, which relies on isHold() having been tested first.
        // A reason not listed here leaves the switch and gets the on-air or neutral tally.
        switch (*in.delayState.holdReason()) {
            case HoldReason::operatorPause:
            case HoldReason::safety: return MonitorTally::hold;
            case HoldReason::emergency: return MonitorTally::emergency;
            default: break;
        }
    }
    return in.programIsOnAir ? MonitorTally::onAir : MonitorTally::neutral;
}

std::string ProgramMonitorRules::titleHelp(bool programDelayEnabled, const ProgramDelayState& delayState,
                                           int64_t delayFrames, const FrameRate& rate) {
    if (!programDelayEnabled || delayState.kind() == ProgramDelayState::Kind::off) return "Program: what viewers see.";
    // A rate with a member below 1 counts as 1 frame a second, so the division stays finite.
    const double fps = rate.isValid() ? std::max(rate.fps(), 1.0) : 1.0;
    // Negative frame counts become 0 and the result is rounded to whole seconds: 915 frames at 30
    // fps is 30.5, shown as 31.
    const double seconds = std::round(double(std::max<int64_t>(delayFrames, 0)) / fps);
    return "Program: what viewers see. It runs " + UIFormat::delay(seconds) + " behind live.";
}

std::string ProgramMonitorRules::titleHelp(const ProgramState& program, const RecordingState& recording,
                                           const Clocks& clocks, const AppSettings& settings) {
    return titleHelp(settings.programDelayEnabled(), program.programDelay().state, clocks.delayFrames(),
                     recording.engine().frameRate);
}

// The tests run from the broadest to the narrowest, and the first that applies decides. The title
// and image are filled in before it is known whether a slate is returned at all, so a late nullopt
// discards them.
std::optional<MonitorSlate> ProgramMonitorRules::baseSlate(const ProgramMonitorInputs& in, bool compact) {
    if (!in.programDelayEnabled) return std::nullopt;
    MonitorSlate slate;
    slate.style = MonitorSlate::Style::slate;
    slate.dimsVideo = true;
    // Tested ahead of isDelayBuilding, so an idle capture gives this slate whether or not that
    // flag is set.
    if (!in.captureActive && in.source == ProgramSource::editedDelay) {
        slate.title = "Program Starts with Recording";
        slate.systemImage = "timer";
        slate.message = "Appears " + UIFormat::delay(in.programDelaySeconds) + " after recording starts.";
        return slate;
    }
    if (!in.isDelayBuilding) return std::nullopt;
    // Both flags are required: readyForGo without awaitingGo still reads "Delay Building".
    const bool ready = in.awaitingGo && in.readyForGo;
    slate.title = ready ? "Delay Ready" : "Delay Building";
    slate.systemImage = ready ? "checkmark.circle" : "hourglass";
    if (in.source == ProgramSource::editedDelay) {
        // A compact monitor gets the full slate, for which showsChips returns false; a larger one
        // gets a card and keeps its chip row. The video stays dimmed in both cases.
        slate.style = compact ? MonitorSlate::Style::slate : MonitorSlate::Style::card;
        return slate;
    }
    // Reached when Program shows something other than the delay. Holding media is meant to be
    // seen, so the card leaves the video undimmed, and compact makes no difference.
    if (in.holdingOnAir) {
        slate.style = MonitorSlate::Style::card;
        slate.dimsVideo = false;
        return slate;
    }
    // The delay is building behind another source with no holding media on air, so the picture
    // stays uncovered.
    return std::nullopt;
}

bool ProgramMonitorRules::showsChips(const std::optional<MonitorSlate>& slate) {
    return !slate || slate->style == MonitorSlate::Style::card;
}

// Each source has its own time, and the other arguments are ignored. A missing date gives dashes
// in the clock's layout instead of an empty chip.
std::string ProgramMonitorRules::clockText(ProgramSource source, std::optional<Date> programDate,
                                           std::optional<Date> liveDate, std::optional<Date> replayDate,
                                           double mediaPosition, double mediaDuration) {
    auto dated = [](const std::optional<Date>& date) {
        return date ? TimeFormatter::clockWithTenths(*date) : std::string("--:--:--.-");
    };
    switch (source) {
        case ProgramSource::editedDelay: return dated(programDate);
        case ProgramSource::live: return dated(liveDate);
        case ProgramSource::replay: return dated(replayDate);
        case ProgramSource::media: return TimeFormatter::hms(mediaPosition) + " / " + TimeFormatter::hms(mediaDuration);
    }
    // The switch has no default and covers the four sources; this return serves a value outside
    // them.
    return {};
}

std::string ProgramMonitorRules::clockText(const ProgramState& program, const MediaState& media, const Clocks& clocks) {
    const Clocks& c = clocks;
    return clockText(program.program().source, c.programDate(), c.liveDate(), c.replayDate(), c.mediaPosition(),
                     media.media().player.duration);
}

// The frame number and its rate must belong together: the delayed and live pictures count in the
// engine's rate, a replay in its footage's own rate. An unknown frame gives dashes, while media
// gives no text at all, so a caller can tell "not known yet" from "no timecode here".
std::optional<std::string> ProgramMonitorRules::timecodeText(ProgramSource source, std::optional<int64_t> programFrame,
                                                             std::optional<int64_t> liveFrame,
                                                             std::optional<int64_t> replayFrame,
                                                             const FrameRate& engineRate,
                                                             const FrameRate& footageRate) {
    auto coded = [](const std::optional<int64_t>& frame, const FrameRate& rate) {
        return frame ? TimeFormatter::timecode(*frame, rate) : std::string("--:--:--:--");
    };
    switch (source) {
        case ProgramSource::editedDelay: return coded(programFrame, engineRate);
        case ProgramSource::live: return coded(liveFrame, engineRate);
        case ProgramSource::replay: return coded(replayFrame, footageRate);
        case ProgramSource::media: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> ProgramMonitorRules::timecodeText(const ProgramState& program,
                                                             const RecordingState& recording,
                                                             const FootageQueries& footage, const Clocks& clocks) {
    const Clocks& c = clocks;
    const ProgramSource source = program.program().source;
    // The footage is read only for the replay: it copies the open archive's status.
    return timecodeText(source, c.programFrame(), c.liveFrame(), c.replayFrame(), recording.engine().frameRate,
                        source == ProgramSource::replay ? footage.footage().frameRate : recording.engine().frameRate);
}

// A compact row always has the clock, in its compact form; a larger row has it in operator mode
// only. The timecode needs both the caller's withTimecode and the setting, so either one can turn
// it off.
ProgramMonitorRules::ChipRow ProgramMonitorRules::chipRow(bool compact, bool operatorMode, bool showTimecodeOverlay,
                                                          bool withTimecode) {
    ChipRow row;
    row.clock = compact || operatorMode;
    row.clockCompact = compact;
    row.timecode = withTimecode && showTimecodeOverlay;
    return row;
}

// editedDelay breaks out to the shared last return, so an unlisted value also yields "Delay" and
// the pointer is never null. The strings are literals and need no freeing.
const char* ProgramMonitorRules::sourceName(ProgramSource source) {
    switch (source) {
        case ProgramSource::live: return "Input";
        case ProgramSource::replay: return "Vazaro";
        case ProgramSource::media: return "Media";
        case ProgramSource::editedDelay: break;
    }
    return "Delay";
}

// The way back is named "Delay" for editedDelay and "Input" for any other normal source.
std::string ProgramMonitorRules::bypassHelp(ProgramSource source, ProgramSource normalProgramSource) {
    return std::string("Program is showing ") + sourceName(source) + " without the delay or your edits. Back to " +
           (normalProgramSource == ProgramSource::editedDelay ? "Delay" : "Input") + " (Ctrl+L).";
}

std::string ProgramMonitorRules::bypassTitle(bool shortForm, std::optional<Date> since, Date now) {
    std::string title = shortForm ? "No delay" : "Program bypasses the delay";
    if (!since) return title;
    // The cast drops the fraction, so 59.9 seconds counts as 59 and the text changes on full
    // seconds. The caller supplies now and has to call again for the time to advance.
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - *since).count();
    return title + " \u00B7 " + UIFormat::clock(elapsed);
}

// Fills the badge and the icon texts together from one flag, so the forms can't disagree about
// being on air. The icon's label reuses the badge title for the same reason.
ProgramMonitorRules::AudienceBadge ProgramMonitorRules::audienceBadge(bool programIsOnAir, bool compact) {
    AudienceBadge result;
    result.badge.title = programIsOnAir ? "On Air" : "Off Air";
    result.badge.kind = programIsOnAir ? TallyBadge::Kind::onAir : TallyBadge::Kind::noOutput;
    result.badge.compact = compact;
    result.iconSymbol = programIsOnAir ? "dot.radiowaves.left.and.right" : "antenna.radiowaves.left.and.right.slash";
    result.iconHelp = programIsOnAir
                          ? "On Air: viewers are receiving Program."
                          : "Off Air: nobody is receiving Program yet. Go Live or show the Output Window to send it.";
    result.iconLabel = result.badge.title;
    return result;
}

}  // namespace velmorant
