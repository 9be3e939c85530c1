/*
 * Works out the deck's focus, what Preview and Program show and the texts about them from one set
 * of model values, and holds the few operations that change focus or refuse an action. The reading
 * functions build on one another: the sidebar gives the focus, the focus decides whether the deck
 * is parked, and that decides Preview's source. The functions that take the model read its values
 * first and then act through its setters, its services or the speech queue. They keep no state
 * here, so values read before a change must be read again after it.
 */
#include "control/DeckState.h"

#include <cmath>

#include "control/DeckSpeech.h"
#include "format/UIFormat.h"

namespace velmorant {

// ---- Terms.

bool delayRuns(const DeckValues& v) { return v.programDelayEnabled && v.delayState != ProgramDelayState::off(); }

bool delayIsBuilding(const DeckValues& v) {
    return v.programDelayEnabled && v.delayState == ProgramDelayState::hold(HoldReason::waitingForFrames);
}

bool replayAirs(const DeckValues& v) { return v.programSource == ProgramSource::replay || v.replayTileOnAir; }

double safeFramesPerSecond(const FrameRate& rate) {
    if (rate.duration <= 0 || rate.timescale <= 0) return 1;
    const double fps = rate.fps();
    // Written as "at least 1, else 1" so that a NaN also gives 1. A rate of half a frame per
    // second gives 1 too, so callers can divide by the result.
    return fps >= 1 ? fps : 1;
}

double secondsLeftToBuild(const DelayBuild& build) {
    // Rounds up so the countdown doesn't reach 0 early: with a target of 20 and 7.4 built, 12.6
    // becomes 13.
    const double left = std::ceil(build.target - build.built);
    return left > 0 ? left : 0;  // also 0 for a NaN
}

bool tallyIsWaiting(const DeckValues& v) {
    return !v.isEmergencyActive && v.programSource == ProgramSource::editedDelay &&
           v.delayState == ProgramDelayState::hold(HoldReason::waitingForFrames);
}

// ---- Focus.

DeckFocus deckFocus(const DeckValues& v) { return v.sidebarIsReplay ? DeckFocus::replay : DeckFocus::program; }

void setDeckFocus(DeckModel& model, DeckFocus focus) {
    const DeckValues v = model.values();
    // Checked before anything changes, so a refused call leaves the armed take and the sidebar as
    // they were.
    if (focus == DeckFocus::program && v.archiveOpen) {
        refuseEditWithArchiveOpen(model);
        return;
    }
    if (focus != deckFocus(v) && v.pendingProgramSource) model.setPendingProgramSource(std::nullopt);
    // The sidebar can show neither section. The focus then already reads as Program, so asking for
    // Program moves the sidebar but keeps an armed take.
    const bool atTarget = focus == DeckFocus::replay ? v.sidebarIsReplay : v.sidebarIsDashboard;
    if (!atTarget) model.showSidebarSection(focus);
}

void refuseEditWithArchiveOpen(DeckModel& model) {
    const DeckValues v = model.values();
    std::string detail = "Edit mode cuts the live program, not ";
    detail += v.archiveOpen ? v.archiveName : std::string_view("the archive");
    detail += ". Close the archive first (Ctrl+L).";
    postRefusal(model, "Close the archive to edit", detail);
}

// ---- Preview and Program.

bool deckIsParked(const DeckValues& v) {
    // With replay focus, an open archive counts as something to show even while the replay mode is
    // live.
    if (deckFocus(v) == DeckFocus::replay) return v.replay.mode == ProgramMode::live && !v.archiveOpen;
    return !v.isReviewing;
}

ProgramSource previewSource(const DeckValues& v) {
    // A media cue wins over focus and parking, so this test has to come first.
    if (v.mediaPreviewCue) return ProgramSource::media;
    if (deckIsParked(v)) return ProgramSource::live;
    return deckFocus(v) == DeckFocus::replay ? ProgramSource::replay : ProgramSource::editedDelay;
}

ProgramSource normalProgramSource(const DeckValues& v) {
    // Overrides the delay setting: with the delay on, the normal source is still the live input
    // while this flag is set.
    if (v.returningToLiveAfterMedia) return ProgramSource::live;
    return v.programDelayEnabled ? ProgramSource::editedDelay : ProgramSource::live;
}

bool programIsOnAir(const DeckValues& v) {
    return v.streamState == StreamState::Kind::live || v.anyExtraStreamLive || v.outputWindowShowing ||
           v.hardwareOutputRunning || (v.ndiOutputRunning && v.ndiReceivers > 0);
}

bool mediaPreviewIsOnProgram(const DeckValues& v) {
    if (!v.mediaPreviewCue || v.programSource != ProgramSource::media) return false;
    const DeckMediaCue& cue = *v.mediaPreviewCue;
    if (!v.programMediaAssetID || *v.programMediaAssetID != cue.assetID) return false;
    if (!v.programMediaIsPlaying) return false;
    if (!cue.playlistID) return true;
    // The same asset can sit in a playlist more than once, so the position must match too. A cue
    // on item 3 isn't on Program while item 1 plays, even with the same asset.
    return v.programMediaPlaylistID == cue.playlistID && v.programMediaItemIndex && *v.programMediaItemIndex == cue.itemIndex;
}

void clearMediaPreviewIfCued(DeckModel& model) {
    if (!model.values().mediaPreviewCue) return;
    if (DeckServices* services = model.services()) services->clearMediaPreview();
}

// ---- Texts.

std::string onAirTitle(const DeckValues& v) {
    if (v.isEmergencyActive) return std::string(v.emergencyBadgeTitle);
    // Hold reasons matter only while Program shows the delayed program. On any other source the
    // title falls through to On Air or Off Air, as it also does for the mediaOnProgram hold.
    if (v.programSource == ProgramSource::editedDelay && v.delayState.isHold()) {
        switch (*v.delayState.holdReason()) {
            case HoldReason::operatorPause: return "Hold";
            case HoldReason::safety: return "Hold \u00B7 Safety";
            case HoldReason::emergency: return std::string(v.emergencyBadgeTitle);
            case HoldReason::waitingForFrames:
                if (!v.delayBuild) return "Building";
                return "Building \u00B7 " + UIFormat::delay(secondsLeftToBuild(*v.delayBuild));
            case HoldReason::mediaOnProgram: break;
        }
    }
    return programIsOnAir(v) ? "On Air" : "Off Air";
}

namespace {

const char* safetyWord(SafetyLevel level) {
    switch (level) {
        case SafetyLevel::safe: return "safe";
        case SafetyLevel::warning: return "delay low";
        case SafetyLevel::critical: return "do not go live";
        case SafetyLevel::off: return "off";
    }
    return "off";
}

// Changes ASCII letters only, so the bytes of the middle dot in "Hold · Safety" pass through
// intact.
void toLower(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

}  // namespace

std::string programAccessibilitySummary(const DeckValues& v) {
    const bool runs = delayRuns(v);
    std::string text = "Program: ";
    switch (v.programSource) {
        case ProgramSource::live: text += runs ? "live input, bypassing the delay" : "live input"; break;
        case ProgramSource::replay: text += "replay"; break;
        case ProgramSource::media:
            text += "media";
            if (!v.programMediaAssetName.empty()) (text += ' ') += v.programMediaAssetName;
            break;
        case ProgramSource::editedDelay: {
            // A running delay is spoken at its measured length, 750 frames at 25 fps being 30
            // seconds; otherwise the configured length is used.
            const double seconds = runs ? double(v.delayFrames) / safeFramesPerSecond(v.frameRate) : v.programDelaySeconds;
            text += "delay " + UIFormat::spokenDuration(seconds);
            break;
        }
    }
    std::string title = onAirTitle(v);
    toLower(title);
    text += ", " + title;
    // The title says "building" here and so hides whether viewers see Program; this adds it back.
    if (tallyIsWaiting(v)) text += programIsOnAir(v) ? ", on air" : ", off air";
    if (runs && v.delayState != ProgramDelayState::hold(HoldReason::waitingForFrames))
        (text += ", ") += safetyWord(v.safety);
    return text;
}

// ---- Refusals.

void postRefusal(DeckModel& model, std::string_view title, std::string_view detail) {
    // The title is the key: a repeat while the first alert still shows is neither added nor
    // spoken, even when its detail differs.
    if (model.hasAlertTitled(title)) return;
    const Uuid id = Uuid::random();
    DeckSpeech& speech = DeckSpeech::shared();
    // Marked before it is added, so that the announcer of new alerts does not speak it again.
    speech.markSpoken(id);
    model.appendAlert(id, false, std::string(title), std::string(detail));
    std::string line(title);
    if (detail.empty()) {
        line += '.';
    } else {
        line += ". ";
        line += detail;
    }
    speech.say(line, false);
}

}  // namespace velmorant
