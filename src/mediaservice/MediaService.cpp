/*
 * Joins the media library with two players, one for Program and one for the preview, and passes
 * their news on as snapshots and events. The constructor prepares the library and thumbnails;
 * buildPlayers must run before the calls that use a player, though publishStatus and shutdown also
 * work without them. Starting a playlist is split up: playlistStart finds a playable index or a
 * refusal, beginOnProgram notes what is on air, and playOnProgram starts it. The preview remembers
 * the whole playlist and one item's ID, while its player gets a one-item copy. Shutting down ends
 * the posted tasks and listeners before the players and library.
 */
#include "mediaservice/MediaService.h"

#include <algorithm>
#include <set>

#include "capture/VideoFrameStore.h"
#include "diagnostics/AppLog.h"
#include "media/MediaPlayer.h"
#include "media/ThumbnailService.h"
#include "mediaservice/MediaSettings.h"
#include "mediaservice/MediaStatusFigures.h"
#include "program/ProgramBus.h"
#include "recording/MountTable.h"
#include "recording/UnmountWatcher.h"
#include "replay/MonitorAudioOutput.h"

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

// The first item that cannot be played decides the wording: a known asset marked missing is named,
// while an ID without an asset ends the search with the general sentence.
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

MediaService::MediaService(Environment environment)
    : environment_(std::move(environment)), hop_(*environment_.mainExecutor) {
    const auto& directory = environment_.mediaDirectory;
    // Thumbnails sit beside the library's media when a directory is given; otherwise the thumbnail
    // service picks its default cache folder.
    thumbnails_ = std::make_shared<ThumbnailService>(directory ? std::optional(*directory / "thumbnails")
                                                               : std::nullopt);
    library_ = std::make_shared<MediaLibrary>(directory, thumbnails_, *environment_.mainExecutor);
    // An empty snapshot goes out at once because publishStatus reads the last one without testing
    // for null.
    snapshot_.publish(std::make_shared<const MediaSnapshot>());
    applyImageDuration();
    connections_.add(environment_.settings->connectDefaultImageDuration([this] { applyImageDuration(); }));
}

MediaService::~MediaService() { shutdown(); }

void MediaService::applyImageDuration() {
    // The setting is raised to the shortest allowed duration. Stills already probed keep the
    // duration they were given.
    thumbnails_->setDefaultImageDuration(
        std::max(environment_.settings->defaultImageDuration(), shortestImageDuration));
}

// Uses both players, so it is called, and connected to the setting, only after buildPlayers has
// made them.
void MediaService::applySoundBackground() {
    const SoundBackground background = environment_.settings->soundBackground();
    programPlayer_->setSoundBackground(background);
    previewPlayer_->setSoundBackground(background);
}

void MediaService::buildPlayers(Players players) {
    // The players hold this function, so it refers to the library weakly and does not keep it
    // alive; once the library is gone it answers with no assets.
    auto assets = [library = std::weak_ptr<MediaLibrary>(library_)] {
        auto held = library.lock();
        return held ? held->assetsByID() : std::map<Uuid, MediaAsset>{};
    };
    auto makePlayer = [&](std::shared_ptr<ProgramBus> bus, const std::string& name, bool isPreview) {
        // A supplied factory takes the place of the real player for both Program and preview.
        if (players.makePlayer) return players.makePlayer(std::move(bus), name, isPreview, assets);
        return MediaPlayer::create(std::move(bus), name, isPreview, assets);
    };
    programPlayer_ = makePlayer(players.programBus, "Media", false);
    previewStore_ = players.previewStore;
    // The store outlives the service; the bus only borrows it.
    previewBus_ = std::make_shared<ProgramBus>(std::shared_ptr<VideoFrameStore>(std::shared_ptr<VideoFrameStore>{},
                                                                                previewStore_));
    previewBus_->startOn(ProgramSource::media);
    previewPlayer_ = makePlayer(previewBus_, "Media Preview", true);
    previewSolo_ = std::make_shared<MonitorAudioOutput>(std::move(players.previewSoloPlayer));
    connections_.add(previewBus_->connect(previewSolo_));
    applySoundBackground();
    connections_.add(environment_.settings->connectSoundBackground([this] { applySoundBackground(); }));

    // The library announces on the main executor already.
    connections_.add(library_->connectChange([this](const MediaLibrary::Document& document) {
        if (!shutDown_) documents_.emit(document);
    }));
    // The end of a playlist is not announced inside the player's callback but posted through the
    // hop to the main executor. The ID is copied into the task because the reference may not
    // outlive the callback.
    connections_.add(programPlayer_->connectPlaylistEnded([this, hop = hop_.handle()](const Uuid& id) {
        hop.post([this, id] { playlistEnded_.emit(id); });
    }));
}

