// Media takes: the previewed item goes to Program once the Program player shows its first
// picture, or half a second later at the latest. When the Program player cannot load it, Program
// goes back to the item it played, at its position, or holds, or stays as it was. A take id
// guards every step, so a take that was cancelled or replaced never acts. Main thread.
#include "app/AppState.h"
#include "base/MainScheduler.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "mediaservice/MediaService.h"
#include "program/ProgramBus.h"

namespace velmorant {

void EngineCoordinator::takeMediaPreview() {
    if (replayDelay_.pendingTake) return;
    const std::optional<MediaCue> cue = state_.mediaPreviewCue();
    const MediaService& preview = *media_.service;
    if (!cue || !preview.previewPlaylist() || !preview.previewItemID()) return;
    const Uuid id = Uuid::random();
    replayDelay_.pendingTake = id;
    preview.previewPlayer()->snapshot([hop = mainHop(), id, cue = *cue, cued = *preview.previewPlaylist(),
                                       itemID = *preview.previewItemID()](const MediaPlayerStatus& status, double seconds) {
        hop([=](EngineCoordinator& self) { self.beginTake(id, cue, cued, itemID, status, seconds); });
    });
}

void EngineCoordinator::beginTake(const Uuid& id, const MediaCue& cue, const MediaPlaylist& cued, const Uuid& itemID,
                                  const MediaPlayerStatus& preview, double seconds) {
    if (replayDelay_.pendingTake != id) return;
    MediaService& media = *media_.service;
    // An edit that reached the preview meanwhile is what plays.
    const MediaPlaylist playlist =
        media.previewPlaylist() && media.previewPlaylist()->id == cued.id ? *media.previewPlaylist() : cued;
    const std::optional<int> index = playlist.indexOfItem(itemID);
    const bool available = media.library().checkAvailable(cue.assetID);
    if (!index || preview.assetID != cue.assetID || preview.unplayable || !available) {
        replayDelay_.pendingTake.reset();
        state_.alertsModel.post(OperatorAlert::Severity::warning, "Can't play " + cue.name,
                                "The file is missing or can't be read. Program is unchanged.");
        AppLog::shared().warning(LogCategory::ui, [&] { return "Take refused: " + cue.name + " cannot be played"; });
        return;
    }
    const double start = cue.isImage ? 0 : seconds;

    std::optional<TakeRestore>& takeRestore = mediaProgram_.takeRestore;
    takeRestore.reset();
    const auto [program, position] = media.programPlayer()->statusAndSeconds();
    if (program_.programBus->current() == ProgramSource::media && program.playlistID && program.itemIndex &&
        !program.ended) {
        const std::optional<MediaPlaylist> playing = programPlaylist(*program.playlistID);
        if (playing && *program.itemIndex >= 0 && size_t(*program.itemIndex) < playing->items.size())
            takeRestore = TakeRestore{*playing,
                                      playing->items[size_t(*program.itemIndex)].id,
                                      program.assetName,
                                      position,
                                      program.isPlaying,
                                      statusNow(),
                                      media.currentPlaylistKind(),
                                      media.programAdHocPlaylist()};
    }

    media.setCurrentPlaylistKind(playlist.kind);
    media.setProgramAdHocPlaylist(media.documentHoldsPlaylist(playlist.id) ? std::nullopt : std::optional(playlist));
    const TransitionStyle transition = playlist.transition;

    auto hop = mainHop();
    media.programPlayer()->cue(playlist, *index, start, false, false, [hop, id, cue, itemID, transition] {
        hop([=](EngineCoordinator& self) { self.finishTake(id, cue, itemID, transition, true); });
    });
    std::weak_ptr<EngineCoordinator*> alive = alive_;
    replayDelay_.takeTimeout = environment_.scheduler->after(takeWait, [alive, id, cue, itemID, transition] {
        if (auto self = alive.lock(); self && !(*self)->shutDown_) (*self)->finishTake(id, cue, itemID, transition, false);
    });
}

void EngineCoordinator::finishTake(const Uuid& id, const MediaCue& cue, const Uuid& itemID,
                                   const TransitionStyle& transition, bool firstFrame) {
    // The first of the first picture and the time limit decides; the other finds nothing to do.
    if (replayDelay_.pendingTake != id) return;
    replayDelay_.pendingTake.reset();
    if (replayDelay_.takeTimeout) {
        replayDelay_.takeTimeout->cancel();
        replayDelay_.takeTimeout.reset();
    }
    MediaService& media = *media_.service;
    MediaPlayer& player = *media.programPlayer();
    ProgramBus& bus = *program_.programBus;
    const MediaPlayerStatus status = player.status();
    const std::optional<TakeRestore> restore = std::move(mediaProgram_.takeRestore);
    mediaProgram_.takeRestore.reset();
    const bool onMedia = bus.current() == ProgramSource::media;

    if (status.assetID == cue.assetID && !status.unplayable) {
        // Without a first picture the bus would show media's old picture until the new one comes.
        if (!firstFrame && !onMedia) bus.forgetLastFrame(ProgramSource::media);
        bus.switchTo(ProgramSource::media, transition);
        state_.program.mutate([](ProgramStatus& program) { program.source = ProgramSource::media; });
        player.play();
        media.library().markUsed(cue.assetID);
        const std::optional<MediaCue> previewed = state_.mediaPreviewCue();
        if (media.previewItemID() == itemID && previewed && previewed->assetID == cue.assetID) clearMediaPreview();
        AppLog::shared().notice(LogCategory::ui, [&] { return "Took " + cue.name + " to Program"; });
        return;
    }

    AppLog::shared().warning(LogCategory::ui,
                             [&] { return "Take of " + cue.name + " failed: the program player could not load it"; });
    std::string detail;
    std::optional<MediaPlaylist> back;
    std::optional<int> backIndex;
    if (onMedia && restore) {
        back = programPlaylist(restore->playlist.id);
        if (!back) back = restore->playlist;
        backIndex = back->indexOfItem(restore->itemID);
    }
    if (onMedia && restore && backIndex) {
        media.setCurrentPlaylistKind(restore->kind);
        media.setProgramAdHocPlaylist(restore->adHoc);
        // Time that passed is measured on the monotonic clock: a change of the wall clock must
        // not move the point Program resumes at.
        const double elapsed = restore->playing ? std::max(0.0, statusNow() - restore->at) : 0.0;
        player.cue(*back, *backIndex, restore->seconds + elapsed, restore->playing, true, nullptr);
        AppLog::shared().notice(LogCategory::ui,
                                [&] { return "Program back to " + restore->name + " after the failed take"; });
        detail = "The file could not be loaded. Program went back to " + restore->name + ".";
    } else if (onMedia) {
        player.stop();
        media.setCurrentPlaylistKind(std::nullopt);
        detail = "The file could not be loaded. Program holds the last media frame; take another source.";
    } else {
        player.pause();
        detail = "The file could not be loaded. Program is unchanged.";
    }
    state_.alertsModel.post(OperatorAlert::Severity::warning, "Can't play " + cue.name, detail);
}

}  // namespace velmorant
