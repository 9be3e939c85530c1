/*
 * Carries a take through three steps: `start` asks the preview player for its status and position,
 * `begin` checks the item and cues it on the Program player, and `finish` either switches the bus
 * or puts Program back. The steps run apart in time, so each receives the take's id and its own
 * copies of what was cued. `pending_` holds the id of the take that may still act; clearing it
 * turns the later steps into no-ops. `begin` must record `restore_` before it cues, because the
 * cue replaces the state a failed take goes back to.
 */
#include "mediaservice/MediaTake.h"

#include <algorithm>

#include "base/HostTime.h"
#include "base/MainScheduler.h"
#include "diagnostics/AppLog.h"
#include "media/MediaCue.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "mediaservice/MediaService.h"
#include "mediaservice/MediaSettings.h"
#include "mediaservice/MediaTakeHost.h"
#include "program/ProgramBus.h"

namespace velmorant {

MediaTake::MediaTake(Environment environment)
    : environment_(std::move(environment)), hop_(*environment_.mainExecutor) {}

MediaTake::~MediaTake() { shutdown(); }

double MediaTake::now() const {
    const HostClock& clock = environment_.clock ? *environment_.clock : HostClock::system();
    return HostTime::toSeconds(clock.now());
}

void MediaTake::start() {
    if (pending_ || shutDown_) return;
    const std::optional<MediaCue> cue = environment_.settings->previewCue();
    const MediaService& preview = *environment_.media;
    if (!cue || !preview.previewPlaylist() || !preview.previewItemID()) return;
    const Uuid id = Uuid::random();
    // Set before the request, so `begin` finds its id however soon the answer comes, and a second
    // `start` meanwhile does nothing.
    pending_ = id;
    preview.previewPlayer()->snapshot([hop = hop_.handle(), this, id, cue = *cue, cued = *preview.previewPlaylist(),
                                       itemID = *preview.previewItemID()](const MediaPlayerStatus& status, double seconds) {
        // Runs only while the take lives and is not shut down: the hop ends first.
        hop.post([=, this] { begin(id, cue, cued, itemID, status, seconds); });
    });
}

void MediaTake::begin(const Uuid& id, const MediaCue& cue, const MediaPlaylist& cued, const Uuid& itemID,
                      const MediaPlayerStatus& preview, double seconds) {
    if (pending_ != id) return;
    MediaService& media = *environment_.media;
    // An edit that reached the preview meanwhile is what plays.
    const MediaPlaylist playlist =
        media.previewPlaylist() && media.previewPlaylist()->id == cued.id ? *media.previewPlaylist() : cued;
    // Looked up by id because an edit can move the item: one cued at index 1 and since moved to 3
    // is taken from 3. A deleted item gives no index and the take is refused.
    const std::optional<int> index = playlist.indexOfItem(itemID);
    const bool available = media.library().checkAvailable(cue.assetID);
    // The preview may have loaded something else since `start`, so its status must still name the
    // cued asset; otherwise `seconds` would belong to another item.
    if (!index || preview.assetID != cue.assetID || preview.unplayable || !available) {
        pending_.reset();
        environment_.host->warn("Can't play " + cue.name, "The file is missing or can't be read. Program is unchanged.");
        AppLog::shared().warning(LogCategory::ui, [&] { return "Take refused: " + cue.name + " cannot be played"; });
        return;
    }
    const double start = cue.isImage ? 0 : seconds;

    // Drops what a cancelled take left behind, so a failure can't go back to an outdated point.
    restore_.reset();
    const auto [program, position] = media.programPlayer()->statusAndSeconds();
    if (environment_.programBus->current() == ProgramSource::media && program.playlistID && program.itemIndex &&
        !program.ended) {
        // Must come before the ad-hoc playlist is replaced below: a playlist held only there would
        // no longer be found, and nothing could be restored.
        const std::optional<MediaPlaylist> playing = media.programPlaylist(*program.playlistID);
        if (playing && *program.itemIndex >= 0 && size_t(*program.itemIndex) < playing->items.size())
            restore_ = TakeRestore{*playing,
                                   playing->items[size_t(*program.itemIndex)].id,
                                   program.assetName,
                                   position,
                                   program.isPlaying,
                                   now(),
                                   media.currentPlaylistKind(),
                                   media.programAdHocPlaylist()};
    }

    media.setCurrentPlaylistKind(playlist.kind);
    media.setProgramAdHocPlaylist(media.documentHoldsPlaylist(playlist.id) ? std::nullopt : std::optional(playlist));
    const TransitionStyle transition = playlist.transition;

    // Playback is left to `finish`, which calls `play` after the bus has switched, so the item
    // doesn't run on before it is on air.
    media.programPlayer()->cue(playlist, *index, start, false, false,
                               [hop = hop_.handle(), this, id, cue, itemID, transition] {
                                   hop.post([=, this] { finish(id, cue, itemID, transition, true); });
                               });
    // Cancelled at shutdown at the latest, so it never runs after the take is gone.
    timeout_ = environment_.scheduler->after(wait, [this, id, cue, itemID, transition] {
        if (!shutDown_) finish(id, cue, itemID, transition, false);
    });
}

void MediaTake::finish(const Uuid& id, const MediaCue& cue, const Uuid& itemID, const TransitionStyle& transition,
                       bool firstFrame) {
    // The first of the first picture and the time limit decides; the other finds nothing to do.
    if (pending_ != id) return;
    pending_.reset();
    if (timeout_) {
        // When the first picture wins, the time limit is still scheduled and is cancelled here.
        timeout_->cancel();
        timeout_.reset();
    }
    MediaService& media = *environment_.media;
    MediaPlayer& player = *media.programPlayer();
    ProgramBus& bus = *environment_.programBus;
    const MediaPlayerStatus status = player.status();
    const std::optional<TakeRestore> restore = std::move(restore_);
    // Moving from an optional leaves it engaged, so it is emptied explicitly.
    restore_.reset();
    // Read before the bus can switch: it tells whether Program was already showing media, which
    // decides the fallback below.
    const bool onMedia = bus.current() == ProgramSource::media;

    // The player's status decides, not `firstFrame`: an asset that is loaded but has shown no
    // picture by the time limit still goes on air.
    if (status.assetID == cue.assetID && !status.unplayable) {
        // Without a first picture the bus would show media's old picture until the new one comes.
        if (!firstFrame && !onMedia) bus.forgetLastFrame(ProgramSource::media);
        bus.switchTo(ProgramSource::media, transition);
        environment_.host->programShowsMedia();
        player.play();
        media.library().markUsed(cue.assetID);
        const std::optional<MediaCue> previewed = environment_.settings->previewCue();
        // The operator may have cued another item during the wait; that one stays in the preview.
        if (media.previewItemID() == itemID && previewed && previewed->assetID == cue.assetID) media.clearPreview();
        AppLog::shared().notice(LogCategory::ui, [&] { return "Took " + cue.name + " to Program"; });
        return;
    }

    AppLog::shared().warning(LogCategory::ui,
                             [&] { return "Take of " + cue.name + " failed: the program player could not load it"; });
    std::string detail;
    std::optional<MediaPlaylist> back;
    std::optional<int> backIndex;
    if (onMedia && restore) {
        // The playlist as it is now comes first, so edits made during the take survive; the
        // recorded copy serves when it can't be found. If the item itself was removed, `backIndex`
        // stays empty and Program holds instead.
        back = media.programPlaylist(restore->playlist.id);
        if (!back) back = restore->playlist;
        backIndex = back->indexOfItem(restore->itemID);
    }
    if (onMedia && restore && backIndex) {
        media.setCurrentPlaylistKind(restore->kind);
        media.setProgramAdHocPlaylist(restore->adHoc);
        // Time that passed is measured on the monotonic clock: a change of the wall clock must
        // not move the point Program resumes at.
        const double elapsed = restore->playing ? std::max(0.0, now() - restore->at) : 0.0;
        // An item recorded at 12.0 s while playing resumes at 12.5 s when the take fails half a
        // second later; a paused one resumes at 12.0 s.
        player.cue(*back, *backIndex, restore->seconds + elapsed, restore->playing, true, nullptr);
        AppLog::shared().notice(LogCategory::ui,
                                [&] { return "Program back to " + restore->name + " after the failed take"; });
        detail = "The file could not be loaded. Program went back to " + restore->name + ".";
    } else if (onMedia) {
        player.stop();
        media.setCurrentPlaylistKind(std::nullopt);
        detail = "The file could not be loaded. Program holds the last media frame; take another source.";
    } else {
        // Program shows another source here, so the bus is left alone.
        player.pause();
        detail = "The file could not be loaded. Program is unchanged.";
    }
    environment_.host->warn("Can't play " + cue.name, detail);
}

void MediaTake::cancel() {
    if (!pending_) return;
    // A status answer or first picture that arrives later no longer matches and is ignored. The
    // Program player keeps whatever `begin` cued.
    pending_.reset();
    if (timeout_) {
        timeout_->cancel();
        timeout_.reset();
    }
    AppLog::shared().info(LogCategory::ui, [] { return std::string("Media take cancelled: Program changed first"); });
}

void MediaTake::setPending(std::optional<Uuid> take, std::unique_ptr<ScheduledWork> timeout) {
    pending_ = take;
    timeout_ = std::move(timeout);
}

void MediaTake::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    // Steps already posted capture `this`, so the hop must end before the members go.
    hop_.end();
    if (timeout_) {
        timeout_->cancel();
        timeout_.reset();
    }
}

}  // namespace velmorant
