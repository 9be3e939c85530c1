#pragma once
// A media take: the previewed item goes to Program once the Program player shows its first
// picture, or `wait` seconds later at the latest. When the Program player cannot load it,
// Program goes back to the item it played, at its position, or holds, or stays as it was. A take
// id guards every step, so a take that was cancelled or replaced never acts; at most one take is
// on its way.
//
// Main thread. The players' callbacks reach it through its hop, which ends at shutdown; the
// time limit is cancelled then.
#include <memory>
#include <optional>
#include <string>

#include "base/MainHop.h"
#include "base/Uuid.h"
#include "media/MediaPlaylist.h"

namespace velmorant {

class HostClock;
class MainExecutor;
class MainScheduler;
class MediaService;
class MediaSettings;
class MediaTakeHost;
class ProgramBus;
class ScheduledWork;
struct MediaCue;
struct MediaPlayerStatus;
struct TransitionStyle;

/// What Program showed before a media take, recorded when it played a known playlist item.
struct TakeRestore {
    MediaPlaylist playlist;
    Uuid itemID;
    std::string name;
    double seconds = 0;
    bool playing = false;
    /// Monotonic seconds when recorded, so a change of the wall clock cannot move the resume point.
    double at = 0;
    std::optional<PlaylistKind> kind;
    std::optional<MediaPlaylist> adHoc;
};

class MediaTake {
public:
    /// How long a take waits for the Program player's first picture before it decides.
    static constexpr double wait = 0.5;

    struct Environment {
        /// Runs the players' callbacks; outlives the take.
        MainExecutor* mainExecutor = nullptr;
        /// Times the wait; outlives the take.
        MainScheduler* scheduler = nullptr;
        /// Monotonic time; the system's when none.
        const HostClock* clock = nullptr;
        /// The players, the preview and the library; outlives the take.
        MediaService* media = nullptr;
        /// The preview cue; outlives the take.
        MediaSettings* settings = nullptr;
        std::shared_ptr<ProgramBus> programBus;
        /// Told what the take did; outlives the take.
        MediaTakeHost* host = nullptr;
    };

    explicit MediaTake(Environment environment);
    /// Calls `shutdown`.
    ~MediaTake();
    MediaTake(const MediaTake&) = delete;
    MediaTake& operator=(const MediaTake&) = delete;

    /// Starts a take of the previewed item, unless one is on its way or nothing is previewed.
    void start();
    /// Ends the take on its way, if any; restores nothing.
    void cancel();
    /// The take on its way to Program.
    const std::optional<Uuid>& pending() const { return pending_; }
    /// Marks a take as on its way, with its time limit.
    void setPending(std::optional<Uuid> take, std::unique_ptr<ScheduledWork> timeout);

    /// Lets the steps on their way go unheard and cancels the time limit. Idempotent.
    void shutdown();

private:
    void begin(const Uuid& id, const MediaCue& cue, const MediaPlaylist& cued, const Uuid& itemID,
               const MediaPlayerStatus& preview, double seconds);
    void finish(const Uuid& id, const MediaCue& cue, const Uuid& itemID, const TransitionStyle& transition,
                bool firstFrame);
    double now() const;

    Environment environment_;
    std::optional<Uuid> pending_;
    std::unique_ptr<ScheduledWork> timeout_;
    /// Written when a take loads, consumed when it ends; a cancelled take leaves it.
    std::optional<TakeRestore> restore_;
    bool shutDown_ = false;
    MainHop hop_;
};

}  // namespace velmorant
