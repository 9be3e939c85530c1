// Playlists on Program: starting one from its first playable item, finding the playlist the
// Program player plays, and looking for the media files again when drives come and go. Main
// thread.
#include <set>

#include "app/AppState.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "program/ProgramBus.h"
#include "recording/MountTable.h"
#include "recording/UnmountWatcher.h"
#include "replay/ReplayAudioFeeder.h"

namespace velmorant {

namespace {

std::string kindWord(PlaylistKind kind) {
    switch (kind) {
    case PlaylistKind::preShow:
        return "PRE-SHOW";
    case PlaylistKind::postShow:
        return "POST-SHOW";
    case PlaylistKind::holding:
        return "HOLDING";
    case PlaylistKind::custom:
        return "PLAYLIST";
    }
    return "PLAYLIST";
}

/// Why nothing of the playlist can start: the first unplayable item's missing file, when that
/// asset is still in the library, else the general reason.
std::string refusalDetail(const MediaPlaylist& playlist, const std::map<Uuid, MediaAsset>& assets) {
    for (const PlaylistItem& item : playlist.items) {
        const auto found = assets.find(item.assetID);
        if (found != assets.end() && !found->second.missing) continue;
        if (found == assets.end()) break;
        return found->second.name +
               " is missing. Its file was moved, renamed or is on a drive that isn't connected. Use Locate\u2026 in "
               "Media to find it. Program is unchanged.";
    }
    return "Nothing in it can be played. Program is unchanged.";
}

}  // namespace

void EngineCoordinator::playPlaylist(const MediaPlaylist& playlist, int startAt, const TransitionStyle& transition,
                                     bool keepsReplayDesk) {
    MediaLibrary& library = *media_.mediaLibrary;
    std::set<Uuid> assetIDs;
    for (const PlaylistItem& item : playlist.items) assetIDs.insert(item.assetID);
    for (const Uuid& id : assetIDs) library.checkAvailable(id);
    const std::map<Uuid, MediaAsset> assets = library.assetsByID();
    const std::optional<int> start = playlist.firstPlayableIndex(std::max(startAt, 0), assets);
    if (!start) {
        state_.alertsModel.post(OperatorAlert::Severity::warning, "Can't play " + playlist.name,
                                refusalDetail(playlist, assets));
        AppLog::shared().warning(LogCategory::ui, [&] { return "Not playing " + playlist.name + ": nothing playable"; });
        return;
    }
    cancelPendingTake();
    ProgramBus& bus = *program_.programBus;
    if (!keepsReplayDesk || bus.current() == ProgramSource::replay) {
        if (replayDelay_.replay) replayDelay_.replay->exitToLive();
        if (ReplayEngine* angle = angleReplayEngine()) angle->exitToLive();
        if (replayDelay_.audioFeeder) replayDelay_.audioFeeder->requestReset();
        state_.replay.mutate([](ReplayStatus& replay) { replay.mode = ProgramMode::live; });
    }
    media_.currentPlaylistKind = playlist.kind;
    if (documentHoldsPlaylist(playlist.id) || library.playlist(playlist.id))
        mediaProgram_.programAdHocPlaylist.reset();
    else
        mediaProgram_.programAdHocPlaylist = playlist;
    // The bus shows a source's remembered picture when it switches to it: media that is not on
    // Program yet must not flash its old picture first.
    if (bus.current() != ProgramSource::media) bus.forgetLastFrame(ProgramSource::media);
    bus.switchTo(ProgramSource::media, transition);
    state_.program.mutate([](ProgramStatus& program) { program.source = ProgramSource::media; });
    media_.mediaPlayer->play(playlist, *start);
    library.markUsed(playlist.items[size_t(*start)].assetID);
    AppLog::shared().notice(LogCategory::ui, [&] { return "Playing " + kindWord(playlist.kind) + " " + playlist.name; });
}

bool EngineCoordinator::documentHoldsPlaylist(const Uuid& id) const {
    const auto& documented = state_.mediaModel.mediaDocument().playlists;
    return std::any_of(documented.begin(), documented.end(), [&](const MediaPlaylist& held) { return held.id == id; });
}

std::optional<MediaPlaylist> EngineCoordinator::programPlaylist(const Uuid& id) const {
    if (const MediaPlaylist* playlist = programPlaylistRef(id)) return *playlist;
    return std::nullopt;
}

const MediaPlaylist* EngineCoordinator::programPlaylistRef(const Uuid& id) const {
    for (const MediaPlaylist& playlist : state_.mediaModel.mediaDocument().playlists)
        if (playlist.id == id) return &playlist;
    const auto& adHoc = mediaProgram_.programAdHocPlaylist;
    if (adHoc && adHoc->id == id) return &*adHoc;
    return nullptr;
}

void EngineCoordinator::mediaLibraryChanged() { mediaProgram_.resolvedPaths.clear(); }

}  // namespace velmorant
