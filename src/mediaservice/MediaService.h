#pragma once
// Media and playlists: the media library with its thumbnails, the Program media player, the
// media preview player with its own bus and solo output, the playlist kind and the ad-hoc
// playlist on Program, and the playlist and item the preview was cued from. Taking media onto
// Program (the bus, the replay desk, the emergency cut) is the owner's: it asks the service what
// can start and tells it what went on air; the take from the preview is `MediaTake`'s.
//
// Main thread, apart from `snapshot()`, which any thread may read. The players announce a
// playlist's end on their queues; it is told on the main thread through the executor the
// service is given, and not at all once the service is shut down.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/Connection.h"
#include "base/MainHop.h"
#include "base/Snapshot.h"
#include "base/Uuid.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlaylist.h"
#include "mediaservice/MediaSnapshot.h"
#include "mediaservice/PlaylistEnd.h"

namespace velmorant {

class AudioPlaybackEngine;
class MainExecutor;
class MediaPlayer;
class MediaSettings;
class MonitorAudioOutput;
class ProgramBus;
class ThumbnailService;
class UnmountWatcher;
class VideoFrameStore;
struct MediaAsset;

class MediaService {
public:
    /// Makes a media player on `bus`, reading the library's assets through `assets`.
    using MakePlayer = std::function<std::shared_ptr<MediaPlayer>(
        std::shared_ptr<ProgramBus> bus, const std::string& name, bool isPreview,
        std::function<std::map<Uuid, MediaAsset>()> assets)>;

    struct Environment {
        /// Runs the library's announcements and the players' events; outlives the service.
        MainExecutor* mainExecutor = nullptr;
        /// Where the library file and the thumbnails live; the application's data folder when
        /// none.
        std::optional<std::filesystem::path> mediaDirectory;
        /// What the service reads and follows; outlives the service.
        MediaSettings* settings = nullptr;
    };

    /// What the players are built over.
    struct Players {
        /// Program: the Program player plays into it.
        std::shared_ptr<ProgramBus> programBus;
        /// Where the preview's pictures go; outlives the service.
        VideoFrameStore* previewStore = nullptr;
        /// Plays the preview's sound while its solo is on.
        std::shared_ptr<AudioPlaybackEngine> previewSoloPlayer;
        /// `MediaPlayer::create` when empty.
        MakePlayer makePlayer;
    };

    /// Stills play at least this long, whatever the setting says (seconds).
    static constexpr double shortestImageDuration = 1.0;
    /// A stopped preview this close to its end starts again from the beginning.
    static constexpr double previewEndWindow = 0.1;

    /// Builds the thumbnails and the library, and follows the still duration setting. The
    /// players come with `buildPlayers`, once Program's bus exists.
    explicit MediaService(Environment environment);
    /// Calls `shutdown`.
    ~MediaService();
    MediaService(const MediaService&) = delete;
    MediaService& operator=(const MediaService&) = delete;

    /// Builds the Program player, the preview's bus, player and solo output, and listens to the
    /// library, the Program player and the sound background setting. Once.
    void buildPlayers(Players players);

    // ---- Engines.
    MediaLibrary& library() const { return *library_; }
    const std::shared_ptr<MediaLibrary>& sharedLibrary() const { return library_; }
    ThumbnailService& thumbnails() const { return *thumbnails_; }
    /// The players; null before `buildPlayers`.
    MediaPlayer* programPlayer() const { return programPlayer_.get(); }
    MediaPlayer* previewPlayer() const { return previewPlayer_.get(); }
    MonitorAudioOutput& previewSolo() const { return *previewSolo_; }

    // ---- What plays on Program.
    std::optional<PlaylistKind> currentPlaylistKind() const { return currentPlaylistKind_; }
    void setCurrentPlaylistKind(std::optional<PlaylistKind> kind) { currentPlaylistKind_ = kind; }
    /// A playlist on Program that the library does not hold.
    const std::optional<MediaPlaylist>& programAdHocPlaylist() const { return programAdHocPlaylist_; }
    void setProgramAdHocPlaylist(std::optional<MediaPlaylist> playlist) { programAdHocPlaylist_ = std::move(playlist); }
    /// The operator's media document holds a playlist with that id.
    bool documentHoldsPlaylist(const Uuid& id) const;
    /// The playlist with that id in the operator's media document, else the ad-hoc playlist on
    /// Program when it has that id.
    std::optional<MediaPlaylist> programPlaylist(const Uuid& id) const;
    /// The same without a copy; valid until the document or the ad-hoc playlist changes.
    const MediaPlaylist* programPlaylistRef(const Uuid& id) const;