// ---- What plays on Program.

bool MediaService::documentHoldsPlaylist(const Uuid& id) const {
    return environment_.settings->documentPlaylist(id) != nullptr;
}

std::optional<MediaPlaylist> MediaService::programPlaylist(const Uuid& id) const {
    if (const MediaPlaylist* playlist = programPlaylistRef(id)) return *playlist;
    return std::nullopt;
}

// The document's version wins over the kept ad-hoc copy. The pointer is borrowed: replacing or
// resetting the ad-hoc playlist ends it, so use it at once or take the copy from programPlaylist.
const MediaPlaylist* MediaService::programPlaylistRef(const Uuid& id) const {
    if (const MediaPlaylist* documented = environment_.settings->documentPlaylist(id)) return documented;
    if (programAdHocPlaylist_ && programAdHocPlaylist_->id == id) return &*programAdHocPlaylist_;
    return nullptr;
}

MediaService::PlaylistStart MediaService::playlistStart(const MediaPlaylist& playlist, int startAt) {
    // A set, so that an asset used by several items is checked once.
    std::set<Uuid> assetIDs;
    for (const PlaylistItem& item : playlist.items) assetIDs.insert(item.assetID);
    // The checks come before the map is fetched, so that the choice of item and the refusal text
    // rest on their results.
    for (const Uuid& id : assetIDs) library_->checkAvailable(id);
    const std::map<Uuid, MediaAsset> assets = library_->assetsByID();
    PlaylistStart start;
    // A negative start counts as 0. Either the index or the refusal is filled in, and nothing
    // starts playing here.
    start.index = playlist.firstPlayableIndex(std::max(startAt, 0), assets);
    if (!start.index) start.refusal = refusalDetail(playlist, assets);
    return start;
}

// A copy is kept only for a playlist that neither the document nor the library holds; for the
// others any earlier copy is dropped, so an old ad-hoc playlist cannot be found by its ID.
void MediaService::beginOnProgram(const MediaPlaylist& playlist) {
    currentPlaylistKind_ = playlist.kind;
    if (documentHoldsPlaylist(playlist.id) || library_->playlist(playlist.id))
        programAdHocPlaylist_.reset();
    else
        programAdHocPlaylist_ = playlist;
}

// The start must be a valid index into the items, such as the one playlistStart returns, since it
// is used without a check.
void MediaService::playOnProgram(const MediaPlaylist& playlist, int start) {
    programPlayer_->play(playlist, start);
    library_->markUsed(playlist.items[size_t(start)].assetID);
    AppLog::shared().notice(LogCategory::ui, [&] { return "Playing " + kindWord(playlist.kind) + " " + playlist.name; });
}

void MediaService::toggleProgramPlayPause() {
    if (programPlayer_->status().isPlaying)
        programPlayer_->pause();
    else
        programPlayer_->play();
}

