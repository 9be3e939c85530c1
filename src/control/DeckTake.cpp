/*
 * Decides whether Preview may go to Program, performs that take, and brings Program back to its
 * normal source. A take goes down one of four paths, tested in order: the switcher's own preview,
 * a media cue that goes through the switcher, any other media cue, then the source Preview derives
 * from the focus. Back first drops an armed take and then either cues the building delay or leaves
 * the replay. The shared delay cue links the two: Back sets it, and taking media over another
 * source clears it.
 */
#include "control/DeckTake.h"

#include "control/DeckCue.h"
#include "control/DeckState.h"
#include "format/UIFormat.h"
#include "program/ProgramSourceName.h"

namespace velmorant {

bool canTake(const DeckValues& v) {
    if (v.switcherPreviewOnMonitor) return !v.switcherTransitioning;
    // Media is judged before the archive test, so an open archive doesn't block a cued item.
    if (v.mediaPreviewCue) return !mediaPreviewIsOnProgram(v);
    if (v.archiveOpen && v.captureRunning) return false;
    const ProgramSource preview = previewSource(v);
    if (preview == ProgramSource::editedDelay) return false;
    return preview != v.programSource;
}

TakeRefusal takeRefusal(const DeckValues& v) {
    using Pair = std::pair<std::string, std::string>;
    // Returning this gives an outer optional that is present but empty inside, meaning refused
    // without a message. Returning std::nullopt leaves the outer one absent, meaning nothing
    // refuses the take.
    const std::optional<Pair> silent;
    if (v.pendingProgramSource) return silent;
    if (v.switcherPreviewOnMonitor) return v.switcherTransitioning ? TakeRefusal(silent) : std::nullopt;
    if (!v.mediaPreviewCue) {
        if (v.archiveOpen) return Pair{"Close the archive to take", "Press Ctrl+L to close it."};
        const ProgramSource preview = previewSource(v);
        if (preview == ProgramSource::editedDelay) return Pair{"Take works from Vazaro or the live input", "Press R for Vazaro."};
        if (preview == v.programSource) return Pair{"Already on Program", ""};
        return std::nullopt;
    }
    const DeckMediaCue& cue = *v.mediaPreviewCue;
    const std::string name(cue.name);
    // The unplayable flag counts only when it belongs to the cued asset, not to another one loaded
    // in the preview player.
    if (v.previewMediaAssetID == cue.assetID && v.previewMediaUnplayable)
        return Pair{"Can't play " + name, "The file is missing or can't be read. Press Esc to clear Preview."};
    if (mediaPreviewIsOnProgram(v)) return Pair{"Already on Program", name + " is playing on Program. Press Esc to clear Preview."};
    return std::nullopt;
}

void take(DeckModel& model) {
    const DeckValues v = model.values();
    if (!canTake(v) || v.pendingProgramSource) return;
    if (v.switcherPreviewOnMonitor) {
        model.actions().switcherCut();
        return;
    }
    if (v.mediaCueTakesThroughSwitcher) {
        model.actions().takeMediaThroughSwitcher(false);
        return;
    }
    if (v.mediaPreviewCue) {
        // Media replacing media keeps a delay cue that is already set; media taken over any other
        // source starts without one.
        if (v.programSource != ProgramSource::media) DeckCue::shared().delayCued.set(false);
        model.actions().takeMediaPreview();
        return;
    }
    const ProgramSource source = previewSource(v);
    model.actions().setProgramSource(source, std::nullopt);
    const DeckValues after = model.values();
    // While the delay runs the switch may only have been armed; then nothing was taken yet.
    if (!after.pendingProgramSource && after.programSource == source) model.postDeckDidTake();
}

namespace {

void cueDelay(DeckModel& model) {
    DeckCue::shared().delayCued.set(true);
    const DeckValues v = model.values();
    if (deckFocus(v) == DeckFocus::replay) {
        // A replay that airs is left alone: it is neither paused nor is the focus moved, so
        // viewers see no change.
        if (!replayAirs(v)) {
            if (v.replay.isPlaying)
                if (DeckServices* services = model.services()) services->pause();
            // Skipped with an archive open, because setDeckFocus would refuse and post its own
            // alert beside the cue note.
            if (!v.archiveOpen) setDeckFocus(model, DeckFocus::program);
        }
    } else if (v.isReviewing) {
        model.actions().exitReview();
    }
    postDelayCuedNote(model);
}

}  // namespace

void returnToProgram(DeckModel& model) {
    // Dropped before the choice below, so Back cancels an armed take on both paths.
    if (model.values().pendingProgramSource) model.setPendingProgramSource(std::nullopt);
    if (backCuesDelay(model.values())) {
        cueDelay(model);
        return;
    }
    if (DeckServices* services = model.services()) services->leaveReplay(true);
}

bool backCuesDelay(const DeckValues& v) {
    return delayIsBuilding(v) && normalProgramSource(v) == ProgramSource::editedDelay &&
           v.programSource == ProgramSource::media;
}

bool backWaitsForCapture(const DeckValues& v) {
    return v.programDelayEnabled && v.delayState == ProgramDelayState::off() && v.programSource == ProgramSource::live &&
           deckIsParked(v) && !v.archiveOpen;
}

void postDelayCuedNote(DeckModel& model) {
    const DeckValues v = model.values();
    // Only called while the delay builds, when the figures exist; without them 0 s is left.
    const double left = v.delayBuild ? secondsLeftToBuild(*v.delayBuild) : 0;
    // Reads, for example, "Delay takes Program when it is ready (in 13 s)." and then names the
    // source that stays. Sent through postRefusal, so pressing Back again while the note shows
    // adds nothing.
    const std::string detail = "Delay takes Program when it is ready (in " + UIFormat::delay(left) + "). " +
                               programSourceName(v.programSource) + " stays on Program until then.";
    postRefusal(model, "Delay cued", detail);
}

}  // namespace velmorant
