/*
 * Routes the transport, marking and mode commands to the replay player or the review player,
 * whichever the deck's focus selects. Commands that can change what Preview shows run inside
 * withPendingSourceRule, which drops an armed take if Preview's source changed. Commands that jump
 * the playhead first ask replayJumpWouldAir, which posts the refusal itself, so the caller just
 * returns. The rest reads head position and speed, explains why Hold, Kill, Emergency or Blade
 * can't act, and restores Program after a stream reconnection.
 */
#include "control/DeckTransport.h"
#include "format/AlertTitles.h"

#include <algorithm>
#include <cmath>

#include "control/DeckCue.h"
#include "control/DeckSpeech.h"
#include "control/DeckState.h"
#include "format/UIFormat.h"
#include "replay/ReplayInputDevice.h"

namespace velmorant {

namespace {

bool vazaro(const DeckValues& v) { return deckFocus(v) == DeckFocus::replay; }

/// Seconds of `frame` frames at `rate` (0 with a zero member).
double secondsOfFrames(int64_t frame, const FrameRate& rate) {
    if (rate.duration <= 0 || rate.timescale <= 0) return 0;
    // One frame lasts duration / timescale seconds: 300 frames at 1001/30000 make 10.01 s.
    return double(frame) * double(rate.duration) / double(rate.timescale);
}

Date dateAfter(Date start, double seconds) {
    // The cast to the clock's own tick is explicit because converting from floating-point seconds
    // can lose a fraction.
    return start + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

// ---- Readings.

bool deckIsPlaying(const DeckValues& v) { return vazaro(v) ? v.replay.isPlaying : v.review.isPlaying; }

ReplaySpeed deckSpeed(const DeckValues& v) { return vazaro(v) ? v.replay.speed : v.review.speed; }

std::optional<int64_t> deckHeadFrame(const DeckValues& v) {
    if (vazaro(v)) return v.replayFrame;
    // Outside review there is no head, even if a review frame is still present in the values.
    return v.isReviewing ? v.reviewFrame : std::nullopt;
}

int64_t deckFramesPerSecond(const DeckValues& v) {
    const double fps = safeFramesPerSecond(vazaro(v) ? v.footageFrameRate : v.frameRate);
    // Rounded to the nearest whole rate, so 29.97 counts as 30.
    const int64_t whole = int64_t(std::round(fps));
    return std::max<int64_t>(whole, 1);
}

std::optional<Date> deckHeadDate(const DeckValues& v) {
    if (vazaro(v)) {
        // A date supplied with the position wins. Otherwise it is counted from the start of the
        // series: frame 250 at 25 fps is 10 s after it. Replay uses the footage's start and rate,
        // review those of the program.
        if (v.replayDate) return v.replayDate;
        if (v.replayFrame && v.footageSeriesStartDate)
            return dateAfter(*v.footageSeriesStartDate, secondsOfFrames(*v.replayFrame, v.footageFrameRate));
        return std::nullopt;
    }
    if (!v.isReviewing) return std::nullopt;
    if (v.reviewDate) return v.reviewDate;
    if (v.reviewFrame && v.seriesStartDate)
        return dateAfter(*v.seriesStartDate, secondsOfFrames(*v.reviewFrame, v.frameRate));
    return std::nullopt;
}

// ---- The player in focus.

void deckSetSpeed(DeckModel& model, ReplaySpeed speed) {
    if (!vazaro(model.values())) return model.actions().reviewSetSpeed(speed);
    if (DeckServices* services = model.services()) services->setSpeed(speed);
}

void deckPlayPause(DeckModel& model) {
    // Starting or stopping can change what Preview shows, and an armed take was meant for the
    // earlier source, so the rule compares the source before and after.
    withPendingSourceRule(model, [&] {
        const DeckValues v = model.values();
        if (!vazaro(v)) return model.actions().reviewTogglePlayPause();
        DeckServices* services = model.services();
        if (!services) return;
        if (v.replay.isPlaying) services->pause();
        else services->play();
    });
}

void deckPause(DeckModel& model) {
    DeckServices* services = model.services();
    if (!services) return;
    if (vazaro(model.values())) services->pause();
    else services->pauseReview();
}

void deckShuttleReverse(DeckModel& model) {
    withPendingSourceRule(model, [&] {
        if (vazaro(model.values())) model.actions().shuttleReverse();
        else model.actions().reviewShuttleReverse();
    });
}

void deckShuttleForward(DeckModel& model) {
    withPendingSourceRule(model, [&] {
        if (vazaro(model.values())) model.actions().shuttleForward();
        else model.actions().reviewShuttleForward();
    });
}

void deckStep(DeckModel& model, int64_t frames) {
    // Asked before the rule starts, so a refused step touches neither the player nor an armed
    // take.
    if (replayJumpWouldAir(model, "Stepping")) return;
    withPendingSourceRule(model, [&] {
        if (!vazaro(model.values())) return model.actions().reviewStep(frames);
        if (DeckServices* services = model.services()) services->step(frames);
    });
}

void deckNudge(DeckModel& model, double seconds) {
    if (replayJumpWouldAir(model, "Moving the replay")) return;
    withPendingSourceRule(model, [&] {
        const DeckValues v = model.values();
        if (vazaro(v)) return model.actions().seekRelative(seconds);
        // Review moves in frames, so the time is converted: 5 s at 29.97 fps is 149.85, which
        // rounds to 150. A negative time steps back.
        const double frames = std::round(safeFramesPerSecond(v.frameRate) * seconds);
        // Converting a double that doesn't fit into int64_t is undefined behaviour. The clamp to
        // 2^62 either way keeps the value in range, and infinity or NaN becomes a step of 0.
        model.actions().reviewStep(std::isfinite(frames) ? int64_t(std::clamp(frames, -0x1p62, 0x1p62)) : 0);
    });
}

void deckSeek(DeckModel& model, int64_t toFrame) {
    if (replayJumpWouldAir(model, "Moving the replay")) return;
    withPendingSourceRule(model, [&] {
        if (!vazaro(model.values())) return model.actions().reviewSeek(toFrame);
        if (DeckServices* services = model.services()) services->seek(toFrame);
    });
}

void deckGoTo(DeckModel& model) {
    if (replayJumpWouldAir(model, "Re-cueing the replay")) return;
    withPendingSourceRule(model, [&] {
        const DeckValues v = model.values();
        if (!vazaro(v)) {
            // In Edit focus this goes to the frame Program is at; when that is unknown, nothing
            // moves.
            if (v.programFrame) model.actions().reviewSeek(*v.programFrame);
            return;
        }
        if (DeckServices* services = model.services()) services->enterReplay();
    });
}

void deckSetIn(DeckModel& model) {
    if (vazaro(model.values())) model.actions().markIn();
    else model.actions().setEditIn();
}

void deckSetOut(DeckModel& model) {
    if (vazaro(model.values())) model.actions().markOut();
    else model.actions().setEditOut();
}

void deckSaveClip(DeckModel& model) {
    if (vazaro(model.values())) model.actions().saveClip(std::nullopt);
    else model.actions().saveEditSelectionAsClip();
}

// ---- Modes.

void deckEngage(DeckModel& model, DeckFocus focus) {
    if (focus == DeckFocus::replay) {
        if (model.values().pendingProgramSource) model.setPendingProgramSource(std::nullopt);
        // The cue goes before the focus changes because previewSource puts media first: left in
        // place, it would hide the replay being entered.
        clearMediaPreviewIfCued(model);
        setDeckFocus(model, DeckFocus::replay);
        if (DeckServices* services = model.services()) services->enterReplay();
        // Read again because entering the replay may have changed the switcher's state tested
        // below.
        const DeckValues v = model.values();
        if (!v.programDelayEnabled && v.switcherHasReplayInput && !v.replayInputIsLive)
            model.actions().switcherPreview(ReplayInputDevice::inputID);
        return;
    }
    const DeckValues v = model.values();
    // With the delay setting off, Edit mode is ignored without a message.
    if (!v.programDelayEnabled) return;
    // setDeckFocus makes the same test, but only after the armed take and the media cue would have
    // been cleared; testing here keeps both on a refusal.
    if (v.archiveOpen) {
        refuseEditWithArchiveOpen(model);
        return;
    }
    if (v.pendingProgramSource) model.setPendingProgramSource(std::nullopt);
    clearMediaPreviewIfCued(model);
    setDeckFocus(model, DeckFocus::program);
    model.actions().enterReview();
}

void deckDelayedLive(DeckModel& model) {
    const DeckValues v = model.values();
    // The focus isn't asked, since this command moves to the replay whatever the focus was. Unlike
    // replayJumpWouldAir, it refuses only when viewers can see Program, not when the replay merely
    // sits on it.
    if (replayAirs(v) && programIsOnAir(v) && !model.altKeyHeld()) {
        postRefusal(model, "Vazaro is on air",
                    "Delayed Live would move the replay viewers see. Press Back to take Vazaro off air first, or hold "
                    "Alt to do it on air.");
        return;
    }
    withPendingSourceRule(model, [&] {
        clearMediaPreviewIfCued(model);
        setDeckFocus(model, DeckFocus::replay);
        if (DeckServices* services = model.services()) services->enterDelayedLive();
    });
}

// Undoes one thing per call and returns whether there was something to undo. With a media cue
// during review, the first call clears the cue and the second leaves review. False means the deck
// changed nothing, so the caller can still use the key for something else.
bool deckPark(DeckModel& model) {
    const DeckValues v = model.values();
    DeckServices* services = model.services();
    if (v.mediaPreviewCue) {
        if (services) services->clearMediaPreview();
        return true;
    }
    if (vazaro(v)) {
        // With an archive open, parking goes no further than pausing; a second call finds it
        // paused and returns false.
        if (v.archiveOpen) {
            if (!v.replay.isPlaying) return false;
            if (services) services->pause();
            return true;
        }
        if (v.replay.mode == ProgramMode::live) return false;
        // Esc never takes the replay off Program.
        if (v.programSource != normalProgramSource(v) || v.replayTileOnAir) return false;
        if (v.pendingProgramSource) model.setPendingProgramSource(std::nullopt);
        if (services) services->leaveReplay(true);
        return true;
    }
    if (!v.isReviewing) return false;
    if (v.pendingProgramSource) model.setPendingProgramSource(std::nullopt);
    model.actions().exitReview();
    return true;
}

// Both asks and refuses: true means the alert has been posted and the caller must stop. It applies
// only with replay focus while the replay airs, and holding Alt lets the jump through. The action
// text becomes the subject of the detail, as in "Stepping would show on Program."
bool replayJumpWouldAir(DeckModel& model, std::string_view action) {
    const DeckValues v = model.values();
    if (!vazaro(v) || !replayAirs(v) || model.altKeyHeld()) return false;
    // The wording also sets the title. "Vazaro is on air" and "Vazaro is on Program" are separate
    // alerts to postRefusal, so one doesn't suppress the other.
    const std::string_view where = programIsOnAir(v) ? "on air" : "on Program";
    std::string title = "Vazaro is ";
    title += where;
    std::string detail(action);
    detail += " would show on Program. Cut away from the replay (or press Back) first, or hold Alt to do it ";
    (detail += where) += '.';
    postRefusal(model, title, detail);
    return true;
}

void jumpToMarker(DeckModel& model, int direction) {
    if (direction == 0) return;
    const DeckValues v = model.values();
    if (!vazaro(v) && v.archiveOpen) return;
    // Without a head position the search starts from the footage's live frame.
    const std::optional<int64_t> origin = deckHeadFrame(v) ? deckHeadFrame(v) : v.footageLiveFrame;
    if (!origin) return;
    // The nearest marker in frame order, equal frames in list order (as a stable sort keeps
    // them): going back, the last of the nearest; going forward, the first. Found in one pass,
    // without copying the list.
    const ReplayMarker* found = nullptr;
    for (const ReplayMarker& marker : v.markers) {
        if (direction < 0) {
            // With markers at 100, 200, 200 and 300, going back from 250 finds the second 200, and
            // going forward from 150 the first. A marker exactly at the origin never matches, so
            // repeated jumps move on instead of sticking.
            if (marker.frame < *origin && (!found || marker.frame >= found->frame)) found = &marker;
        } else if (marker.frame > *origin && (!found || marker.frame < found->frame)) {
            found = &marker;
        }
    }
    if (!found) return;
    // Id and frame are copied out before the model changes, so the pointer into the marker list
    // isn't used after that.
    const Uuid id = found->id;
    const int64_t frame = found->frame;
    // Selected before the seek, so the marker stays selected even when the seek is refused because
    // the replay airs.
    model.setSelectedMarkerID(id);
    deckSeek(model, frame);
}

void deckToggleHold(DeckModel& model) {
    const ProgramDelayState state = model.values().delayState;
    // Only an operator pause or an emergency hold is resumed here. In other states, a safety hold
    // among them, the command asks for an operator hold.
    if (state == ProgramDelayState::hold(HoldReason::operatorPause) || state == ProgramDelayState::hold(HoldReason::emergency))
        model.actions().deckResumeProgram();
    else
        model.actions().deckHoldProgram();
}

DeckRefusal safetyRailRefusal(const DeckValues& v, std::string_view action) {
    // Any state but off, holds included, lets the action through; the two refusals below tell a
    // delay switched off from one that has nothing recorded yet.
    if (v.delayState != ProgramDelayState::off()) return std::nullopt;
    if (!v.programDelayEnabled)
        return std::pair<std::string, std::string>{
            AlertTitles::programDelayIsOff, "Turn on Program Delay (the switch in the delay band) to use Hold, Kill and Emergency."};
    return std::pair<std::string, std::string>{std::string(action) + " waits for recording",
                                               "Start recording (Ctrl+Shift+R) to use Hold, Kill and Emergency."};
}

DeckRefusal bladeRefusal(const DeckValues& v) {
    if (!delayRuns(v))
        return std::pair<std::string, std::string>{"Blade needs the program delay",
                                                   "Turn on Program Delay (the switch in the delay band) and start recording."};
    // The cursor must be strictly ahead of Program: with Program at frame 1000, a cursor at 1000
    // is refused and one at 1001 accepted. A missing cursor or program frame refuses too.
    if (v.editCursor && v.programFrame && *v.programFrame < *v.editCursor) return std::nullopt;
    return std::pair<std::string, std::string>{"Blade works on what has not aired yet",
                                               "Move the playhead into the green, not-yet-aired part first."};
}

// Reconnecting while the delay builds can move Program to the delay and its held frame. This notes
// the source and the delay cue beforehand, then puts live or media back; a replay isn't put back,
// and the operator is told so.
void deckReconnectStream(DeckModel& model) {
    const DeckValues before = model.values();
    const bool building = delayIsBuilding(before);
    const ProgramSource source = before.programSource;
    // Saved before reconnecting, because the reconnection or the switch back may change it.
    const bool cued = DeckCue::shared().delayCued();
    DeckServices* services = model.services();
    if (services) services->reconnectStream();
    const DeckValues after = model.values();
    // Nothing needs restoring if Program was on the delay already, the delay wasn't building, or
    // the source came through unchanged.
    if (source == ProgramSource::editedDelay || !building || after.programSource == source) return;
    // A take armed by now would compete with the source being restored.
    if (after.pendingProgramSource) model.setPendingProgramSource(std::nullopt);
    switch (source) {
        case ProgramSource::live:
            if (services) services->setProgramSource(ProgramSource::live, TransitionStyle::cut());
            break;
        case ProgramSource::media: model.actions().setProgramSource(ProgramSource::media, std::nullopt); break;
        case ProgramSource::replay: {
            std::string message = "Going live again put Delay on Program, so viewers see its held frame";
            if (const auto& build = model.values().delayBuild)
                message += " until the delay is ready (in " + UIFormat::delay(secondsLeftToBuild(*build)) + ")";
            message += ". Cue your replay and take it again if you need it.";
            // Posted directly instead of through postRefusal, so it appears even if an alert with
            // this title is still showing, and is spoken with high priority. The id is marked as
            // spoken before the alert is added, so the announcer of new alerts skips it.
            const Uuid id = Uuid::random();
            DeckSpeech& speech = DeckSpeech::shared();
            speech.markSpoken(id);
            model.appendAlert(id, true, "Vazaro left Program", message);
            speech.say("Vazaro left Program. " + message, true);
            return;  // the delay cue stays as the reconnection left it
        }
        case ProgramSource::editedDelay: return;
    }
    // Reached after live or media was put back, so the cue again says what it said before the
    // reconnection.
    DeckCue::shared().delayCued.set(cued);
}

}  // namespace velmorant