    /// Where a playlist would start: its first playable item from `startAt` on, the library
    /// having looked at each of its files again; else why nothing of it can play.
    struct PlaylistStart {
        std::optional<int> index;
        /// For none: the first unplayable item's missing file when that asset is still in the
        /// library, else the general reason.
        std::string refusal;
    };
    PlaylistStart playlistStart(const MediaPlaylist& playlist, int startAt);
    /// `playlist` is what Program plays from now: its kind, and ad hoc unless the document or
    /// the library holds it.
    void beginOnProgram(const MediaPlaylist& playlist);
    /// The Program player plays `playlist` from item `start`, which the library marks used.
    void playOnProgram(const MediaPlaylist& playlist, int start);
    /// Plays or pauses the Program player.
    void toggleProgramPlayPause();
    /// An edited playlist reaches both players (the preview's only when it was cued from it).
    void playlistDidChange(const MediaPlaylist& playlist);
    /// What the service knows of the end of playlist `id`, for `PlaylistEnd::decide`: the
    /// player's status, the kind on Program and the playlist (the library's, else the one on
    /// Program). The rest is the owner's.
    PlaylistEnd::Input endInput(const Uuid& id) const;
    /// The library looks again for its files.
    void refreshMissing();

    // ---- The preview.
    /// Item `item` of `playlist` alone, kept with the playlist's id: no looping, no advancing,
    /// the last frame held. None for an index outside the items.
    static std::optional<MediaPlaylist> previewCopy(const MediaPlaylist& playlist, int item);
    /// Loads item `item` of `playlist` into the preview player, paused at its start.
    void cueInPreview(const MediaPlaylist& playlist, int item);
    /// Empties the preview: no playlist, no item, no cue, the player stopped and its picture
    /// blanked.
    void clearPreview();
    /// The playlist the previewed item was cued from, and that item's id.
    const std::optional<MediaPlaylist>& previewPlaylist() const { return previewPlaylist_; }
    const std::optional<Uuid>& previewItemID() const { return previewItemID_; }
    /// The preview holds a video (not a still).
    bool previewIsVideo() const;
    /// Plays or pauses the previewed video; an ended one is cued again and plays.
    void previewTogglePlay();
    /// Seeks the previewed video, clamped to 0 … its duration.
    void previewSeek(double seconds);

    // ---- State and events.
    /// The players now; never null.
    std::shared_ptr<const MediaSnapshot> snapshot() const { return snapshot_.load(); }
    /// Reads the players' statuses into a new snapshot, emitted when it differs. Once per status
    /// tick.
    void publishStatus();
    [[nodiscard]] Connection connectSnapshot(std::function<void(const std::shared_ptr<const MediaSnapshot>&)> listener);
    /// The library's document after every committed change, on the main thread.
    [[nodiscard]] Connection connectDocumentChange(std::function<void(const MediaLibrary::Document&)> listener);
    /// The Program player ran out of playlist `id`; on the main thread.
    [[nodiscard]] Connection connectPlaylistEnded(std::function<void(const Uuid&)> listener);

    /// From now on the library looks again for its missing files whenever a drive is mounted or
    /// unmounted (the kernel's mount table changes). Once; main thread.
    void followDrives();

    /// Ends the listeners' connections, lets the events on their way go unheard, stops watching
    /// the drives, shuts the players down, then the library. Idempotent; main thread.
    void shutdown();

private:
    /// Stops the preview player and, once it stopped, blanks the preview's picture.
    void stopPreview();
    /// Loads the previewed item again from 0 s, when it is still in its playlist.
    void recuePreview(bool autoplay);
    void applyImageDuration();
    /// Gives both players the sound background the operator set.
    void applySoundBackground();

    Environment environment_;
    std::shared_ptr<ThumbnailService> thumbnails_;
    std::shared_ptr<MediaLibrary> library_;
    std::shared_ptr<MediaPlayer> programPlayer_, previewPlayer_;
    std::shared_ptr<ProgramBus> previewBus_;
    std::shared_ptr<MonitorAudioOutput> previewSolo_;
    VideoFrameStore* previewStore_ = nullptr;

    std::optional<PlaylistKind> currentPlaylistKind_;
    std::optional<MediaPlaylist> programAdHocPlaylist_;
    std::optional<MediaPlaylist> previewPlaylist_;
    std::optional<Uuid> previewItemID_;

    Snapshot<MediaSnapshot> snapshot_;
    Signal<const std::shared_ptr<const MediaSnapshot>&> snapshots_;
    Signal<const MediaLibrary::Document&> documents_;
    Signal<const Uuid&> playlistEnded_;
    bool shutDown_ = false;
    /// How the players' and the drive watch's events reach the main thread; ends at shutdown.
    MainHop hop_;
    /// Tells when drives come and go, on its own thread; none until `followDrives`.
    std::unique_ptr<UnmountWatcher> drives_;
    // Last: they end first, before the state their listeners touch.
    ConnectionBag connections_;
};

}  // namespace velmorant