void MediaService::playlistDidChange(const MediaPlaylist& playlist) {
    programPlayer_->playlistDidChange(playlist);
    // Program has its update by now; the rest concerns a preview of this same playlist.
    if (!previewPlaylist_ || previewPlaylist_->id != playlist.id) return;
    previewPlaylist_ = playlist;
    MediaSettings& settings = *environment_.settings;
    const std::optional<MediaCue> cue = settings.previewCue();
    if (previewItemID_) {
        // The item is found again by ID because an edit can move it. If it went from place 2 to 4,
        // the preview gets the edited item and the stored cue's index becomes 4.
        if (const std::optional<int> index = playlist.indexOfItem(*previewItemID_)) {
            previewPlayer_->playlistDidChange(*previewCopy(playlist, *index));
            if (cue && cue->playlistID == playlist.id && cue->itemIndex != *index) {
                MediaCue moved = *cue;
                moved.itemIndex = *index;
                settings.setPreviewCue(moved);
            }
            return;
        }
    }
    // The previewed item is no longer in the playlist; the preview is cleared if the stored cue
    // still points to this playlist.
    if (cue && cue->playlistID == playlist.id) clearPreview();
}

PlaylistEnd::Input MediaService::endInput(const Uuid& id) const {
    PlaylistEnd::Input input;
    input.id = id;
    input.status = programPlayer_->status();
    input.currentKind = currentPlaylistKind_;
    input.playlist = library_->playlist(id);
    // A playlist played on Program without being in the library (an ad-hoc one) is still named.
    if (!input.playlist) input.playlist = programPlaylist(id);
    return input;
}

void MediaService::refreshMissing() { library_->refreshMissing(); }

void MediaService::followDrives() {
    // A second call while the watch runs changes nothing.
    if (shutDown_ || drives_) return;
    // The watcher's thread only posts; the task finds nothing to do once the service shut down.
    auto refresh = [hop = hop_.handle(), this] { hop.post([this] { refreshMissing(); }); };
    drives_ = std::make_unique<UnmountWatcher>(refresh, MountTable::mountInfoPath, refresh);
}

// ---- The preview.

std::optional<MediaPlaylist> MediaService::previewCopy(const MediaPlaylist& playlist, int item) {
    // Callers that pass an index from indexOfItem on the same playlist may use the result without
    // testing it.
    if (item < 0 || size_t(item) >= playlist.items.size()) return std::nullopt;
    MediaPlaylist copy;
    copy.id = playlist.id;
    copy.name = playlist.name;
    copy.kind = playlist.kind;
    copy.transition = playlist.transition;
    // With a single item the player's index is 0 wherever the item stands in the playlist. Looping
    // and advancing are off and the last frame is held, so the preview stays on this item.
    copy.items = {playlist.items[size_t(item)]};
    copy.loopAll = false;
    copy.autoAdvance = false;
    copy.endAction = PlaylistEndAction::holdLastFrame;
    return copy;
}

void MediaService::stopPreview() {
    // Runs on the player's queue after the stop, before anything queued later; the frame store
    // outlives the players.
    VideoFrameStore* store = previewStore_;
    previewPlayer_->stop([store] { store->publish(std::nullopt); });
}

// An index outside the playlist leaves the current preview as it was. The stop is queued before
// the cue, so the old picture is cleared before the new one can appear. The cue in the settings is
// not written here.
void MediaService::cueInPreview(const MediaPlaylist& playlist, int item) {
    const std::optional<MediaPlaylist> copy = previewCopy(playlist, item);
    if (!copy) return;
    previewPlaylist_ = playlist;
    previewItemID_ = playlist.items[size_t(item)].id;
    stopPreview();
    previewPlayer_->cue(*copy, 0, 0, false, true, nullptr);
}

void MediaService::clearPreview() {
    previewPlaylist_.reset();
    previewItemID_.reset();
    environment_.settings->setPreviewCue(std::nullopt);
    stopPreview();
}

