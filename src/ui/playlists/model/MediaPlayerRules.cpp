/*
 * Derives the player panel's texts and control values from a media status and the current Program
 * source. PlayerPanelState::from gathers them into one snapshot, using isLoaded and kindTitle on
 * the way; the other helpers format times and volume on their own. Non-finite numbers are replaced
 * in the volume, scrub range and panel duration before they are used.
 */
#include "ui/playlists/model/MediaPlayerRules.h"

#include <algorithm>
#include <cmath>

#include "format/UIFormat.h"
#include "ui/mediaviews/model/MediaPoolFormat.h"

namespace velmorant {

namespace MediaPlayerTexts {

// A playlist that has ended still counts as loaded while media is the Program source; on another
// source, ending unloads it.
bool isLoaded(const MediaPlayerStatus& status, ProgramSource programSource) {
    return status.playlistID.has_value() && (programSource == ProgramSource::media || !status.ended);
}

std::string kindTitle(std::optional<PlaylistKind> kind) {
    if (!kind) return "";
    switch (*kind) {
    case PlaylistKind::preShow: return "Pre-Show";
    case PlaylistKind::postShow: return "Post-Show";
    case PlaylistKind::holding: return "Holding";
    case PlaylistKind::custom: return "Playlist";
    }
    return "";
}

std::string timeText(double position, double duration) {
    return MediaPoolFormat::clock(position) + " / " + MediaPoolFormat::clock(duration);
}

std::string spokenTime(double position, double duration) {
    return UIFormat::spokenDuration(position) + " of " + UIFormat::spokenDuration(duration);
}

// The finite test comes first because std::max would hand a NaN first argument back. A 0.4 s item
// gets a range of 1.
double scrubRange(double duration) { return std::isfinite(duration) ? std::max(duration, 1.0) : 1.0; }

int volumePercent(float volume) {
    // clamp lets NaN through, and converting NaN to int is undefined.
    if (std::isnan(volume)) return 0;
    return static_cast<int>(std::round(std::clamp(static_cast<double>(volume), 0.0, 1.0) * 100));
}

std::string programRemaining(const MediaPlayerStatus& status, double position) {
    // An image with a positive duration counts down like a video.
    if (status.isImage && !(status.duration > 0)) return "Still";
    const double left = status.duration - (std::isfinite(position) ? position : 0);
    // At 30 s into a 90 s item this is a minus sign and the clock of 60; a NaN duration reads as
    // zero left.
    return "\u2212" + MediaPoolFormat::clock(std::isnan(left) ? 0 : left);
}

}  // namespace MediaPlayerTexts

PlayerPanelState PlayerPanelState::from(const MediaStatus& media, ProgramSource programSource, bool programIsOnAir) {
    PlayerPanelState state;
    const auto& player = media.player;
    state.loaded = MediaPlayerTexts::isLoaded(player, programSource);
    state.mediaOnProgram = programSource == ProgramSource::media;
    state.onAir = state.mediaOnProgram && programIsOnAir;
    state.label = state.onAir ? "On Air" : state.mediaOnProgram ? "Program" : "Program player";
    state.name = state.loaded ? player.assetName : "Nothing loaded";
    if (state.loaded) {
        // itemIndex counts from zero, so index 2 of 5 Holding items reads "Holding 3/5"; without
        // an index the first item is assumed.
        const int n = player.itemIndex ? *player.itemIndex + 1 : 1;
        state.position = MediaPlayerTexts::kindTitle(media.playlistKind) + " " + std::to_string(n) + "/" +
                         std::to_string(media.itemCount);
    }
    state.duration = std::isfinite(player.duration) ? player.duration : 0;
    // Tested before isPlaying, so a player running while another source is on Program still offers
    // "Play on Program" and not a pause.
    if (!state.mediaOnProgram) {
        state.playTitle = "Play on Program";
        state.playShowsTitle = true;
        state.playSymbol = "play.fill";
        state.playHelp = "Play on Program. Viewers see it at once if you're on air.";
    } else if (!player.isPlaying) {
        state.playTitle = "Play Media";
        state.playSymbol = "play.fill";
        state.playHelp = "Play Media on Program.";
    } else {
        state.playTitle = "Pause Media";
        state.playSymbol = "pause.fill";
        state.playHelp = "Pause Media. Viewers see the paused frame.";
    }
    state.isMuted = player.isMuted;
    // Any non-finite volume becomes 0, and a finite one is held to 0 through 1.
    state.volume = std::isfinite(player.volume) ? std::clamp(player.volume, 0.0f, 1.0f) : 0.0f;
    return state;
}

}  // namespace velmorant
