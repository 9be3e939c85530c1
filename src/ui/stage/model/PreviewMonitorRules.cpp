/*
 * Works out what the Preview monitor shows from one set of model values, keeping no state between
 * calls. derive picks the mode first; the header, tally, channel, slate and overlay flags follow
 * from it. slate gets that mode and returns either a message or nothing, and outside the media and
 * switcher modes its answer decides whether the chips appear. Order matters inside derive: each
 * mode sets a default tally, which a later step replaces when replay is on air. The handlers in
 * Actions are placed in slate buttons and are not called here.
 */
#include "ui/stage/model/PreviewMonitorRules.h"

#include <cmath>

#include "capture/TimeFormatter.h"
#include "ui/kit/model/Theme.h"

namespace velmorant::PreviewMonitorRules {

namespace {

const char* const middleDot = " \u00B7 ";

// With the default Actions the handler passed on is an empty std::function, and calling an empty
// one throws std::bad_function_call. The same holds for the two builders below.
MonitorSlate::Action selectInputAction(const Actions& actions) {
    return {"Select Input\u2026", "Select Input (Ctrl+I). Choose the device to record and its format.", true, true,
            std::nullopt, actions.selectInput};
}
MonitorSlate::Action openProjectAction(const Actions& actions) {
    return {"Open Project\u2026",
            "Open Project\u2026 (Ctrl+O). Brings back a saved show's inputs, overlays and switcher settings.", true,
            false, std::nullopt, actions.openProject};
}
MonitorSlate::Action startRecordingAction(const Actions& actions) {
    return {"Start Recording", "Start Recording (Ctrl+Shift+R). Records the input and starts the delay.", true, true,
            std::nullopt, actions.startRecording};
}

std::string badgeTitle(TallyBadge::Kind kind, bool programIsOnAir, const std::string& emergencyTitle) {
    switch (kind) {
        case TallyBadge::Kind::onAir: return "On Air";
        case TallyBadge::Kind::noOutput: return "Off Air";
        case TallyBadge::Kind::hold: return "Hold";
        case TallyBadge::Kind::safetyHold: return "Hold \u00B7 Safety";
        // Waiting has no wording of its own and reads as on or off air. derive maps the badge's
        // kind by the same test, so change both together or title and kind will disagree.
        case TallyBadge::Kind::waiting: return programIsOnAir ? "On Air" : "Off Air";
        case TallyBadge::Kind::emergency: return emergencyTitle;
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new kind has no title.
    return {};
}

}  // namespace

// The first match wins, so the order of the tests is the priority. A media cue beats everything
// else, including an open archive.
Mode mode(const Inputs& in) {
    if (in.mediaPreviewCue) return Mode::media;
    // Without the program delay, the switcher's Preview goes ahead of the deck. With the delay
    // enabled it has to wait for the parked test below: an unparked deck with replay focus and no
    // archive gives replay, and the same deck parked gives switcher.
    if (!in.programDelayEnabled && in.switcherPreviewOnMonitor) return Mode::switcher;
    // Tested before parking, so an open archive shows even with the deck parked. It needs replay
    // focus; with another focus the archive is passed over.
    if (in.deckFocus == DeckFocus::replay && in.archiveName) return Mode::archive;
    if (in.deckIsParked) return in.switcherPreviewOnMonitor ? Mode::switcher : Mode::live;
    return in.deckFocus == DeckFocus::replay ? Mode::replay : Mode::review;
}

std::string replaySubtitle(double offsetFromLiveSeconds) {
    // A position that is not a finite number never reaches the integer conversion.
    if (!std::isfinite(offsetFromLiveSeconds)) return "Vazaro --:--";
    return "Vazaro " + TimeFormatter::compactOffset(offsetFromLiveSeconds);
}

const char* spokenMode(DeckFocus focus) {
    // Every focus other than replay is announced as editing, DeckFocus::program included.
    return focus == DeckFocus::replay ? "Vazaro mode" : "Edit mode";
}

std::optional<MonitorSlate> mediaSlate(const Inputs& in, const MediaCue& cue) {
    // The unplayable flag describes the item the player holds, so it counts only once that item is
    // this cue's. While the player still holds a different item, the cue is shown as loading.
    if (in.mediaPreviewAssetID == cue.assetID) {
        if (!in.mediaPreviewUnplayable) return std::nullopt;
        return MonitorSlate::dimming("Can't Play " + cue.name, "exclamationmark.triangle",
                                     "The file is missing or can't be read, so it can't be taken. Esc clears Preview.", false);
    }
    return MonitorSlate::dimming("Loading " + cue.name + "\u2026", cue.isImage ? "photo" : "film", std::nullopt, true);
}

std::optional<MonitorSlate> slate(const Inputs& in, Mode mode, const Actions& actions) {
    if (mode == Mode::media && in.mediaPreviewCue) return mediaSlate(in, *in.mediaPreviewCue);
    if (mode != Mode::live) return std::nullopt;
    // Comes before the states because the texts below name the device.
    if (!in.hasDevice)
        return MonitorSlate::dimming("No Input Selected", "cable.connector",
                                     "Select the device your camera or switcher is plugged into, or open a saved project.", false,
                                     {selectInputAction(actions), openProjectAction(actions)});
    const std::string& d = in.deviceName;
    // The recording's state leads. Only idle leaves this switch to consult the monitor's own
    // state; each other case returns.
    switch (in.captureState.kind()) {
        case CaptureState::Kind::error:
            return MonitorSlate::dimming("Recording Stopped", "exclamationmark.triangle", in.captureState.message(), false,
                                         {startRecordingAction(actions)});
        case CaptureState::Kind::starting: return MonitorSlate::dimming("Starting Recording\u2026", "record.circle", std::nullopt, true);
        case CaptureState::Kind::reconnecting:
            return MonitorSlate::dimming("Reconnecting to " + d + "\u2026", "cable.connector", std::nullopt, true);
        case CaptureState::Kind::capturing:
            // While capturing, an unknown signal counts as no signal. The monitor branch below
            // treats unknown differently, as a device still opening.
            if (in.signal == SignalStatus::Kind::locked) return std::nullopt;
            return MonitorSlate::dimming("No Signal", "antenna.radiowaves.left.and.right.slash",
                                         d + middleDot + in.inputName +
                                             " is connected but sending no picture. Check the cable and that the source is on.",
                                         false);
        case CaptureState::Kind::idle: break;
    }
    // Idle does not mean there is no picture: an active monitor with a locked signal needs no
    // slate. If the monitor is not active either, control falls through to the invitation to
    // record.
    if (in.monitorState.isActive()) {
        switch (in.monitorSignal) {
            case SignalStatus::Kind::unknown: return MonitorSlate::dimming("Opening " + d + "\u2026", "cable.connector", std::nullopt, true);
            case SignalStatus::Kind::noSignal:
                return MonitorSlate::dimming("No Signal", "antenna.radiowaves.left.and.right.slash",
                                             d + " is connected but sending no picture. Check the cable and that the source is on.",
                                             false);
            case SignalStatus::Kind::locked: return std::nullopt;
        }
    }
    return MonitorSlate::dimming("Ready to record", "record.circle", "Start recording to see " + d + ".", false,
                                 {startRecordingAction(actions)});
}

ViewState derive(const Inputs& in, bool compact, const Actions& actions) {
    ViewState v;
    v.mode = mode(in);
    // An archive plays out as the replay source too, so both modes count. In any other mode this
    // stays false even when Program shows replay.
    v.replayIsOnProgram = (v.mode == Mode::replay || v.mode == Mode::archive) && in.programSource == ProgramSource::replay;
    MonitorHeader& h = v.header;
    h.subtitleWins = false;
    switch (v.mode) {
        case Mode::live:
            h.title = "Preview", h.titleHelp = previewHelp, h.subtitle = "Live input";
            v.tally = MonitorTally::preview, v.channel = MonitorChannel::live;
            break;
        case Mode::review:
            h.title = "Inspect", h.titleHelp = inspectHelp, h.subtitle = "Editing";
            v.tally = MonitorTally::review, v.channel = MonitorChannel::review;
            break;
        case Mode::replay:
            h.title = "Inspect", h.titleHelp = inspectHelp, h.subtitle = "Vazaro";
            // The offset is not among the inputs; it is read from the clocks when the function is
            // called. The list names the field the lambda reads, so keep the two in step.
            h.subtitleLeaf = ClockLeafFunction{{ClocksSnapshot::Field::replayOffsetFromLiveSeconds}, [](const Clocks& clocks) {
                                                   return replaySubtitle(clocks.replayOffsetFromLiveSeconds());
                                               }};
            v.tally = MonitorTally::replay, v.channel = MonitorChannel::replay;
            break;
        case Mode::archive:
            h.title = "Inspect", h.titleHelp = inspectHelp, h.subtitle = "Archive \u2014 " + in.archiveName.value_or("");
            v.tally = MonitorTally::replay, v.channel = MonitorChannel::replay;
            break;
        case Mode::media:
            // The cue can be dereferenced without a test because mode() gives media only when
            // there is one. The std::string is needed because two C strings cannot be joined with
            // +.
            h.title = "Preview", h.titleHelp = previewHelp, h.subtitle = "Media" + std::string(middleDot) + in.mediaPreviewCue->name;
            h.subtitleSymbol = in.mediaPreviewCue->isImage ? "photo" : "film";
            h.subtitleSymbolRole = Theme::Role::media;
            v.tally = MonitorTally::preview, v.channel = MonitorChannel::mediaPreview;
            v.accessibilityValue = "Media in Preview, not on air";
            break;
        case Mode::switcher: {
            const auto& input = in.switcherPreviewInput;
            h.title = "Preview", h.titleHelp = previewHelp;
            // The Preview id may have no matching input; the subtitle then carries number 0 and an
            // empty name.
            h.subtitle = "Input " + std::to_string(input ? input->number : 0) + middleDot + (input ? input->name : "");
            v.tally = MonitorTally::preview, v.channel = MonitorChannel::switcherPreview;
            // Going from one switcher input to another leaves mode and channel as they are, so the
            // id is what tells their pictures apart.
            v.videoIdentity = in.switcherPreviewID;
            v.accessibilityValue = "Switcher input in Preview, not recorded until you cut to it";
            break;
        }
    }
    v.showsModePicker = in.programDelayEnabled;
    h.titleAccessoryPriority = 0;
    // Must follow the switch, which has just set the replay tally. Replay on Program but off air
    // keeps that tally.
    if (v.replayIsOnProgram && in.programIsOnAir) v.tally = MonitorTally::onAir;
    if (v.mode == Mode::replay || v.mode == Mode::archive)
        v.accessibilityValue = v.replayIsOnProgram ? (in.programIsOnAir ? "On air" : "On program, off air") : "";
    v.slate = slate(in, v.mode, actions);

    v.showsAnglePicker = v.mode == Mode::replay && !in.archiveName && in.hasReplayAngleChoices;
    // Exactly one of the badge, the media time and the not-on-air mark is set. Media mode cannot
    // take the first branch, since replayIsOnProgram needs replay or archive.
    if (v.replayIsOnProgram) {
        TallyBadge badge;
        badge.title = badgeTitle(in.tallyKind, in.programIsOnAir, in.emergencyBadgeTitle);
        // Waiting is resolved to a definite kind: with Program on air it becomes onAir, matching
        // the title "On Air".
        badge.kind = in.tallyKind == TallyBadge::Kind::waiting
                         ? (in.programIsOnAir ? TallyBadge::Kind::onAir : TallyBadge::Kind::noOutput)
                         : in.tallyKind;
        badge.compact = compact;
        badge.help = in.stageBadgeHelp;
        v.badge = badge;
    } else if (v.mode == Mode::media) {
        v.showsMediaTime = true;
    } else {
        v.showsNotOnAir = true;
    }
    v.showsCloseArchive = v.mode == Mode::archive;

    const bool hasSlate = v.slate.has_value();
    if (v.mode == Mode::media) {
        // A still has no length to scrub. The slate is not consulted, so the bar is also present
        // while the media loads.
        v.showsScrubBar = in.mediaPreviewCue && !in.mediaPreviewCue->isImage;
        v.showsLivePiP = !in.programDelayEnabled;
        // Always compact over media, whatever the caller's `compact` says.
        v.livePiPCompact = true;
    } else if (v.mode == Mode::switcher) {
        // The cue must belong to the input now in Preview; a cue left for another input, or a
        // still, gives no bar.
        v.showsSwitcherCueBar = in.switcherMediaCue && in.switcherMediaCue->inputID == in.switcherPreviewID &&
                                !in.switcherMediaCue->isImage;
    } else {
        // Of the modes that reach this branch, only live can have a slate, so review, replay and
        // archive always show the chips.
        v.showsChipCluster = !hasSlate;
        // The live picture has no transport to report. The caution colour below is for review
        // alone, so replay and archive keep the normal one.
        v.showsTransportChip = v.showsChipCluster && v.mode != Mode::live;
        v.transportCaution = v.showsTransportChip && v.mode == Mode::review;
        v.showsLivePiP = v.mode != Mode::live && !in.programDelayEnabled;
        v.livePiPCompact = compact;
    }
    return v;
}

}  // namespace velmorant::PreviewMonitorRules