// Cues the remembered item from its start without stopping first, so the store is not blanked in
// between as it is in cueInPreview.
void MediaService::recuePreview(bool autoplay) {
    if (!previewPlaylist_ || !previewItemID_) return;
    const std::optional<int> index = previewPlaylist_->indexOfItem(*previewItemID_);
    if (!index) return;
    previewPlayer_->cue(*previewCopy(*previewPlaylist_, *index), 0, 0, autoplay, true, nullptr);
}

bool MediaService::previewIsVideo() const {
    if (!previewPlaylist_) return false;
    const std::optional<MediaCue> cue = environment_.settings->previewCue();
    // A preview without a stored cue counts as video; only a cue marked as an image turns play and
    // seek off.
    return !cue || !cue->isImage;
}

void MediaService::previewTogglePlay() {
    if (!previewIsVideo()) return;
    MediaPlayer& player = *previewPlayer_;
    // Status and position are read in one call so that both describe the same moment.
    const auto [status, position] = player.statusAndSeconds();
    // A player that has ended or holds no asset has nothing to resume, so the item is cued anew
    // and starts playing.
    if (status.ended || !status.assetID) {
        recuePreview(true);
        return;
    }
    // Paused this close to the end, play would run out almost at once, so it begins again at 0.
    // The test is skipped while the duration is not known to be positive.
    if (!status.isPlaying && status.duration > 0 && position >= status.duration - previewEndWindow) player.seek(0);
    if (status.isPlaying)
        player.pause();
    else
        player.play();
}

void MediaService::previewSeek(double seconds) {
    if (!previewIsVideo()) return;
    MediaPlayer& player = *previewPlayer_;
    // Negative and not-a-number times go to the start.
    double to = seconds >= 0 ? seconds : 0;
    const double duration = player.status().duration;
    // Without a positive duration there is no upper limit to apply.
    if (duration > 0 && duration < to) to = duration;
    player.seek(to);
}

// ---- State and events.

void MediaService::publishStatus() {
    if (!programPlayer_) return;
    const std::shared_ptr<const MediaSnapshot> last = snapshot_.load();
    auto next = std::make_shared<MediaSnapshot>();
    const MediaPlayerStatus player = programPlayer_->status();
    // Borrowed for the figures below and not kept beyond this call.
    const MediaPlaylist* playlist = player.playlistID ? programPlaylistRef(*player.playlistID) : nullptr;
    next->program = mediaStatusFigures(last->program, player, currentPlaylistKind_, playlist);
    next->preview = previewPlayer_->status();
    // Equal figures are not sent again, so listeners hear of changes only.
    if (*next == *last) return;
    std::shared_ptr<const MediaSnapshot> published = std::move(next);
    // Stored before it is announced, so a listener that loads the current snapshot finds this one.
    snapshot_.publish(published);
    snapshots_.emit(published);
}

Connection MediaService::connectSnapshot(std::function<void(const std::shared_ptr<const MediaSnapshot>&)> listener) {
    return snapshots_.connect(std::move(listener));
}

Connection MediaService::connectDocumentChange(std::function<void(const MediaLibrary::Document&)> listener) {
    return documents_.connect(std::move(listener));
}

Connection MediaService::connectPlaylistEnded(std::function<void(const Uuid&)> listener) {
    return playlistEnded_.connect(std::move(listener));
}

// Safe to call twice, as the destructor does after an explicit call: the flag is set first and a
// later call returns at once.
void MediaService::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    // Tasks already posted find nothing to do; the drive watch stops, the listeners end, then
    // the players and the library.
    hop_.end();
    drives_.reset();
    connections_.clear();
    snapshots_.disconnectAll();
    documents_.disconnectAll();
    playlistEnded_.disconnectAll();
    // The players are absent if buildPlayers never ran.
    if (programPlayer_) programPlayer_->shutdown();
    if (previewPlayer_) previewPlayer_->shutdown();
    library_->shutdown();
}

}  // namespace velmorant
