/*
 * Freezes the delayed Program, puts the configured fallback over it, and takes it all down again.
 * An emergency leaves traces in several places: the engine's hold, the host's flag, the clock's
 * slate, the alerts and mediaPlaylist_, which is set only when Program was switched to media.
 * clear and endStale both undo everything but the hold; clear alone then resumes the engine. A new
 * trace left by cut has to be removed in both.
 */
#include "delaychannel/EmergencyCut.h"

#include <string>
#include <utility>

#include "delay/ProgramDelayEngine.h"
#include "delaychannel/DelayChannelService.h"
#include "delaychannel/EmergencyCutHost.h"
#include "diagnostics/AppLog.h"
#include "format/AlertTitles.h"
#include "media/MediaPlayer.h"
#include "program/ProgramBus.h"
#include "program/ProgramClock.h"

namespace velmorant {

namespace {

// Alerts are withdrawn by title, so raising and withdrawing have to use the same text.
constexpr const char* mediaUnavailableTitle = "Emergency media unavailable";

// The cut's alerts tell of a hold that is over: a critical alert would otherwise stay listed
// until the operator dismissed it by hand.
void withdrawAlerts(EmergencyCutHost& host) {
    host.withdraw(AlertTitles::emergencyCut);
    host.withdraw(mediaUnavailableTitle);
}

std::string fallbackLogWord(const EmergencyFallback& fallback) {
    switch (fallback.kind()) {
    case EmergencyFallback::Kind::freezeLastFrame:
        return "Freeze last clean frame";
    case EmergencyFallback::Kind::black:
        return "Black";
    case EmergencyFallback::Kind::media:
        return "Holding media";
    }
    // Reached only for a value outside the enumerators. It reads as the freeze because cut does
    // nothing beyond the hold for such a value either.
    return "Freeze last clean frame";
}

}  // namespace

EmergencyCut::EmergencyCut(Environment environment) : environment_(std::move(environment)) {}

void EmergencyCut::cut() {
    ProgramDelayEngine* engine = environment_.channel->engine();
    // Checked before anything is changed, so without an engine no flag, slate or alert is left
    // behind.
    if (!engine) return;
    EmergencyCutHost& host = *environment_.host;
    // A take still on its way could otherwise replace what the emergency shows.
    host.cancelPendingTake();
    host.setEmergencyActive(true);
    // Held before the fallback is even read, so the freeze does not depend on which fallback is
    // set or whether its media can play.
    engine->hold(HoldReason::emergency);
    const EmergencyFallback fallback = host.fallback();
    bool mediaUnavailable = false;
    switch (fallback.kind()) {
    case EmergencyFallback::Kind::freezeLastFrame:
        break;
    case EmergencyFallback::Kind::black:
        environment_.programClock->setSlate(ProgramSlate::black);
        break;
    case EmergencyFallback::Kind::media: {
        const Uuid assetID = fallback.assetID();
        if (!host.assetAvailable(assetID)) {
            // Program stays on the held frame.
            mediaUnavailable = true;
            break;
        }
        MediaPlaylist playlist;
        playlist.name = "Emergency";
        playlist.kind = PlaylistKind::custom;
        playlist.loopAll = true;
        playlist.autoAdvance = true;
        playlist.transition = TransitionStyle::cut();
        playlist.endAction = PlaylistEndAction::holdLastFrame;
        playlist.append(assetID);
        // Kept as the mark that the bus was moved to media; clear and endStale stop the player and
        // switch the bus only when it is there.
        mediaPlaylist_ = playlist;
        // Program's media status names the playlist on air: this one, not the one played before.
        host.playsAdHoc(playlist);
        environment_.programBus->switchTo(ProgramSource::media, TransitionStyle::cut());
        host.programShows(ProgramSource::media);
        host.programPlayer().play(playlist, 0);
        break;
    }
    }
    AppLog::shared().error(LogCategory::replay,
                           [&] { return "EMERGENCY CUT \u2014 fallback: " + fallbackLogWord(fallback); });
    host.critical(AlertTitles::emergencyCut, "Program is held. Remove the problem section, then RESUME.");
    if (mediaUnavailable) {
        // The log line names the configured fallback; the operator also hears that it did not play.
        AppLog::shared().warning(LogCategory::replay,
                                 [] { return std::string("Emergency media unavailable: holding the last frame"); });
        host.warn(mediaUnavailableTitle, "Holding the last frame.");
    }
}

// Works without an engine too: the flag, slate, media and alerts go in any case, and only the
// resume is skipped.
void EmergencyCut::clear() {
    EmergencyCutHost& host = *environment_.host;
    host.cancelPendingTake();
    host.setEmergencyActive(false);
    environment_.programClock->setSlate(std::nullopt);
    // After a freeze, black or unavailable media the bus is left alone, since cut did not switch
    // it.
    if (mediaPlaylist_) {
        host.programPlayer().stop();
        mediaPlaylist_.reset();
        environment_.programBus->switchTo(ProgramSource::editedDelay, TransitionStyle::cut());
        host.programShows(ProgramSource::editedDelay);
    }
    withdrawAlerts(host);
    // Comes last, once the fallback has been told to leave Program.
    if (ProgramDelayEngine* engine = environment_.channel->engine()) engine->resume();
}

void EmergencyCut::endStale() {
    EmergencyCutHost& host = *environment_.host;
    ProgramClock& clock = *environment_.programClock;
    // Any one trace is enough to go on, so a half-ended emergency, such as a slate without the
    // flag, is cleaned up as well.
    if (!host.emergencyActive() && !clock.slate() && !mediaPlaylist_) return;
    host.setEmergencyActive(false);
    clock.setSlate(std::nullopt);
    withdrawAlerts(host);
    if (mediaPlaylist_) {
        mediaPlaylist_.reset();
        host.programPlayer().stop();
        ProgramBus& bus = *environment_.programBus;
        // If Program has moved to another source since the cut, that choice stands.
        if (bus.current() == ProgramSource::media) {
            // The delay is shown again only if its setting is on and an engine still exists;
            // otherwise Program goes to live.
            const ProgramSource to = host.delayEnabled() && environment_.channel->engine() ? ProgramSource::editedDelay
                                                                                            : ProgramSource::live;
            bus.switchTo(to, TransitionStyle::cut());
            host.programShows(to);
        }
    }
    AppLog::shared().notice(LogCategory::replay, [] {
        return std::string("The Emergency Cut ended with its recording: Program shows the bus again");
    });
}

}  // namespace velmorant
